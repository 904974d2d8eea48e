#include "app/FormSize.h"

#include "app/ErrorDisplay.h"
#include "app/IniFile.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace FormGeometry {

QRect desktop(const QList<QRect>& screens)
{
    QRect d;
    for (const QRect& s : screens)
        d = d.isNull() ? s : d.united(s);
    return d;
}

QRect keepOnDesktop(QRect r, bool maximized, const QList<QRect>& screens)
{
    const QRect d = desktop(screens);
    if (d.isNull())
        return r;
    // Right and bottom edges are exclusive, as the stored Right = Left + width.
    const int dRight = d.x() + d.width();
    const int dBottom = d.y() + d.height();
    if (!maximized && r.x() + r.width() > dRight)
        r.moveLeft(dRight - r.width());
    if (r.x() < d.x())
        r.moveLeft(d.x());
    if (!maximized && r.y() + r.height() > dBottom)
        r.moveTop(dBottom - r.height());
    if (r.y() < d.y())
        r.moveTop(d.y());
    return r;
}

QRect nearestScreen(const QRect& r, const QList<QRect>& screens)
{
    // Twice the centre, so that odd sizes stay exact.
    const qint64 cx = 2 * qint64(r.x()) + r.width();
    const qint64 cy = 2 * qint64(r.y()) + r.height();
    QRect best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& s : screens) {
        const qint64 left = 2 * qint64(s.x());
        const qint64 right = left + 2 * qint64(s.width());
        const qint64 top = 2 * qint64(s.y());
        const qint64 bottom = top + 2 * qint64(s.height());
        const qint64 dx = cx < left ? left - cx : (cx >= right ? cx - right + 1 : 0);
        const qint64 dy = cy < top ? top - cy : (cy >= bottom ? cy - bottom + 1 : 0);
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

QRect restoredBounds(const QRect& r, bool maximized, const QList<QRect>& screens)
{
    const QRect kept = keepOnDesktop(r, maximized, screens);
    if (!maximized)
        return kept;
    const QRect screen = nearestScreen(kept, screens);
    return screen.isNull() ? kept : screen;
}

} // namespace FormGeometry

namespace {

QMdiSubWindow* subWindowOf(QWidget* w)
{
    if (!w)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
        return sub;
    return qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

QWidget* checkedForm(QWidget* form)
{
    if (!form || !(form->isWindow() || subWindowOf(form)))
        throw std::logic_error("Control parent must be a form!");
    if (!form->findChildren<TFormSize*>(Qt::FindDirectChildrenOnly).isEmpty())
        throw std::logic_error("The form already contains a TFormSize component");
    return form;
}

// Stored coordinates far beyond any desktop come from a damaged file; bounding them keeps the
// arithmetic below from overflowing.
int coordinate(int v)
{
    constexpr int limit = 1000000;
    return std::clamp(v, -limit, limit);
}

bool isMaximized(QWidget* w) { return w->windowState().testFlag(Qt::WindowMaximized); }

// The file's failure, once per run. Shown after the event that found it: a window that is being
// created, closed or destroyed is no place for a box.
// A failure found but not shown yet; the program may end before the event loop comes back to it.
std::optional<TRefusal>& pendingReport()
{
    static std::optional<TRefusal> pending;
    return pending;
}

void showPendingReport()
{
    std::optional<TRefusal> r;
    r.swap(pendingReport());
    if (r)
        ShowError(*r);
}

void reportOnce(const IniFile& ini)
{
    std::optional<TRefusal> f = ini.failureOncePerRun();
    if (!f)
        return;
    pendingReport() = std::move(f);
    if (!QCoreApplication::instance()) {
        showPendingReport();
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), &showPendingReport);
}

} // namespace

TFormSize::TFormSize(QWidget* form) : QObject(checkedForm(form)), form_(form)
{
    setObjectName(QStringLiteral("FormSize"));
    form->installEventFilter(this);
}

TFormSize::~TFormSize()
{
    if (form_)
        form_->removeEventFilter(this);
}

QString TFormSize::SaveKey() const
{
    if (!saveKey_.isEmpty() || !form_)
        return saveKey_;
    return form_->objectName();
}

