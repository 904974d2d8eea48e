#pragma once
#include <QHeaderView>
#include <QPoint>

class GridProxy;
class QLineEdit;

// The column titles of a grid, in up to three rows: a band with the group title over the columns
// that share it ("입금액" over "현금", "카드", ...), the column titles with their sort marks (a
// triangle, and the key's rank when several columns sort), and the filter row. A click on a title
// asks for sorting; a click in the filter row opens the filter text of that column for typing.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    void setProxy(GridProxy* proxy);
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const { return filterRow_; }

    int rowHeight() const;
    int bandHeight() const;    // 0 when no column has a group title
    int filterTop() const { return bandHeight() + rowHeight(); }

    // The filter row's editor for a column (hidden when not typing).
    void editFilter(int logicalIndex);
    void closeFilterEditor();
    QLineEdit* filterEditor() const { return editor_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click on a column title; `add` when Ctrl or Shift was held.
    void titleClicked(int logicalIndex, bool add);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString groupOf(int logicalIndex) const;
    QRect groupRect(int logicalIndex) const;
    void drawCell(QPainter* painter, const QRect& rect, int logicalIndex, const QString& text) const;
    void drawSortMark(QPainter* painter, const QRect& rect, int logicalIndex) const;
    bool nearHandle(const QPoint& pos) const;
    void placeEditor();
    void heightChanged();

    GridProxy* proxy_ = nullptr;
    bool filterRow_ = false;
    QLineEdit* editor_ = nullptr;
    int editing_ = -1;
    int pressed_ = -1;
    QPoint pressPos_;
};
