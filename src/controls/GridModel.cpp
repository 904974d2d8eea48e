/*
 * Holds a grid's rows in memory column by column and serves them to Qt views as a table model.
 * Each column has a Store: one vector for its values in the column's type plus a NULL flag per
 * row. Values enter through storeValue, which converts a QVariant to the column's type, or through
 * readRow, which copies query fields by the field-to-column map built in fieldsToColumns. A column
 * of type Auto takes the type of its first non-NULL value. A paged load keeps a Paging
 * (transaction and cursor) open: readPage stages rows in the stores behind rows_, and insertStaged
 * then makes them visible, so while a page is being read the stores hold more rows than
 * rowCount().
 */
#include "controls/GridModel.h"

#include "controls/GridFormat.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

#include <QAbstractProxyModel>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

// Milliseconds in a day. dateTimeKey multiplies the day number by this, so the day always
// outweighs the time of day (at most kMsPerDay - 1).
constexpr qint64 kMsPerDay = 86400000;

// Date-times are kept as one number that orders as they do: day number and milliseconds of the day
// (no time zone enters, as the database hands them over without one).
qint64 dateTimeKey(const QDateTime& dt)
{
    // Example: Julian day 2451545 at 12:00 gives 2451545 * 86400000 + 43200000.
    return dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
}

// Inverse of dateTimeKey.
QDateTime dateTimeFromKey(qint64 key)
{
    // C++ division truncates toward zero, so a negative key leaves a negative remainder. It is
    // moved into [0, kMsPerDay) by borrowing a day: key -1 gives day 0 and ms -1 at first, then
    // day -1 and ms 86399999.
    qint64 day = key / kMsPerDay;
    qint64 ms = key % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Money is a user type with no QMetaType enum value, so it is recognised by its meta type. typeOf
// checks this before its switch.
bool isMoney(const QVariant& v) { return v.metaType() == QMetaType::fromType<Money>(); }

// Which of a Store's vectors holds a type's values.
enum class Slot { None, Int, Double, Text };

// All types not named here fall to ints: Integer, Money as its raw value, Date as a Julian day,
// DateTime as a dateTimeKey, Time as milliseconds since midnight, and Flag as 0 or 1. Auto has no
// vector.
Slot slotOf(GridType t)
{
    switch (t) {
    case GridType::Auto:
        return Slot::None;
    case GridType::Text:
        return Slot::Text;
    case GridType::Double:
        return Slot::Double;
    default:
        return Slot::Int;
    }
}

} // namespace

// One column's values. Only the vector chosen by slotOf(type) is used; nulls grows with every row,
// whatever the type, so for an Auto column it is the only vector with rows.
struct GridModel::Store {
    GridType type = GridType::Auto;
    std::vector<qint64> ints;
    std::vector<double> dbls;
    std::vector<QString> strs;
    std::vector<bool> nulls;

