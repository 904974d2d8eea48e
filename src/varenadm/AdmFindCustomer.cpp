// varenadm find-customer: the customer search of the search window, for support staff.
#include "varenadm/AdmCommands.h"

#include "customers/CustomerSearch.h"

namespace {

// Maps the condition word to a search kind. Any other word, including a different letter case such
// as "Name", gives nothing.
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
    int status = AdmExit::Ok;
    QStringList rest;
    // Needs exactly three positionals: DATABASE, the condition and the search text.
    const std::optional<AdmDatabase> database = AdmDatabaseArguments(
        self, args, 2, QStringLiteral("expected DATABASE, a condition and TEXT"), rest, io, status);
    if (!database)
        return status;
    const std::optional<TFindBy> by = conditionNamed(rest.at(0));
    if (!by)
        return AdmUsageError(self, QStringLiteral("the condition is name, tel, office or car, not: ") + rest.at(0), io);

    QVector<TFoundCustomer> found;
    // The search text is passed on as given. The results are printed only after the database has
    // been detached.
    if (const int failed = WithAdmDatabase(*database, io, [&](fb::Attachment& db) { found = FindCustomers(db, *by, rest.at(1)); }))
        return failed;
    AdmOutput out(io.out);
    // Prints one line per customer, number then name. When nothing is found, nothing is printed
    // and the exit status is still Ok.
    for (const TFoundCustomer& c : found)
        out.line({QString::number(c.CustomerIdNo), c.CustName});
    return AdmExit::Ok;
}
