// varenadm stock-sums: the stock sums made anew from the sale and purchase lines, for a dealer who
// changed lines with the triggers off or doubts the figures.
#include "varenadm/AdmCommands.h"

#include "goods/StockTotals.h"

int RunAdmStockSums(const QStringList& args, AdmIo& io)
{
    int status = AdmExit::Ok;
    const std::optional<AdmDatabase> database = AdmDatabaseArgument(AdmCommandNamed("stock-sums"), args, io, status);
    if (!database)
        return status;
    if (const int failed = WithAdmDatabase(*database, io, [](fb::Attachment& db) { FillStockTotals(db); }))
        return failed;
    io.err << "varenadm: the stock sums were made anew\n";
    return AdmExit::Ok;
}
