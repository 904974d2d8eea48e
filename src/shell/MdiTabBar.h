#pragma once
#include <QTabBar>

class QMdiArea;
class QMdiSubWindow;

// The tab strip above the MDI area: one tab per child window, with the icon of its kind. A tab shows
// its window's caption and follows it, activates its window on a click and goes when the window does.
class TMdiTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TMdiTabBar(QMdiArea* area, QWidget* parent = nullptr);

    // Adds the tab of a child window; a second call for the same window only updates the icon.
    void addWindowTab(QMdiSubWindow* window, int iconIndex);
    // The tab of the window, or -1.
    int tabOf(const QMdiSubWindow* window) const;
    QMdiSubWindow* windowAt(int index) const;
    // The icon index given when the tab was added, or -1.
    int iconIndexAt(int index) const;

private:
    void windowGone(QObject* window);
    QMdiArea* area_;
};
