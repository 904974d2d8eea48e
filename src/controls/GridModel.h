#pragma once
#include "app/Money.h"
#include "controls/GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Attachment;
class Query;
}

// The rows of a grid held in memory with their typed values: whole result sets read through a
// query (the report windows' in-memory tables) or rows that a window appends and edits itself.
// Values are kept per column in their own type (texts, integers, exact money, dates, flags), so
// sorting compares values and a large result costs little memory.
//
// Roles: DisplayRole is the text in the column's display format; EditRole and SortRole the typed
// value (Money, QDate, QDateTime, QTime, qlonglong, double, bool, QString; NULL is an invalid
// QVariant); CheckStateRole for flags; TextAlignmentRole by type. The horizontal header gives the
// whole title ("입금액 | 현금") as DisplayRole, its parts as GroupTitleRole and LeafTitleRole.
//
// A large read-only list is read in pages (loadPaged): the first page at once, the rest as a view
// scrolls (canFetchMore/fetchMore) or when something needs every row (fetchAll: sorting, the filter
// row, footer sums, export and printing).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { SortRole = Qt::UserRole + 1, GroupTitleRole, LeafTitleRole, FieldRole };
    // What a query load does with fields that no column names.
    enum class ExtraFields { Show, Hide, Skip };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // Columns. Changing the set of columns drops the rows; changing a column's settings keeps them.
    void setColumns(const QList<GridColumn>& columns);
    int addColumn(const GridColumn& column);
    const GridColumn& column(int index) const { return columns_[index]; }
    const QList<GridColumn>& columns() const { return columns_; }
    int columnIndex(const QString& field) const;  // without regard to case; -1 when absent
    void setColumnTitle(int index, const QString& title);
    void setColumnFormat(int index, const QString& format);
    void setColumnFooter(int index, GridFooter footer, const QString& text = {});
    void setColumnVisible(int index, bool visible);
    void setColumnNeverShown(int index, bool neverShown);
    // Sets the format of every column of the type (the report windows: ",0" for all numbers).
    void setTypeFormat(GridType type, const QString& format);
    // The type a column ended up with (Auto until it held a value).
    GridType columnType(int index) const;
    // Rises whenever the set of columns changes, so that views drop sort and filter settings of
    // columns that are gone.
    quint64 columnSetGeneration() const { return generation_; }

    // Rows.
    void clear();        // all rows
    void clearAll();     // rows and columns
    int appendRow(const QVariantList& values = {});   // values by column; missing ones are NULL
    void insertRowAt(int row, const QVariantList& values = {});
    void removeRowAt(int row);
    QVariant value(int row, int column) const;        // typed, invalid for NULL
    QVariant value(int row, const QString& field) const;
    bool isNull(int row, int column) const;
    Money money(int row, int column) const;           // 0 for NULL
    // Converts to the column's type; a value that cannot be converted stores NULL. False for an
    // index out of range.
    bool setValue(int row, int column, const QVariant& value);
    bool setValue(int row, const QString& field, const QVariant& value);

    // Executes the query (its transaction must be active) and replaces all rows with its result.
    // Fields map to columns by name; fields without a column become new columns titled by their
    // name, or are left out (ExtraFields::Skip). Columns of an earlier query stay: clearAll() first
    // when another query's columns are wanted. Reading the same columns again keeps the views'
    // column layout, sort and filter. Returns the number of rows. fb::Error passes through; the
    // model is then empty.
    int loadFromQuery(fb::Query& query, ExtraFields extra = ExtraFields::Show);
    // Appends the remaining rows of an open query (already executed) without touching the columns
    // (no new columns; fields without a column are ignored).
    int appendFromQuery(fb::Query& query);

    // Runs `sql` in a read-only read-committed transaction of the model's own on `db` (`bind` sets the
    // query's parameters before it runs), reads the first `pageSize` rows and keeps the cursor and the
    // transaction open; a view reads further pages through canFetchMore()/fetchMore() as it scrolls.
    // Replaces all rows as loadFromQuery does (same column mapping, ExtraFields). Returns the number of
    // rows read so far. fb::Error passes through; the model is then empty and holds no transaction.
    // The cursor and the transaction end with the last row, clear(), clearAll(), setColumns(), another
    // load, or the model.
    int loadPaged(fb::Attachment& db, const QString& sql, const std::function<void(fb::Query&)>& bind = {},
                  int pageSize = 500, ExtraFields extra = ExtraFields::Show);
    // Reads every remaining row (sorting, footer sums, filtering, export and printing need all rows),
    // in one insertion.
    void fetchAll();
    // A cursor is still open (more rows may come).
    bool hasMoreRows() const;
    // The database's message when an error ended the paging before the last row (the rows read stay);
    // empty otherwise. Cleared by the next load and by clear().
    const QString& fetchError() const { return fetchError_; }
    // The GridModel under `model` and any proxies above it; nullptr when there is none.
    static GridModel* underlying(QAbstractItemModel* model);

    // Text of a value in the column's display format.
    QString displayText(int row, int column) const;
    // Orders two rows by one column's values: NULL first, texts without regard to case.
    int compare(int rowA, int rowB, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Reads the next page. Never throws (views call it): a database error ends the paging, keeps
    // the rows read and is reported through fetchFailed.
    void fetchMore(const QModelIndex& parent) override;

    // Bytes held by the values (strings' characters included), for the benchmark.
    qint64 approximateBytes() const;

signals:
    void columnsChangedInPlace();   // titles, formats, footers or visibility of columns
    // A database error (a lost connection too) ended reading further pages; the rows read stay.
    void fetchFailed(const QString& message);

private:
    struct Store;
    struct Paging;
    static GridType typeOf(const QVariant& v);
    void resolveType(int column, GridType type);
    void storeValue(int row, int column, const QVariant& value);
    void pushRow();
    int fieldsToColumns(fb::Query& query, ExtraFields extra, std::vector<int>& map);
    void readRow(fb::Query& query, const std::vector<int>& map, std::vector<char>& direct, int row);
    void stageRow();
    void readPage(int max, int& read);
    void insertStaged(int count);
    void readMore(int max);
    void endPaging() noexcept;
    // Every row gone and any paging ended, inside a model reset of the caller's.
    void dropRows() noexcept;

    QList<GridColumn> columns_;
    std::vector<Store> stores_;
    int rows_ = 0;
    quint64 generation_ = 0;
    std::unique_ptr<Paging> paging_;
    QString fetchError_;
};