QString TFormSize::currentUserName()
{
    // The login name of the account the program runs under.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

QString TFormSize::computerName() { return QSysInfo::machineHostName(); }

QString TFormSize::SectionName() const
{
    QString section = SaveKey();
    if (saveUser_)
        section += QLatin1Char('-') + currentUserName();
    if (saveMachine_)
        section += QLatin1Char('-') + computerName();
    return section;
}

QString TFormSize::iniFileName() const
{
    QString name = saveName_;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

QWidget* TFormSize::geometryTarget() const
{
    if (!form_)
        return nullptr;
    if (QMdiSubWindow* sub = subWindowOf(form_))
        return sub;
    return form_->isWindow() ? form_.data() : nullptr;
}

QList<QRect> TFormSize::screensFor(QWidget* target) const
{
    // An MDI child lives on the area's visible part; a top-level window on the monitors.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(target)) {
        if (QMdiArea* area = sub->mdiArea())
            return {QRect(QPoint(0, 0), area->viewport()->size())};
        return {};
    }
    QList<QRect> out;
    // The primary screen first, so that it wins a tie.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        out << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            out << s->availableGeometry();
    return out;
}

int TFormSize::readInt(IniFile& ini, const QString& section, const QString& name, int def) const
{
    if (location_ == InRegistry)
        return Registry().readInteger(saveName_ + QLatin1Char('\\') + section, name, def);
    return ini.readInteger(section, name, def);
}

bool TFormSize::readBool(IniFile& ini, const QString& section, const QString& name, bool def) const
{
    if (location_ == InRegistry)
        return Registry().readBool(saveName_ + QLatin1Char('\\') + section, name, def);
    return ini.readBool(section, name, def);
}

bool TFormSize::writeInt(IniFile& ini, const QString& section, const QString& name, int value) const
{
    if (location_ == InRegistry)
        return Registry().writeInteger(saveName_ + QLatin1Char('\\') + section, name, value);
    return ini.writeInteger(section, name, value);
}

bool TFormSize::writeBool(IniFile& ini, const QString& section, const QString& name, bool value) const
{
    if (location_ == InRegistry)
        return Registry().writeBool(saveName_ + QLatin1Char('\\') + section, name, value);
    return ini.writeBool(section, name, value);
}

void TFormSize::Restore() { load(savePosition_, saveSize_); }

void TFormSize::LoadFormSettings() { load(true, true); }

bool TFormSize::SaveFormSettings() { return save(true, true); }

void TFormSize::load(bool position, bool size)
{
    QWidget* target = geometryTarget();
    const QString section = SectionName();
    if (!target || SaveKey().isEmpty() || saveName_.isEmpty())
        return;

    if (!form_->isVisible()) {
        // Applied again on first show if the form has been put into an MDI sub-window meanwhile.
        pendingRestore_ = true;
        pendingPosition_ = position;
        pendingSize_ = size;
    }
    restoredOn_ = target;

    const QRect current(target->pos(), target->size());
    IniFile ini(iniFileName());
    // The stored size is Right - Left of the stored rectangle, also when only the size is restored.
    const int savedLeft = coordinate(readInt(ini, section, QStringLiteral("Left"), current.x()));
    const int savedTop = coordinate(readInt(ini, section, QStringLiteral("Top"), current.y()));
    const int left = position ? savedLeft : current.x();
    const int top = position ? savedTop : current.y();
    int width = current.width();
    int height = current.height();
    if (size) {
        width = coordinate(readInt(ini, section, QStringLiteral("Right"), savedLeft + width)) - savedLeft;
        height = coordinate(readInt(ini, section, QStringLiteral("Bottom"), savedTop + height)) - savedTop;
        // A damaged entry must not leave an invisible window.
        if (width <= 0)
            width = current.width();
        if (height <= 0)
            height = current.height();
    }
    const bool maximized = readBool(ini, section, QStringLiteral("Maximized"), isMaximized(target));
    // A file that cannot be read gave the designed geometry, as a missing one does; the user is told.
    if (location_ == InIniFile)
        reportOnce(ini);

    const QRect wanted(QPoint(left, top), QSize(width, height));
    const QRect bounds = FormGeometry::restoredBounds(wanted, maximized, screensFor(target));

    if (target != form_ && isMaximized(form_))
        form_->setWindowState(form_->windowState() & ~Qt::WindowMaximized);
    if (isMaximized(target) && !maximized)
        target->setWindowState(target->windowState() & ~Qt::WindowMaximized);
    target->move(bounds.topLeft());
    target->resize(bounds.size());
    if (maximized) {
        if (target->isVisible())
            target->showMaximized();
        else
            target->setWindowState(target->windowState() | Qt::WindowMaximized);
    }
}

bool TFormSize::save(bool position, bool size)
{
    QWidget* target = geometryTarget();
    if (!position || !target || SaveKey().isEmpty() || saveName_.isEmpty())
        return false;
    const QString section = SectionName();
    IniFile ini(iniFileName());
    // A file that refuses the first key refuses the others too.
    bool ok = writeInt(ini, section, QStringLiteral("Left"), target->x());
    if (ok) {
        ok = writeInt(ini, section, QStringLiteral("Top"), target->y()) && ok;
        if (size) {
            ok = writeInt(ini, section, QStringLiteral("Right"), target->x() + target->width()) && ok;
            ok = writeInt(ini, section, QStringLiteral("Bottom"), target->y() + target->height()) && ok;
            ok = writeBool(ini, section, QStringLiteral("Maximized"), isMaximized(target)) && ok;
        }
    }
    if (!ok && location_ == InIniFile)
        reportOnce(ini);
    return ok;
}

bool TFormSize::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_) {
        switch (event->type()) {
        case QEvent::Show:
            if (pendingRestore_) {
                pendingRestore_ = false;
                if (geometryTarget() && geometryTarget() != restoredOn_)
                    load(pendingPosition_, pendingSize_);
            }
            break;
        case QEvent::Hide:
            // Closing, destroying or hiding the window (its MDI sub-window included) passes here while
            // the geometry is still the one shown; minimising by the window system does not.
            if (!event->spontaneous())
                save(savePosition_, saveSize_);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TFormSize::ReportPending() { showPendingReport(); }

void CenterOnScreen(QWidget* window, const QWidget* reference)
{
    const QScreen* screen = reference ? reference->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
}
