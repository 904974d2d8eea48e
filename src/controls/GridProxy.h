#pragma once
#include "app/Money.h"
#include "controls/GridColumn.h"

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

class GridModel;

struct GridSortKey {
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    friend bool operator==(const GridSortKey&, const GridSortKey&) = default;
};

// What a grid shows of its model: the rows that pass the filter row (a text per column, found
// anywhere in the cell's display text, without regard to case), ordered by one or more columns on
// their typed values (ties keep the model's order). The footer values are computed over the rows
// shown, once after each change. Sorting, filtering and footer sums or counts read a paged model's
// remaining rows first.
class GridProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridProxy(QObject* parent = nullptr);

    void setGridModel(GridModel* model);
    GridModel* gridModel() const { return model_; }

    // Sorting. An empty list shows the model's order.
    void setSortKeys(const QList<GridSortKey>& keys);
    const QList<GridSortKey>& sortKeys() const { return keys_; }
    // A click on a title: alone, the column becomes the only key (or turns round when it already
    // is); with `add` (Ctrl/Shift), it is added as the last key or, when a key already, turns round.
    void toggleSort(int column, bool add);
    void clearSort() { setSortKeys({}); }

    // Filter row.
    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const;
    bool hasFilters() const;
    void clearFilters();

    // Footer of a column over the rows shown: GridFooter::Sum gives the sum (Money, qlonglong or
    // double; invalid when there is nothing to sum), Count the number of rows, Text its text.
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    bool hasFooter() const;

    // Source rows in the order shown.
    int sourceRow(int proxyRow) const;

    // Reads the rest of a paged model (GridModel::fetchAll), sorting once afterwards.
    void fetchAll();

signals:
    void sortKeysChanged();
    void filtersChanged();
    void footerChanged();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    struct Filter {
        int column;
        QString text;
    };
    void onSourceReset();
    void onColumnsChangedInPlace();
    void invalidateFooter();
    void computeFooter() const;
    bool footerNeedsAllRows() const;
    // Sort keys, filters or footer sums and counts are in force: a paged model must be read to the end.
    bool needsAllRows() const;
    void fetchAllIfNeeded();

    GridModel* model_ = nullptr;
    QList<GridSortKey> keys_;
    QList<Filter> filters_;
    quint64 generation_ = 0;
    mutable bool footerDirty_ = true;
    mutable std::vector<QVariant> footer_;
};
