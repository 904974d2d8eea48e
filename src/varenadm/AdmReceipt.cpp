// varenadm receipt: a copy of a stored entry's receipt as a PDF file, for a shop that asks for one.
#include "varenadm/AdmCommands.h"

#include "db/fb/Error.h"
#include "sales/ReceiptPaint.h"
#include "sales/ReceiptStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <exception>

int RunAdmReceipt(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = AdmCommandNamed("receipt");
    const auto usage = [&](const QString& message, AdmIo& to) { return AdmUsageError(self, message, to); };
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {}, {}, parsed, error))
        return usage(error, io);
    if (parsed.help)
        return AdmCommandHelp(self, io);
    if (parsed.positional.size() != 3)
        return usage(QStringLiteral("expected DATABASE, SALECODE and FILE.pdf"), io);
    const std::optional<AdmDatabase> database = ParseAdmDatabase(parsed.positional.at(0), error);
    if (!database)
        return usage(error, io);
    const QString code = parsed.positional.at(1);
    if (code.isEmpty())
        return usage(QStringLiteral("the sales code is empty"), io);
    if (parsed.positional.at(2).isEmpty())
        return usage(QStringLiteral("the file name is empty"), io);
    const QString file = QFileInfo(parsed.positional.at(2)).absoluteFilePath();
    // Fonts come from the GUI library; without its application object they cannot be drawn.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        io.err << "varenadm: a receipt is drawn with fonts, which need the GUI application (QT_QPA_PLATFORM=offscreen)\n";
        return AdmExit::Failed;
    }

    fb::Attachment db;
    if (!AttachAdmDatabase(*database, db, io))
        return AdmExit::Failed;
    std::optional<TStoredReceipt> receipt;
    try {
        receipt = ReadStoredReceipt(db, code);
        db.detach();
    } catch (const fb::Error& e) {
        io.err << "varenadm: " << e.message() << '\n';
        return AdmExit::Failed;
    }
    if (!receipt) {
        io.err << "varenadm: no sale, payment or deposit has the code " << code << '\n';
        return AdmExit::Failed;
    }
    const QImage logo = LoadReceiptLogo();
    const TReceiptLayout layout = ReceiptLayout(receipt->info, receipt->shop, receipt->lines, !logo.isNull());
    if (!WriteReceiptPdf(layout, logo, file, &error)) {
        io.err << "varenadm: cannot write " << file << ": " << error << '\n';
        return AdmExit::Failed;
    }
    AdmOutput(io.out).line({file});
    return AdmExit::Ok;
}
