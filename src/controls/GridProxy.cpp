/*
 * A sort-filter proxy over a GridModel that sorts by a list of keys, filters rows by per-column
 * substrings and computes footer sums, counts and texts over the rows it shows. Sort keys and
 * filters name columns by position, so a source reset that changes the model's column-set
 * generation clears them. Sorting, filtering and sum or count footers all need every row, so each
 * path that turns them on reads the rest of a paged source first. Footer values are cached and
 * recomputed lazily after any change of the shown rows marks them dirty.
 */
#include "controls/GridProxy.h"

#include "controls/GridFormat.h"
#include "controls/GridModel.h"

#include <stdexcept>

GridProxy::GridProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(GridModel::SortRole);
    // Any change of the rows shown changes the footer.
    connect(this, &QAbstractItemModel::modelReset, this, &GridProxy::invalidateFooter);
    connect(this, &QAbstractItemModel::layoutChanged, this, &GridProxy::invalidateFooter);
    connect(this, &QAbstractItemModel::rowsInserted, this, &GridProxy::invalidateFooter);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &GridProxy::invalidateFooter);
    connect(this, &QAbstractItemModel::dataChanged, this, &GridProxy::invalidateFooter);
    // Inserted columns also matter, because the footer cache is sized by the column count.
    connect(this, &QAbstractItemModel::columnsInserted, this, &GridProxy::invalidateFooter);
}

// Drops every connection from the old model to this proxy. Keys and filters are cleared without
// signals, and the generation is recorded so a later reset clears them only when the columns
// change.
void GridProxy::setGridModel(GridModel* model)
{
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    keys_.clear();
    filters_.clear();
    generation_ = model ? model->columnSetGeneration() : 0;
    setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &GridProxy::onSourceReset);
        connect(model, &QAbstractItemModel::columnsInserted, this, &GridProxy::onSourceReset);
        connect(model, &GridModel::columnsChangedInPlace, this, &GridProxy::onColumnsChangedInPlace);
    }
    invalidateFooter();
    fetchAllIfNeeded();
}

void GridProxy::onSourceReset()
{
    // Sort keys and filters name columns by position; a new set of columns makes them meaningless.
    if (model_ && model_->columnSetGeneration() != generation_) {
        generation_ = model_->columnSetGeneration();
        if (!keys_.isEmpty()) {
            keys_.clear();
            // Sorting is switched off, and the rows return to source order.
            sort(-1);
            emit sortKeysChanged();
        }
        if (!filters_.isEmpty()) {
            filters_.clear();
            invalidateFilter();
            emit filtersChanged();
        }
    }
    invalidateFooter();
    // A paged load keeps the sort and filter of the same columns; they must see every row.
    fetchAllIfNeeded();
}

void GridProxy::onColumnsChangedInPlace()
{
    invalidateFooter();
    fetchAllIfNeeded();   // a footer sum or count may have been set
}

// Only Sum and Count footers depend on the rows; Text footers and columns without a footer do not.
bool GridProxy::footerNeedsAllRows() const
{
    if (!model_)
        return false;
    for (const GridColumn& c : model_->columns()) {
        if (c.footer == GridFooter::Sum || c.footer == GridFooter::Count)
            return true;
    }
    return false;
}

bool GridProxy::needsAllRows() const
{
    return !keys_.isEmpty() || !filters_.isEmpty() || footerNeedsAllRows();
}

void GridProxy::fetchAllIfNeeded()
{
    if (needsAllRows())
        fetchAll();
}

void GridProxy::fetchAll()
{
    // Does nothing without a model or once every row is loaded.
    if (!model_ || !model_->hasMoreRows())
        return;
    // Rows arriving in a sorted proxy are placed one at a time; appending them and sorting once
    // is far quicker for a large list.
    const bool sorted = sortColumn() >= 0;
    if (sorted)
        sort(-1);
    model_->fetchAll();
    // Sorting is switched back on only when keys exist. A sort column set without keys stays off.
    if (sorted && !keys_.isEmpty())
        sort(0, Qt::AscendingOrder);
}

