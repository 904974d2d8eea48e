#include "controls/FocusNavigation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// The form a control belongs to: its window, or the MDI child that holds it.
const QWidget* formOf(const QWidget* w)
{
    while (!w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w) && w->parentWidget())
        w = w->parentWidget();
    return w;
}

bool canTakeFocus(const QWidget* w, const QWidget* form)
{
    return form->isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy()
        && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Controls whose own key handling must not be taken over.
bool keepsItsKeys(const QWidget* w)
{
    return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

// The line edit inside a drop-down or spin box belongs to that control.
bool isInnerEdit(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p));
}

} // namespace

FocusNavigation::FocusNavigation(QWidget* control, Keys keys) : QObject(control), keys_(keys)
{
    setObjectName(QStringLiteral("FocusNavigation"));
}

bool FocusNavigation::moveFocus(QWidget* from, bool forward)
{
    if (!from)
        return false;
    const QWidget* form = formOf(from);
    QWidget* w = from;
    // The focus chain is a ring; walking it once finds the neighbour or comes back to `from`. The
    // bound only guards against a chain that `from` has left.
    for (qsizetype steps = from->window()->findChildren<QWidget*>().size() + 2; steps > 0; --steps) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return false;
        if (canTakeFocus(w, form)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void FocusNavigation::attach(QWidget* control, Keys keys)
{
    if (!control)
        return;
    if (auto* existing = control->findChild<FocusNavigation*>(QStringLiteral("FocusNavigation"),
                                                               Qt::FindDirectChildrenOnly)) {
        existing->keys_ = keys;
        return;
    }
    control->installEventFilter(new FocusNavigation(control, keys));
}

void FocusNavigation::attachAll(QWidget* root, Keys keys)
{
    if (!root)
        return;
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (keepsItsKeys(w) || isInnerEdit(w) || qobject_cast<QAbstractButton*>(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        Keys k = keys;
        if (!qobject_cast<QLineEdit*>(w))
            k &= ~Keys(UpDown);
        if (k)
            attach(w, k);
    }
}

FocusNavigation::Keys FocusNavigation::keysOf(const QWidget* control)
{
    if (!control)
        return {};
    auto* nav = control->findChild<FocusNavigation*>(QStringLiteral("FocusNavigation"), Qt::FindDirectChildrenOnly);
    return nav ? nav->keys_ : Keys();
}

bool FocusNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!w || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier)))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!(keys_ & Enter))
            return false;
        // An open drop-down list takes Enter to pick its entry.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view() && combo->view()->isVisible())
            return false;
        moveFocus(w, true);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!(keys_ & UpDown))
            return false;
        moveFocus(w, key->key() == Qt::Key_Down);
        return true;
    default:
        return false;
    }
}
