#pragma once
#include "app/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

class GridModel;
namespace fb {
class Attachment;
}

// The stock of one goods item at the end of a day: opening stock plus the purchase lines minus the
// sales lines whose header is dated before the next day's midnight, valued at today's purchase price.
struct TStockRow {
    qint32 GDIDNO = 0;
    QString GOODSNAME;
    QString GDSPEC;
    std::optional<Money> GDINPAY;     // NULL stays NULL, as do the figures computed from it
    std::optional<qint64> JQTY;       // stock quantity
    std::optional<Money> JASAN;       // stock value: GDINPAY × JQTY

    friend bool operator==(const TStockRow&, const TStockRow&) = default;
};

// The first moment that no longer counts for `day`: midnight starting the next day.
QDateTime StockBoundary(const QDate& day);

// Stock of every goods item (retired ones included) as of the end of a day, by goods number.
//
// Lines count only through their header (a line without one, or whose header has no date, counts
// nothing; a purchase header without lines adds nothing), and lines of goods that are not in the
// catalogue (number 0, deleted goods) belong to no row. The figures come from the sums per year,
// month and day that the triggers keep (goods/StockTotals): the years before the day's, the months
// of its year before its month and the days of its month up to it, inside one snapshot, so a day
// at the end of a long history reads a few ten thousand sums instead of every line.
class TStockOfDay {
public:
    explicit TStockOfDay(fb::Attachment& database) : db_(database) {}

    QVector<TStockRow> Rows(const QDate& day);
    // The same rows into `model` (fields GDIDNO, GOODSNAME, GDSPEC, GDINPAY, JQTY, JASAN; fields
    // without a column are left out). Returns the number of rows.
    int Load(const QDate& day, GridModel& model);

    // The straightforward statement with a correlated sum per goods item and table (:EINDATE and
    // :EOUTDATE both the boundary), kept to check the rows against and for the benchmark.
    static QString PlainSql();

private:
    fb::Attachment& db_;
};
