// varenadm import-goods: the goods import of the catalogue window, for support staff loading a
// shop's list without the program.
#include "varenadm/AdmCommands.h"

#include "goods/GoodsImport.h"
#include "goods/Workbook.h"

#include <QFileInfo>

namespace {

// The window's texts break lines as the system's message boxes do.
QString plain(QString message)
{
    return message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

int RunAdmImportGoods(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = AdmCommandNamed("import-goods");
    int status = AdmExit::Ok;
    QStringList rest;
    const std::optional<AdmDatabase> database =
        AdmDatabaseArguments(self, args, 1, QStringLiteral("expected DATABASE and FILE"), rest, io, status);
    if (!database)
        return status;
    if (rest.at(0).isEmpty())
        return AdmUsageError(self, QStringLiteral("the file name is empty"), io);
    const QString file = QFileInfo(rest.at(0)).absoluteFilePath();

    // The file first: a workbook that cannot be read never opens the database.
    const TWorkbookResult read = ReadWorkbook(file);
    if (!read.ok()) {
        io.err << "varenadm: " << file << ": " << plain(read.message) << '\n';
        return AdmExit::Failed;
    }
    TGoodsImportResult result;
    if (const int failed = WithAdmDatabase(*database, io, [&](fb::Attachment& db) { result = TGoodsImport(db).ImportSheet(read.sheet); }))
        return failed;
    using Status = TGoodsImportResult::Status;
    if (result.status == Status::Invalid) {
        io.err << "varenadm: " << file << ": " << plain(result.message) << '\n';
        return AdmExit::Failed;
    }
    // The goods added, also when the database stopped the import (the rows before the refused one stay).
    AdmOutput(io.out).line({QString::number(result.added)});
    if (result.status == Status::NothingToAdd)
        io.err << "varenadm: " << file << ": " << plain(result.message) << '\n';
    if (result.status == Status::DatabaseError) {
        io.err << "varenadm: " << plain(result.message) << '\n';
        return AdmExit::Failed;
    }
    return AdmExit::Ok;
}