    // Sizes the type's vector to `rows` zero values and leaves nulls alone, so callers keep nulls
    // themselves. resolveType passes nulls.size(); addColumn assigns nulls after this call.
    void setType(GridType t, int rows)
    {
        type = t;
        switch (slotOf(t)) {
        case Slot::Int:
            ints.assign(size_t(rows), 0);
            break;
        case Slot::Double:
            dbls.assign(size_t(rows), 0.0);
            break;
        case Slot::Text:
            strs.assign(size_t(rows), QString());
            break;
        case Slot::None:
            break;
        }
    }
    // A new row starts as NULL until a value is stored.
    void push()
    {
        nulls.push_back(true);
        switch (slotOf(type)) {
        case Slot::Int: ints.push_back(0); break;
        case Slot::Double: dbls.push_back(0.0); break;
        case Slot::Text: strs.emplace_back(); break;
        case Slot::None: break;
        }
    }
    // `row` must lie in [0, size]; insertRowAt clamps it.
    void insertAt(int row)
    {
        nulls.insert(nulls.begin() + row, true);
        switch (slotOf(type)) {
        case Slot::Int: ints.insert(ints.begin() + row, 0); break;
        case Slot::Double: dbls.insert(dbls.begin() + row, 0.0); break;
        case Slot::Text: strs.insert(strs.begin() + row, QString()); break;
        case Slot::None: break;
        }
    }
    // The caller checks that `row` is in range.
    void eraseAt(int row)
    {
        nulls.erase(nulls.begin() + row);
        switch (slotOf(type)) {
        case Slot::Int: ints.erase(ints.begin() + row); break;
        case Slot::Double: dbls.erase(dbls.begin() + row); break;
        case Slot::Text: strs.erase(strs.begin() + row); break;
        case Slot::None: break;
        }
    }
    // Assigning empty vectors releases their memory. The type stays, so a reloaded column keeps
    // the type it resolved to.
    void clearRows()
    {
        ints = {};
        dbls = {};
        strs = {};
        nulls = {};
    }
    // Drops staged rows past `rows`; does nothing when the column holds no more than that.
    void truncate(size_t rows)
    {
        if (nulls.size() <= rows)
            return;
        nulls.resize(rows);
        switch (slotOf(type)) {
        case Slot::Int: ints.resize(rows); break;
        case Slot::Double: dbls.resize(rows); break;
        case Slot::Text: strs.resize(rows); break;
        case Slot::None: break;
        }
    }
};

// The open cursor of a paged list. The query goes before its transaction.
struct GridModel::Paging {
    // Members are destroyed in reverse order of declaration, so the query (declared later) goes
    // before its transaction.
    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<fb::Query> query;
    // For each query field, the column index it fills, or -1 when it is skipped.
    std::vector<int> map;
    // Per field: 0 until the first non-NULL value is seen, 1 when later values are read straight
    // in the column's type, 2 when they go through storeValue's conversion.
    std::vector<char> direct;
    int pageSize = 500;
};

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

// Both columns and rows are replaced. Each store starts empty with the column's declared type.
void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    endPaging();   // the cursor's fields were mapped to the old columns
    fetchError_.clear();
    columns_ = columns;
    stores_.clear();
    stores_.resize(size_t(columns_.size()));
    for (qsizetype i = 0; i < columns_.size(); ++i)
        stores_[size_t(i)].setType(columns_[i].type, 0);
    rows_ = 0;
    // Tells views that columns they knew may be gone.
    ++generation_;
    endResetModel();
}

// Rows are kept, and the new column is NULL in each of them. Views are told through a column
// insertion, not a reset.
int GridModel::addColumn(const GridColumn& column)
{
    const int index = int(columns_.size());
    beginInsertColumns({}, index, index);
    columns_.append(column);
    Store s;
    s.setType(column.type, rows_);
    s.nulls.assign(size_t(rows_), true);
    stores_.push_back(std::move(s));
    ++generation_;
    endInsertColumns();
    return index;
}

// Linear search. With duplicate names the first match wins.
int GridModel::columnIndex(const QString& field) const
{
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void GridModel::setColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].title = title;
    emit headerDataChanged(Qt::Horizontal, index, index);
    emit columnsChangedInPlace();
}

// Only the displayed text depends on the format, so only DisplayRole is reported as changed.
void GridModel::setColumnFormat(int index, const QString& format)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].format = format;
    if (rows_ > 0)
        emit dataChanged(this->index(0, index), this->index(rows_ - 1, index), {Qt::DisplayRole});
    emit columnsChangedInPlace();
}

void GridModel::setColumnFooter(int index, GridFooter footer, const QString& text)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].footer = footer;
    columns_[index].footerText = text;
    emit columnsChangedInPlace();
}

void GridModel::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].visible = visible;
    emit columnsChangedInPlace();
}

void GridModel::setColumnNeverShown(int index, bool neverShown)
{
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index].neverShown = neverShown;
    emit columnsChangedInPlace();
}