// Drops keys with negative columns, and also columns beyond the count when a model is set.
// Example: keys (2, descending) and (9, ascending) on five columns keep only (2, descending). An
// empty result switches sorting off.
void GridProxy::setSortKeys(const QList<GridSortKey>& keys)
{
    QList<GridSortKey> valid;
    for (const GridSortKey& k : keys) {
        if (k.column >= 0 && (!model_ || k.column < model_->columnCount()))
            valid.append(k);
    }
    keys_ = valid;
    if (keys_.isEmpty()) {
        sort(-1);
    } else {
        // The keys carry their own directions; the proxy's single column and order only switch
        // sorting on. Sorting again on an unchanged column needs it switched off first, and so
        // does reading the rest of a paged model (rows are appended, then sorted once).
        if (sortColumn() == 0)
            sort(-1);
        if (model_ && model_->hasMoreRows())
            model_->fetchAll();
        sort(0, Qt::AscendingOrder);
    }
    emit sortKeysChanged();
}

// With add, an existing key flips its direction in place and keeps its rank, and a new column is
// appended ascending. Without add, the column becomes the only key: flipped when it already was
// the sole key, otherwise ascending. Example: from [(1,asc)], toggleSort(1,false) gives
// [(1,desc)], toggleSort(3,false) gives [(3,asc)], and toggleSort(3,true) gives [(1,asc),(3,asc)].
void GridProxy::toggleSort(int column, bool add)
{
    QList<GridSortKey> keys = keys_;
    qsizetype at = -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].column == column)
            at = i;
    }
    const auto flip = [](Qt::SortOrder o) { return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder; };
    if (add) {
        if (at >= 0)
            keys[at].order = flip(keys[at].order);
        else
            keys.append({column, Qt::AscendingOrder});
    } else {
        const Qt::SortOrder order = (keys.size() == 1 && at == 0) ? flip(keys[0].order) : Qt::AscendingOrder;
        keys = {{column, order}};
    }
    setSortKeys(keys);
}

// The indexes are source rows. Keys are tried in order through the model's compare, and the first
// non-zero result decides, reversed for descending keys. Rows equal on every key are not less.
bool GridProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (!model_)
        return false;
    const int a = left.row();
    const int b = right.row();
    for (const GridSortKey& k : keys_) {
        const int c = model_->compare(a, b, k.column);
        if (c != 0)
            return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return false;
}

void GridProxy::setColumnFilter(int column, const QString& text)
{
    // Composed Hangul, so that text typed in decomposed jamo still finds the stored syllables.
    const QString needle = text.normalized(QString::NormalizationForm_C);
    bool changed = false;
    bool found = false;
    for (qsizetype i = 0; i < filters_.size(); ++i) {
        if (filters_[i].column != column)
            continue;
        found = true;
        // Empty text removes the column's filter. Setting the same text again changes nothing and
        // emits nothing.
        if (needle.isEmpty()) {
            filters_.removeAt(i);
            changed = true;
        } else if (filters_[i].text != needle) {
            filters_[i].text = needle;
            changed = true;
        }
        break;
    }
    if (!found && !needle.isEmpty()) {
        filters_.append({column, needle});
        changed = true;
    }
    if (!changed)
        return;
    // Reads the rest of a paged source before refiltering, so every row is tested.
    if (!filters_.isEmpty())
        fetchAll();
    invalidateFilter();
    emit filtersChanged();
}

QString GridProxy::columnFilter(int column) const
{
    for (const Filter& f : filters_) {
        if (f.column == column)
            return f.text;
    }
    return {};
}

bool GridProxy::hasFilters() const
{
    return !filters_.isEmpty();
}

void GridProxy::clearFilters()
{
    if (filters_.isEmpty())
        return;
    filters_.clear();
    invalidateFilter();
    emit filtersChanged();
}

