// varenadm stock: the stock of every goods item as of a day, for support staff comparing figures.
#include "varenadm/AdmCommands.h"

#include "app/Formats.h"
#include "db/fb/Error.h"
#include "goods/StockOfDay.h"

#include <exception>

int RunAdmStock(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = AdmCommandNamed("stock");
    const auto usage = [&](const QString& message, AdmIo& to) { return AdmUsageError(self, message, to); };
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {}, {}, parsed, error))
        return usage(error, io);
    if (parsed.help)
        return AdmCommandHelp(self, io);
    if (parsed.positional.size() != 2)
        return usage(QStringLiteral("expected DATABASE and YYYY-MM-DD"), io);
    const std::optional<AdmDatabase> database = ParseAdmDatabase(parsed.positional.at(0), error);
    if (!database)
        return usage(error, io);
    const std::optional<QDate> day = StrToDate(parsed.positional.at(1));
    if (!day)
        return usage(QStringLiteral("not a date as YYYY-MM-DD: ") + parsed.positional.at(1), io);

    fb::Attachment db;
    if (!AttachAdmDatabase(*database, db, io))
        return AdmExit::Failed;
    QVector<TStockRow> rows;
    try {
        rows = TStockOfDay(db).Rows(*day);
        db.detach();
    } catch (const fb::Error& e) {
        io.err << "varenadm: " << e.message() << '\n';
        return AdmExit::Failed;
    } catch (const std::exception& e) {
        io.err << "varenadm: " << e.what() << '\n';
        return AdmExit::Failed;
    }
    AdmOutput out(io.out);
    for (const TStockRow& r : rows) {
        out.line({QString::number(r.GDIDNO), r.GOODSNAME, r.GDSPEC, r.JQTY ? QString::number(*r.JQTY) : QString(),
                  r.JASAN ? r.JASAN->toString() : QString()});
    }
    return AdmExit::Ok;
}