// Matches a column by its store's type. Auto columns that have not yet held a value are therefore
// left out.
void GridModel::setTypeFormat(GridType type, const QString& format)
{
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        if (stores_[size_t(i)].type == type)
            columns_[i].format = format;
    }
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1), {Qt::DisplayRole});
    emit columnsChangedInPlace();
}

GridType GridModel::columnType(int index) const
{
    // Out of range yields Auto.
    return index >= 0 && index < columns_.size() ? stores_[size_t(index)].type : GridType::Auto;
}

// Emits nothing; callers wrap it in a model reset. noexcept because the catch handlers of the
// loads call it before rethrowing.
void GridModel::dropRows() noexcept
{
    endPaging();
    for (Store& s : stores_)
        s.clearRows();
    rows_ = 0;
}

// Columns and their resolved types stay.
void GridModel::clear()
{
    beginResetModel();
    fetchError_.clear();
    dropRows();
    endResetModel();
}

void GridModel::clearAll()
{
    setColumns({});
}

// Emits nothing; the caller reports the insertion or a reset.
void GridModel::pushRow()
{
    for (Store& s : stores_)
        s.push();
    ++rows_;
}

// Values beyond the column count are ignored, and missing ones leave the new row's cells NULL.
int GridModel::appendRow(const QVariantList& values)
{
    const int row = rows_;
    beginInsertRows({}, row, row);
    pushRow();
    for (qsizetype c = 0; c < values.size() && c < columns_.size(); ++c)
        storeValue(row, int(c), values[c]);
    endInsertRows();
    return row;
}

void GridModel::insertRowAt(int row, const QVariantList& values)
{
    // Out-of-range positions are clamped: -3 becomes 0, and rows_ + 5 becomes rows_, an append.
    row = qBound(0, row, rows_);
    beginInsertRows({}, row, row);
    for (Store& s : stores_)
        s.insertAt(row);
    ++rows_;
    for (qsizetype c = 0; c < values.size() && c < columns_.size(); ++c)
        storeValue(row, int(c), values[c]);
    endInsertRows();
}

void GridModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows_)
        return;
    beginRemoveRows({}, row, row);
    for (Store& s : stores_)
        s.eraseAt(row);
    --rows_;
    endRemoveRows();
}

// Any type not listed, QString and QByteArray among them, counts as Text. typeOf never returns
// Auto.
GridType GridModel::typeOf(const QVariant& v)
{
    if (isMoney(v))
        return GridType::Money;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return GridType::Flag;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return GridType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return GridType::Double;
    case QMetaType::QDate:
        return GridType::Date;
    case QMetaType::QDateTime:
        return GridType::DateTime;
    case QMetaType::QTime:
        return GridType::Time;
    default:
        return GridType::Text;
    }
}

// A column's type is fixed only once; later values are converted to it.
void GridModel::resolveType(int column, GridType type)
{
    Store& s = stores_[size_t(column)];
    if (s.type != GridType::Auto)
        return;
    // Every row held, including rows of a page not yet inserted.
    s.setType(type, int(s.nulls.size()));
}

