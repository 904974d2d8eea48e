// varenadm stock: the stock of every goods item as of a day, for support staff comparing figures.
#include "varenadm/AdmCommands.h"

#include "app/Formats.h"
#include "goods/StockOfDay.h"


// Takes DATABASE and one day, reads every stock row for that day in one database session, and
// prints one line per row.
int RunAdmStock(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = AdmCommandNamed("stock");
    int status = AdmExit::Ok;
    QStringList rest;
    const std::optional<AdmDatabase> database =
        AdmDatabaseArguments(self, args, 1, QStringLiteral("expected DATABASE and YYYY-MM-DD"), rest, io, status);
    if (!database)
        return status;
    // StrToDate gives no value for text that is not a date, and that becomes a usage error naming
    // the text.
    const std::optional<QDate> day = StrToDate(rest.at(0));
    if (!day)
        return AdmUsageError(self, QStringLiteral("not a date as YYYY-MM-DD: ") + rest.at(0), io);

    QVector<TStockRow> rows;
    if (const int failed = WithAdmDatabase(*database, io, [&](fb::Attachment& db) { rows = TStockOfDay(db).Rows(*day); }))
        return failed;
    AdmOutput out(io.out);
    for (const TStockRow& r : rows) {
        // An absent JQTY or JASAN becomes an empty field, so every line keeps five fields and
        // columns stay aligned.
        out.line({QString::number(r.GDIDNO), r.GOODSNAME, r.GDSPEC, r.JQTY ? QString::number(*r.JQTY) : QString(),
                  r.JASAN ? r.JASAN->toString() : QString()});
    }
    return AdmExit::Ok;
}
