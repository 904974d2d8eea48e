// varenadm stock: the stock of every goods item as of a day, for support staff comparing figures.
#include "varenadm/AdmCommands.h"

#include "app/Formats.h"
#include "db/fb/Error.h"
#include "goods/StockOfDay.h"

#include <exception>
#include <stdexcept>

namespace {

const AdmCommand& stockCommand()
{
    for (const AdmCommand& c : AdmCommandTable()) {
        if (QLatin1String(c.name) == QLatin1String("stock"))
            return c;
    }
    throw std::logic_error("the stock command is not in the table");
}

int usage(const QString& message, AdmIo& io)
{
    const AdmCommand& self = stockCommand();
    io.err << "varenadm " << self.name << ": " << message << '\n'
           << "Usage: varenadm " << self.name << ' ' << self.arguments << '\n';
    return AdmExit::Usage;
}

} // namespace

int RunAdmStock(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = stockCommand();
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {}, {}, parsed, error))
        return usage(error, io);
    if (parsed.help) {
        io.out << "Usage: varenadm " << self.name << ' ' << self.arguments << '\n' << self.summary << '\n';
        return AdmExit::Ok;
    }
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
