// varenadm find-customer: the customer search of the search window, for support staff.
#include "varenadm/AdmCommands.h"

#include "customers/CustomerSearch.h"
#include "db/fb/Error.h"

#include <exception>

namespace {

std::optional<TFindBy> conditionNamed(const QString& name)
{
    if (name == QLatin1String("name"))
        return TFindBy::Name;
    if (name == QLatin1String("tel"))
        return TFindBy::Tel;
    if (name == QLatin1String("office"))
        return TFindBy::Office;
    if (name == QLatin1String("car"))
        return TFindBy::Car;
    return std::nullopt;
}

} // namespace

int RunAdmFindCustomer(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = AdmCommandNamed("find-customer");
    const auto usage = [&](const QString& message, AdmIo& to) { return AdmUsageError(self, message, to); };
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {}, {}, parsed, error))
        return usage(error, io);
    if (parsed.help)
        return AdmCommandHelp(self, io);
    if (parsed.positional.size() != 3)
        return usage(QStringLiteral("expected DATABASE, a condition and TEXT"), io);
    const std::optional<AdmDatabase> database = ParseAdmDatabase(parsed.positional.at(0), error);
    if (!database)
        return usage(error, io);
    const std::optional<TFindBy> by = conditionNamed(parsed.positional.at(1));
    if (!by)
        return usage(QStringLiteral("the condition is name, tel, office or car, not: ") + parsed.positional.at(1), io);

    fb::Attachment db;
    if (!AttachAdmDatabase(*database, db, io))
        return AdmExit::Failed;
    QVector<TFoundCustomer> found;
    try {
        found = FindCustomers(db, *by, parsed.positional.at(2));
        db.detach();
    } catch (const fb::Error& e) {
        io.err << "varenadm: " << e.message() << '\n';
        return AdmExit::Failed;
    } catch (const std::exception& e) {
        io.err << "varenadm: " << e.what() << '\n';
        return AdmExit::Failed;
    }
    AdmOutput out(io.out);
    for (const TFoundCustomer& c : found)
        out.line({QString::number(c.CustomerIdNo), c.CustName});
    return AdmExit::Ok;
}
