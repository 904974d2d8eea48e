/*
 * Keeps a tab strip in step with the child windows of an MDI area. Each tab stores its window's
 * address as tab data, and tabOf and windowAt translate between tab indexes and windows by
 * comparing those addresses. iconIndexAt reads back the icon index that addWindowTab stored on the
 * window as a property. A click on a tab restores and activates its window, activation in the area
 * selects the matching tab, a caption change renames the tab, and the window's destroyed signal
 * removes it.
 */
#include "shell/MdiTabBar.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace {

// The pictures behind the icon indexes 0-12 of the window kinds.
QIcon iconFor(int index)
{
    static const QStyle::StandardPixmap kinds[] = {
        QStyle::SP_FileIcon,              // 0 new customer
        QStyle::SP_FileDialogDetailedView, // 1
        QStyle::SP_FileDialogListView,    // 2 reports
        QStyle::SP_DirHomeIcon,           // 3 customer
        QStyle::SP_DriveNetIcon,          // 4 addresses
        QStyle::SP_FileDialogContentsView, // 5 goods codes
        QStyle::SP_DirIcon,               // 6 supplier
        QStyle::SP_FileDialogNewFolder,   // 7 new supplier
        QStyle::SP_ComputerIcon,          // 8 employees
        QStyle::SP_FileDialogInfoView,    // 9 time sheet
        QStyle::SP_DialogSaveButton,      // 10 cash book
        QStyle::SP_FileDialogStart,       // 11 schedule
        QStyle::SP_DialogApplyButton,     // 12 walk-in sale
    };
    // An index outside the table, for example -1 or 13, gets an empty icon instead of reading past
    // the array.
    if (index < 0 || index >= int(std::size(kinds)))
        return {};
    return QApplication::style()->standardIcon(kinds[index]);
}

} // namespace

TMdiTabBar::TMdiTabBar(QMdiArea* area, QWidget* parent) : QTabBar(parent), area_(area)
{
    setObjectName(QStringLiteral("MDITab"));
    setDocumentMode(true);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        // tabBarClicked gives -1 for a click beside the tabs; windowAt then returns nullptr and
        // nothing happens.
        if (QMdiSubWindow* w = windowAt(index)) {
            // Restored first so a minimized window comes back at its normal size when it is
            // activated.
            if (w->isMinimized())
                w->showNormal();
            if (area_)
                area_->setActiveSubWindow(w);
        }
    });
    if (area_)
        connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            // A window without a tab, or nullptr when nothing is active, gives -1 and leaves the
            // current tab as it was.
            const int index = tabOf(w);
            if (index >= 0)
                setCurrentIndex(index);
        });
}

void TMdiTabBar::addWindowTab(QMdiSubWindow* window, int iconIndex)
{
    if (!window)
        return;
    // A repeat call finds the existing tab, so the signals below are connected once per window and
    // only the icon and current tab change.
    int index = tabOf(window);
    if (index < 0) {
        index = addTab(window->windowTitle());
        // Kept as a plain number rather than an object pointer, so windowGone can still compare it
        // while the window is being destroyed.
        setTabData(index, QVariant::fromValue(quintptr(window)));
        connect(window, &QWidget::windowTitleChanged, this, [this, window](const QString& title) {
            // The index is looked up again at each change because removing other tabs shifts the
            // indexes.
            const int i = tabOf(window);
            if (i >= 0)
                setTabText(i, title);
        });
        connect(window, &QObject::destroyed, this, &TMdiTabBar::windowGone);
    }
    setTabIcon(index, iconFor(iconIndex));
    window->setProperty("varenTabIcon", iconIndex);
    setCurrentIndex(index);
}

int TMdiTabBar::tabOf(const QMdiSubWindow* window) const
{
    for (int i = 0; i < count(); ++i)
        if (tabData(i).value<quintptr>() == quintptr(window))
            return i;
    return -1;
}

QMdiSubWindow* TMdiTabBar::windowAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return reinterpret_cast<QMdiSubWindow*>(tabData(index).value<quintptr>());
}

int TMdiTabBar::iconIndexAt(int index) const
{
    QMdiSubWindow* w = windowAt(index);
    // Out-of-range indexes give -1; every tab added here has the property, because it is set on
    // each call.
    return w ? w->property("varenTabIcon").toInt() : -1;
}

void TMdiTabBar::windowGone(QObject* window)
{
    // The window is half destroyed here; compare pointers only.
    for (int i = count() - 1; i >= 0; --i)
        if (tabData(i).value<quintptr>() == quintptr(window))
            removeTab(i);
}
