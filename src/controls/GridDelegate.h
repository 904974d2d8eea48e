#pragma once
#include <QStyledItemDelegate>

// Cells of a grid: flags as a check box in the middle of the cell (no text beside it), toggled by a
// click or the space bar where the column allows it; everything else as the standard delegate.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
