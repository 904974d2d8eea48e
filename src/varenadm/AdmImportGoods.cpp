// varenadm import-goods: the goods import of the catalogue window, for support staff loading a
// shop's list without the program.
#include "varenadm/AdmCommands.h"

#include "goods/GoodsImport.h"
#include "goods/Workbook.h"

#include <QFileInfo>

#include <exception>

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
    const auto usage = [&](const QString& message, AdmIo& to) { return AdmUsageError(self, message, to); };
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {}, {}, parsed, error))
        return usage(error, io);
    if (parsed.help)
        return AdmCommandHelp(self, io);
    if (parsed.positional.size() != 2)
        return usage(QStringLiteral("expected DATABASE and FILE"), io);
    const std::optional<AdmDatabase> database = ParseAdmDatabase(parsed.positional.at(0), error);
    if (!database)
        return usage(error, io);
    if (parsed.positional.at(1).isEmpty())
        return usage(QStringLiteral("the file name is empty"), io);
    const QString file = QFileInfo(parsed.positional.at(1)).absoluteFilePath();

    // The file first: a workbook that cannot be read never opens the database.
    const TWorkbookResult read = ReadWorkbook(file);
    if (!read.ok()) {
        io.err << "varenadm: " << file << ": " << plain(read.message) << '\n';
        return AdmExit::Failed;
    }
    fb::Attachment db;
    if (!AttachAdmDatabase(*database, db, io))
        return AdmExit::Failed;
    TGoodsImportResult result;
    try {
        result = TGoodsImport(db).ImportSheet(read.sheet);
        db.detach();
    } catch (const fb::Error& e) {
        io.err << "varenadm: " << e.message() << '\n';
        return AdmExit::Failed;
    } catch (const std::exception& e) {
        io.err << "varenadm: " << e.what() << '\n';
        return AdmExit::Failed;
    }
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
