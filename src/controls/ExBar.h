#pragma once
#include <QIcon>
#include <QString>
#include <QWidget>
#include <vector>

// The side menu bar: groups with a caption, each holding items with a caption, a hint (shown as the
// tool tip) and an icon. Items are numbered in the order they were added, across all groups; a click
// on an item reports that number. Items can be hidden one by one; a group whose items are all hidden
// is not shown. A click on a group caption folds the group or opens it again.
class TExBar : public QWidget {
    Q_OBJECT
public:
    explicit TExBar(QWidget* parent = nullptr);

    // Returns the new group's number.
    int AddGroup(const QString& caption);
    // Returns the new item's number; -1 when the group does not exist.
    int AddItem(int group, const QString& caption, const QString& hint = QString(), const QIcon& icon = QIcon());
    void Clear();

    int groupCount() const { return int(groups_.size()); }
    int itemCount() const { return int(items_.size()); }
    QString groupCaption(int group) const;
    QString itemCaption(int item) const;
    QString itemHint(int item) const;
    int itemGroup(int item) const;

    bool isItemVisible(int item) const;
    // Takes effect on the screen with the next Repaint().
    void setItemVisible(int item, bool visible);
    bool isGroupExpanded(int group) const;
    void setGroupExpanded(int group, bool expanded);

    // Lays the bar out again and paints it.
    void Repaint();

    // Hit tests and places on the bar as laid out now (for the mouse and for tests): -1 / an empty
    // rectangle when nothing is there or the item is not shown.
    int itemAt(const QPoint& pos) const;
    int groupAt(const QPoint& pos) const;
    QRect itemRect(int item) const;
    QRect groupRect(int group) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void itemClicked(int item);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Group {
        QString caption;
        bool expanded = true;
        QRect header;   // laid out
        QRect body;
        bool shown = false;
    };
    struct Item {
        int group = 0;
        QString caption;
        QString hint;
        QIcon icon;
        bool visible = true;
        QRect rect;     // laid out; empty when not shown
    };
    void layoutBar();
    void trackHover();
    int laidOutHeight() const;

    std::vector<Group> groups_;
    std::vector<Item> items_;
    int hover_ = -1;
    int pressedItem_ = -1;
    int pressedGroup_ = -1;
};