// Child rows always pass, and a filter on a column past the current count is ignored. Every
// remaining filter must find its text, ignoring case, in the row's display text.
bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!model_ || sourceParent.isValid())
        return true;
    for (const Filter& f : filters_) {
        if (f.column >= model_->columnCount())
            continue;
        if (!model_->displayText(sourceRow, f.column).contains(f.text, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Maps through the index in column 0 of the proxy row.
int GridProxy::sourceRow(int proxyRow) const
{
    return mapToSource(index(proxyRow, 0)).row();
}

// Only marks the cache; the footer is recomputed when footerValue is next read.
void GridProxy::invalidateFooter()
{
    footerDirty_ = true;
    emit footerChanged();
}

bool GridProxy::hasFooter() const
{
    if (!model_)
        return false;
    for (const GridColumn& c : model_->columns()) {
        if (c.footer != GridFooter::None)
            return true;
    }
    return false;
}

// Fills the mutable cache from the rows the proxy shows, so filters affect sums and counts. Null
// cells are skipped. Example: Integer values 5, null and 7 sum to 12. A Money overflow leaves that
// column's value invalid, and sum columns of other types get no value.
void GridProxy::computeFooter() const
{
    footerDirty_ = false;
    footer_.assign(model_ ? size_t(model_->columnCount()) : 0, QVariant());
    if (!model_)
        return;
    const int columns = model_->columnCount();
    std::vector<int> sumColumns;
    for (int c = 0; c < columns; ++c) {
        const GridColumn& col = model_->column(c);
        if (col.footer == GridFooter::Sum)
            sumColumns.push_back(c);
        else if (col.footer == GridFooter::Count)
            footer_[size_t(c)] = qlonglong(rowCount());
        else if (col.footer == GridFooter::Text)
            footer_[size_t(c)] = col.footerText;
    }
    if (sumColumns.empty())
        return;
    std::vector<Money> money(sumColumns.size());
    std::vector<qint64> ints(sumColumns.size(), 0);
    std::vector<double> dbls(sumColumns.size(), 0.0);
    std::vector<bool> overflow(sumColumns.size(), false);
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        const int src = sourceRow(r);
        for (size_t k = 0; k < sumColumns.size(); ++k) {
            const int c = sumColumns[k];
            if (model_->isNull(src, c))
                continue;
            switch (model_->columnType(c)) {
            case GridType::Money:
                try {
                    money[k] += model_->money(src, c);
                } catch (const std::overflow_error&) {
                    overflow[k] = true;
                }
                break;
            case GridType::Integer:
                ints[k] += model_->value(src, c).toLongLong();
                break;
            case GridType::Double:
                dbls[k] += model_->value(src, c).toDouble();
                break;
            default:
                break;
            }
        }
    }
    for (size_t k = 0; k < sumColumns.size(); ++k) {
        const int c = sumColumns[k];
        if (overflow[k])
            continue;  // beyond the money range: no sum rather than a wrong one
        switch (model_->columnType(c)) {
        case GridType::Money:
            footer_[size_t(c)] = QVariant::fromValue(money[k]);
            break;
        case GridType::Integer:
            footer_[size_t(c)] = qlonglong(ints[k]);
            break;
        case GridType::Double:
            footer_[size_t(c)] = dbls[k];
            break;
        default:
            break;
        }
    }
}

QVariant GridProxy::footerValue(int column) const
{
    // Loads and footer settings read the rest already; this covers any other way in.
    if (model_ && model_->hasMoreRows() && footerNeedsAllRows())
        model_->fetchAll();
    // Also recomputes when the column count no longer matches the cache size. A column outside the
    // cache gives an invalid value.
    if (footerDirty_ || footer_.size() != size_t(model_ ? model_->columnCount() : 0))
        computeFooter();
    return column >= 0 && size_t(column) < footer_.size() ? footer_[size_t(column)] : QVariant();
}

// An invalid value gives empty text. Counts always use the ",0" format. Other values are formatted
// by their stored type: Money, then Double, otherwise integer, each with the column's own format.
QString GridProxy::footerText(int column) const
{
    const QVariant v = footerValue(column);
    if (!v.isValid() || !model_)
        return {};
    const GridColumn& c = model_->column(column);
    if (c.footer == GridFooter::Text)
        return v.toString();
    if (c.footer == GridFooter::Count)
        return GridFormat::formatInteger(v.toLongLong(), QStringLiteral(",0"));
    if (v.metaType() == QMetaType::fromType<Money>())
        return GridFormat::formatMoney(v.value<Money>(), c.format);
    if (v.typeId() == QMetaType::Double)
        return GridFormat::formatDouble(v.toDouble(), c.format);
    return GridFormat::formatInteger(v.toLongLong(), c.format);
}
