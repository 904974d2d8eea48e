/*
 * Sets up keyboard behaviour for the whole application and installs Qt's translations. A proxy
 * style makes a lone Alt key move to the menu bar. An event filter on the application sees every
 * key press: F10 opens the window's menu bar at its first usable entry, and Enter or Return clicks
 * a focused push or tool button. SetUpDesktop installs all three once.
 */
#include "app/Desktop.h"

#include "app/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QToolButton>

namespace {

// The platform's look, with the menu bar answering Alt as shop PCs have always had it.
class MenuKeyStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Forced on whatever the platform style says; every other hint is left to the base style.
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// For a QMainWindow only its menu widget counts, and only when that widget is a QMenuBar. Other
// windows are searched for a direct child, so a bar nested inside another widget is not found.
QMenuBar* menuBarOf(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->menuWidget() ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
    return window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

class DesktopKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees events for every object; non-widgets and other event
        // types pass through untouched.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped so that keypad Enter counts as unmodified; Shift+F10 or
        // Ctrl+Enter reaches the widget as usual.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_F10)
            return openMenuBar(widget->window());
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return pressButton(widget);
        return false;
    }

private:
    static bool openMenuBar(QWidget* window)
    {
        QMenuBar* bar = menuBarOf(window);
        if (!bar || !bar->isVisible())
            return false;
        // The first visible, enabled action that is not a separator becomes active, which opens
        // the bar for the keyboard; with none, F10 goes on to the widget.
        for (QAction* a : bar->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                bar->setActiveAction(a);
                return true;
            }
        return false;
    }

    static bool pressButton(QWidget* widget)
    {
        // Key events reach the focused widget first; its parents only see what it passes on.
        if (!widget->hasFocus() || !widget->isEnabled())
            return false;
        // Only push and tool buttons are pressed; any other focused widget gets Enter as usual.
        if (!qobject_cast<QPushButton*>(widget) && !qobject_cast<QToolButton*>(widget))
            return false;
        // Both types derive from QAbstractButton, so the cast is sound. Returning true consumes
        // the key, so the button does not also handle it itself.
        static_cast<QAbstractButton*>(widget)->click();
        return true;
    }
};

} // namespace

void SetUpDesktop(QApplication& app)
{
    InstallQtTranslations(app);
    // QApplication takes ownership of the style, and the filter's parent is the application, so
    // both live as long as it does.
    QApplication::setStyle(new MenuKeyStyle);
    app.installEventFilter(new DesktopKeys(&app));
}