// An invalid QVariant marks the cell NULL and leaves an Auto column undecided. Any conversion that
// fails (ok false, or an exception) also stores NULL.
void GridModel::storeValue(int row, int column, const QVariant& v)
{
    Store& s = stores_[size_t(column)];
    if (!v.isValid()) {
        s.nulls[size_t(row)] = true;
        return;
    }
    if (s.type == GridType::Auto)
        resolveType(column, typeOf(v));
    bool ok = true;
    const size_t r = size_t(row);
    try {
        switch (s.type) {
        case GridType::Auto:
            ok = false;
            break;
        case GridType::Text:
            s.strs[r] = isMoney(v) ? v.value<Money>().toString() : v.toString();
            break;
        // Money is rounded to whole won. Doubles are rounded to nearest, halves away from zero
        // (2.5 gives 3). Everything else goes through toLongLong, so text such as "abc" fails and
        // becomes NULL.
        case GridType::Integer:
            if (isMoney(v))
                s.ints[r] = v.value<Money>().roundToWon().won();
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                s.ints[r] = std::llround(v.toDouble());
            else
                s.ints[r] = v.toLongLong(&ok);
            break;
        // Integers and flags count as whole won (true gives 1 won). Text is parsed after trimming,
        // and a failed parse leaves NULL.
        case GridType::Money: {
            Money m;
            if (isMoney(v)) {
                m = v.value<Money>();
            } else if (typeOf(v) == GridType::Integer || typeOf(v) == GridType::Flag) {
                m = Money::fromWon(v.toLongLong());
            } else if (typeOf(v) == GridType::Double) {
                m = Money::fromFloating(v.toDouble());
            } else {
                const std::optional<Money> parsed = Money::tryParse(v.toString().trimmed());
                ok = parsed.has_value();
                if (ok)
                    m = *parsed;
            }
            s.ints[r] = m.raw();
            break;
        }
        // Money becomes its raw value divided by Money::kScale.
        case GridType::Double:
            if (isMoney(v))
                s.dbls[r] = double(v.value<Money>().raw()) / double(Money::kScale);
            else
                s.dbls[r] = v.toDouble(&ok);
            break;
        // Text must be an ISO date (yyyy-MM-dd). An invalid date still writes a day number, but
        // the NULL flag set below hides it.
        case GridType::Date: {
            QDate d;
            if (v.typeId() == QMetaType::QDateTime)
                d = v.toDateTime().date();
            else if (v.typeId() == QMetaType::QDate)
                d = v.toDate();
            else
                d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
            ok = d.isValid();
            s.ints[r] = d.toJulianDay();
            break;
        }
        // A date alone becomes that day at midnight.
        case GridType::DateTime: {
            QDateTime dt;
            if (v.typeId() == QMetaType::QDate)
                dt = QDateTime(v.toDate(), QTime(0, 0));
            else if (v.typeId() == QMetaType::QDateTime)
                dt = v.toDateTime();
            else
                dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODate);
            ok = dt.isValid();
            if (ok)
                s.ints[r] = dateTimeKey(dt);
            break;
        }
        // Text must be an ISO time. For an invalid time the stored -1 is hidden by the NULL flag.
        case GridType::Time: {
            const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time()
                            : v.typeId() == QMetaType::QTime    ? v.toTime()
                                                                : QTime::fromString(v.toString().trimmed(), Qt::ISODate);
            ok = t.isValid();
            s.ints[r] = t.msecsSinceStartOfDay();
            break;
        }
        // Text gives 1 only for "1" or "true" in any case. Any other text, "yes" included, gives
        // 0, never NULL. Money counts as set when not zero.
        case GridType::Flag:
            if (v.typeId() == QMetaType::QString) {
                const QString t = v.toString().trimmed();
                s.ints[r] = (t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) ? 1 : 0;
            } else if (isMoney(v)) {
                s.ints[r] = v.value<Money>().isZero() ? 0 : 1;
            } else {
                s.ints[r] = v.toBool() ? 1 : 0;
            }
            break;
        }
    } catch (const std::exception&) {
        ok = false;  // out of the money range
    }
    // The only place where a converted value is marked non-NULL.
    s.nulls[r] = !ok;
}

// Rebuilds the typed QVariant from the store. Out of range and NULL both give an invalid QVariant.
QVariant GridModel::value(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_.size())
        return {};
    const Store& s = stores_[size_t(column)];
    const size_t r = size_t(row);
    if (s.nulls[r])
        return {};
    switch (s.type) {
    case GridType::Auto:
        return {};
    case GridType::Text:
        return s.strs[r];
    case GridType::Integer:
        return qlonglong(s.ints[r]);
    case GridType::Money:
        return QVariant::fromValue(Money::fromRaw(s.ints[r]));
    case GridType::Double:
        return s.dbls[r];
    case GridType::Date:
        return QDate::fromJulianDay(s.ints[r]);
    case GridType::DateTime:
        return dateTimeFromKey(s.ints[r]);
    case GridType::Time:
        return QTime::fromMSecsSinceStartOfDay(int(s.ints[r]));
    case GridType::Flag:
        return s.ints[r] != 0;
    }
    return {};
}

QVariant GridModel::value(int row, const QString& field) const
{
    return value(row, columnIndex(field));
}

// Cells out of range count as NULL.
bool GridModel::isNull(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_.size())
        return true;
    return stores_[size_t(column)].nulls[size_t(row)];
}

// Only Money, Integer (as won) and Double columns give an amount. Text, date and flag columns give
// zero Money.
Money GridModel::money(int row, int column) const
{
    const QVariant v = value(row, column);
    if (isMoney(v))
        return v.value<Money>();
    if (!v.isValid())
        return {};
    const GridType t = stores_[size_t(column)].type;
    if (t == GridType::Integer)
        return Money::fromWon(v.toLongLong());
    if (t == GridType::Double)
        return Money::fromFloating(v.toDouble());
    return {};
}

// dataChanged lists no roles, so views refresh every role of the cell.
bool GridModel::setValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_.size())
        return false;
    storeValue(row, column, value);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
    return true;
}

bool GridModel::setValue(int row, const QString& field, const QVariant& value)
{
    return setValue(row, columnIndex(field), value);
}

// Fields are found by name without regard to case. Unknown fields become new columns of type Auto,
// hidden for Hide. No column-insert signals are sent, so this may add columns only inside a model
// reset. appendFromQuery passes Skip, which never adds any. Returns the field count.
int GridModel::fieldsToColumns(fb::Query& query, ExtraFields extra, std::vector<int>& map)
{
    const int n = query.fieldCount();
    map.assign(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const QString name = query.fieldName(i);
        int c = columnIndex(name);
        if (c < 0 && extra != ExtraFields::Skip) {
            GridColumn col(name, name);
            col.visible = extra == ExtraFields::Show;
            columns_.append(col);
            stores_.emplace_back();
            // The new column is NULL in every row already held.
            stores_.back().nulls.assign(size_t(rows_), true);
            ++generation_;
            c = int(columns_.size()) - 1;
        }
        map[size_t(i)] = c;
    }
    return n;
}

// The row must already exist in the stores (pushRow or stageRow). A field may map to a column the
// user typed differently, so the first value goes through storeValue.
void GridModel::readRow(fb::Query& query, const std::vector<int>& map, std::vector<char>& direct, int row)
{
    const size_t r = size_t(row);
    for (size_t i = 0; i < map.size(); ++i) {
        const int c = map[i];
        if (c < 0)
            continue;
        const fb::Field f = query.field(int(i));
        if (f.isNull())
            continue;  // a new row starts as NULL
        Store& s = stores_[size_t(c)];
        if (!direct[i]) {
            // The first value decides: when the field's own type is the column's, the rest of the
            // rows are read straight in that type, without the conversions.
            const QVariant v = f.toVariant();
            storeValue(row, c, v);
            // Example: an integer field in a Money column gives 2, so every later row is
            // converted. Byte arrays count as Text in typeOf and are kept on the converting path
            // as well.
            direct[i] = typeOf(v) == s.type && v.typeId() != QMetaType::QByteArray ? 1 : 2;
            continue;
        }
        if (direct[i] == 2) {
            storeValue(row, c, f.toVariant());
            continue;
        }
        // Fast path: the field is read in the column's own type with no QVariant.
        switch (s.type) {
        case GridType::Text:
            s.strs[r] = f.toString();
            break;
        case GridType::Integer:
            s.ints[r] = f.toInt64();
            break;
        case GridType::Money:
            s.ints[r] = f.toMoney().raw();
            break;
        case GridType::Double:
            s.dbls[r] = f.toDouble();
            break;
        case GridType::Date:
            s.ints[r] = f.toDate().toJulianDay();
            break;
        case GridType::DateTime:
            s.ints[r] = dateTimeKey(f.toDateTime());
            break;
        case GridType::Time:
            s.ints[r] = f.toTime().msecsSinceStartOfDay();
            break;
        case GridType::Flag:
            s.ints[r] = f.toBool() ? 1 : 0;
            break;
        case GridType::Auto:
            continue;
        }
        // Reached only by the fast path; storeValue sets the flag itself.
        s.nulls[r] = false;
    }
}

// The whole read happens inside one reset, so views see a single change. On any exception the rows
// are dropped and the reset is ended before rethrowing, keeping begin and end paired. Columns the
// query added stay.
int GridModel::loadFromQuery(fb::Query& query, ExtraFields extra)
{
    beginResetModel();
    fetchError_.clear();
    dropRows();
    try {
        query.execute();
        std::vector<int> map;
        fieldsToColumns(query, extra, map);
        std::vector<char> direct(map.size(), 0);
        while (query.fetch()) {
            pushRow();
            readRow(query, map, direct, rows_ - 1);
        }
    } catch (...) {
        dropRows();
        endResetModel();
        throw;
    }
    endResetModel();
    return rows_;
}

// The query must already be executed. Each row is reported as its own insertion. An exception from
// fetch passes on, and the rows inserted before it stay.
int GridModel::appendFromQuery(fb::Query& query)
{
    std::vector<int> map;
    fieldsToColumns(query, ExtraFields::Skip, map);
    std::vector<char> direct(map.size(), 0);
    int added = 0;
    while (query.fetch()) {
        beginInsertRows({}, rows_, rows_);
        pushRow();
        readRow(query, map, direct, rows_ - 1);
        endInsertRows();
        ++added;
    }
    return added;
}

// The model owns the transaction and the query through paging_. When the first page already
// reaches the end of the cursor, paging ends at once and hasMoreRows() is false.
int GridModel::loadPaged(fb::Attachment& db, const QString& sql, const std::function<void(fb::Query&)>& bind,
                         int pageSize, ExtraFields extra)
{
    beginResetModel();
    fetchError_.clear();
    dropRows();
    try {
        auto paging = std::make_unique<Paging>();
        // A page size of zero or less becomes 1.
        paging->pageSize = qMax(1, pageSize);
        // Read-only read committed holds back no garbage collection however long the list stays
        // open; rows committed meanwhile may still turn up further down, which a list can live with.
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted();
        options.readOnly = true;
        paging->transaction = std::make_unique<fb::Transaction>(db, options);
        paging->transaction->start();
        paging->query = std::make_unique<fb::Query>(*paging->transaction, sql);
        if (bind)
            bind(*paging->query);
        paging->query->execute();
        // The map and the direct flags are kept in Paging, so later pages read with the same
        // mapping.
        fieldsToColumns(*paging->query, extra, paging->map);
        paging->direct.assign(paging->map.size(), 0);
        // readPage reads through paging_, so it must be set before the first page.
        paging_ = std::move(paging);
        int read = 0;
        // Inside the reset, the staged rows need no insertion signal; rows_ is set directly to the
        // number read.
        readPage(paging_->pageSize, read);
        rows_ = read;
    } catch (...) {
        // dropRows ends the paging, which destroys the query and the transaction.
        dropRows();
        endResetModel();
        throw;
    }
    endResetModel();
    return rows_;
}

// Like pushRow, but rowCount() does not change until insertStaged.
void GridModel::stageRow()
{
    for (Store& s : stores_)
        s.push();
}

// Reads up to `max` rows of the open cursor into the stores behind the last row, without inserting
// them (rowCount() stays); `read` counts the complete ones. The end of the cursor ends the paging. On
// an error the rows read stay staged, a half-read row is dropped, and the error passes on.
void GridModel::readPage(int max, int& read)
{
    Paging& p = *paging_;
    bool atEnd = false;
    try {
        while (read < max) {
            // Detaching the attachment (or rolling back all its work) ends the transaction; the
            // client library must then not be asked for the cursor's rows.
            if (!p.transaction->active())
                throw fb::Error(QStringLiteral("the transaction is not active"));
            if (!p.query->fetch()) {
                atEnd = true;
                break;
            }
            stageRow();
            // Staged rows sit right after the visible ones, at rows_ + read.
            readRow(*p.query, p.map, p.direct, rows_ + read);
            ++read;
        }
    } catch (...) {
        // Keeps the complete staged rows and drops one half-read by readRow, whose slots stageRow
        // had already pushed.
        for (Store& s : stores_)
            s.truncate(size_t(rows_ + read));
        throw;
    }
    // Destroying the cursor here is what makes hasMoreRows() and canFetchMore() false.
    if (atEnd)
        endPaging();
}

void GridModel::insertStaged(int count)
{
    // With no rows read, nothing is reported to views.
    if (count <= 0)
        return;
    // The rows are in the stores already; rowCount() follows only now.
    beginInsertRows({}, rows_, rows_ + count - 1);
    rows_ += count;
    endInsertRows();
}

// Catches every exception, so fetchMore never throws. Paging ends and fetchError_ is set before
// the rows are inserted, so views reacting to the insertion already see no more rows and the
// error. fetchFailed is emitted last, once the kept rows are visible.
void GridModel::readMore(int max)
{
    if (!paging_)
        return;
    int read = 0;
    bool failed = false;
    QString error;
    try {
        readPage(max, read);
    } catch (const fb::Error& e) {
        failed = true;
        error = e.message();
    } catch (const std::exception& e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        error = QStringLiteral("알 수 없는 오류");
    }
    if (failed) {
        endPaging();
        fetchError_ = error;
    }
    insertStaged(read);
    if (failed)
        emit fetchFailed(error);
}

void GridModel::fetchAll()
{
    // INT_MAX stands for no limit. Does nothing when no cursor is open.
    readMore(INT_MAX);
}

bool GridModel::hasMoreRows() const
{
    return paging_ != nullptr;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the top level has rows, so a valid parent never fetches.
    return !parent.isValid() && paging_ != nullptr;
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !paging_)
        return;
    readMore(paging_->pageSize);
}

// Reset destroys the query before the transaction, by the member order of Paging.
void GridModel::endPaging() noexcept
{
    if (!paging_)
        return;
    // Closing the cursor and ending the transaction ignore errors, also when the attachment ended
    // them under the model (detached, or all its work rolled back).
    paging_.reset();
}

// Follows sourceModel() through proxies and stops at the first GridModel. A model that is neither
// a GridModel nor a proxy gives nullptr.
GridModel* GridModel::underlying(QAbstractItemModel* model)
{
    while (model) {
        if (auto* grid = qobject_cast<GridModel*>(model))
            return grid;
        auto* proxy = qobject_cast<QAbstractProxyModel*>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

// Each type is formatted with the column's format string. Text is shown as held, and flags as "1"
// or "0".
QString GridModel::displayText(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_.size())
        return {};
    const Store& s = stores_[size_t(column)];
    const size_t r = size_t(row);
    if (s.nulls[r])
        return {};
    const QString& fmt = columns_[column].format;
    switch (s.type) {
    case GridType::Auto:
        return {};
    case GridType::Text:
        return s.strs[r];
    case GridType::Integer:
        return GridFormat::formatInteger(s.ints[r], fmt);
    case GridType::Money:
        return GridFormat::formatMoney(Money::fromRaw(s.ints[r]), fmt);
    case GridType::Double:
        return GridFormat::formatDouble(s.dbls[r], fmt);
    case GridType::Date:
        return GridFormat::formatDate(QDate::fromJulianDay(s.ints[r]), fmt);
    case GridType::DateTime:
        return GridFormat::formatDateTime(dateTimeFromKey(s.ints[r]), fmt);
    case GridType::Time:
        return GridFormat::formatTime(QTime::fromMSecsSinceStartOfDay(int(s.ints[r])), fmt);
    case GridType::Flag:
        return s.ints[r] ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

// No range check: rows and column must be valid. A NULL orders before any value. Integer-slot
// types compare by their stored keys, which order as the values do (money raw, day numbers,
// dateTimeKey, milliseconds). Doubles where neither is smaller, NaN included, compare equal.
int GridModel::compare(int rowA, int rowB, int column) const
{
    const Store& s = stores_[size_t(column)];
    const size_t a = size_t(rowA);
    const size_t b = size_t(rowB);
    const bool na = s.nulls[a];
    const bool nb = s.nulls[b];
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (slotOf(s.type)) {
    case Slot::Int:
        return s.ints[a] < s.ints[b] ? -1 : (s.ints[a] > s.ints[b] ? 1 : 0);
    case Slot::Double:
        return s.dbls[a] < s.dbls[b] ? -1 : (s.dbls[a] > s.dbls[b] ? 1 : 0);
    case Slot::Text:
        return s.strs[a].compare(s.strs[b], Qt::CaseInsensitive);
    case Slot::None:
        return 0;
    }
    return 0;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// Only index validity is checked, so the index must come from this model.
QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    const GridType type = stores_[size_t(col)].type;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, col);
    case Qt::EditRole:
    case SortRole:
        return value(row, col);
    case Qt::CheckStateRole:
        if (type != GridType::Flag)
            return {};
        // A NULL flag shows as unchecked.
        return isNull(row, col) || !value(row, col).toBool() ? Qt::Unchecked : Qt::Checked;
    case Qt::TextAlignmentRole: {
        // A temporary column carries the store's resolved type, not the declared one, so
        // effectiveAlignment follows the type the column ended up with.
        GridColumn c;
        c.alignment = columns_[col].alignment;
        c.type = type;
        return int(c.effectiveAlignment());
    }
    case FieldRole:
        return columns_[col].field;
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    // Qt::Checked becomes true and anything else false; other columns refuse the check state.
    if (role == Qt::CheckStateRole) {
        if (stores_[size_t(index.column())].type != GridType::Flag)
            return false;
        return setValue(index.row(), index.column(), value.toInt() == Qt::Checked);
    }
    if (role == Qt::EditRole)
        return setValue(index.row(), index.column(), value);
    return false;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columns_.size())
        return {};
    const GridColumn& c = columns_[section];
    switch (role) {
    case Qt::DisplayRole:
        return c.title;
    case GroupTitleRole:
        return c.groupTitle();
    case LeafTitleRole:
        return c.leafTitle();
    case FieldRole:
        return c.field;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No cell is ItemIsEditable. Only Flag columns marked editable can be toggled through the
    // check box.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (stores_[size_t(index.column())].type == GridType::Flag && columns_[index.column()].editable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Counts vector capacities, not sizes, and the bit-packed null flags as capacity / 8 bytes. Each
// non-empty string adds two bytes per UTF-16 unit of capacity plus a fixed 16.
qint64 GridModel::approximateBytes() const
{
    qint64 bytes = 0;
    for (const Store& s : stores_) {
        bytes += qint64(s.ints.capacity() * sizeof(qint64) + s.dbls.capacity() * sizeof(double) +
                        s.strs.capacity() * sizeof(QString) + s.nulls.capacity() / 8);
        for (const QString& t : s.strs) {
            if (!t.isEmpty())
                bytes += qint64(t.capacity()) * 2 + 16;
        }
    }
    return bytes;
}
