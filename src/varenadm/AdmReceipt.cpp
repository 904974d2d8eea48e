// varenadm receipt: a copy of a stored entry's receipt as a PDF file, for a shop that asks for one.
#include "varenadm/AdmCommands.h"

#include "sales/ReceiptPaint.h"
#include "sales/ReceiptStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

// Takes DATABASE, SALECODE and FILE.pdf and reads the stored receipt inside one database session.
// It then lays the receipt out and writes the PDF after that session has ended. On success the
// absolute path of the written file is the only output line.
int RunAdmReceipt(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = AdmCommandNamed("receipt");
    int status = AdmExit::Ok;
    QStringList rest;
    // The 2 asks for two arguments after the database, which are left in rest as the code and the
    // file name. When no database comes back, status already holds the exit code to return.
    const std::optional<AdmDatabase> database = AdmDatabaseArguments(
        self, args, 2, QStringLiteral("expected DATABASE, SALECODE and FILE.pdf"), rest, io, status);
    if (!database)
        return status;
    const auto usage = [&](const QString& message, AdmIo& to) { return AdmUsageError(self, message, to); };
    const QString code = rest.at(0);
    if (code.isEmpty())
        return usage(QStringLiteral("the sales code is empty"), io);
    if (rest.at(1).isEmpty())
        return usage(QStringLiteral("the file name is empty"), io);
    // The path is made absolute before writing, so the printed path and any error message name the
    // full location whatever the working directory is.
    const QString file = QFileInfo(rest.at(1)).absoluteFilePath();
    // Fonts come from the GUI library; without its application object they cannot be drawn.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        io.err << "varenadm: a receipt is drawn with fonts, which need the GUI application (QT_QPA_PLATFORM=offscreen)\n";
        return AdmExit::Failed;
    }

    std::optional<TStoredReceipt> receipt;
    // A nonzero result from WithAdmDatabase is returned unchanged as the exit status. The lambda
    // only stores the receipt, so drawing never happens inside the session.
    if (const int failed = WithAdmDatabase(*database, io, [&](fb::Attachment& db) { receipt = ReadStoredReceipt(db, code); }))
        return failed;
    if (!receipt) {
        io.err << "varenadm: no sale, payment or deposit has the code " << code << '\n';
        return AdmExit::Failed;
    }
    const QImage logo = LoadReceiptLogo();
    // The layout is told whether a logo was loaded, so a missing logo gives a receipt without one
    // rather than a failure.
    const TReceiptLayout layout = ReceiptLayout(receipt->info, receipt->shop, receipt->lines, !logo.isNull());
    QString error;
    if (!WriteReceiptPdf(layout, logo, file, &error)) {
        io.err << "varenadm: cannot write " << file << ": " << error << '\n';
        return AdmExit::Failed;
    }
    AdmOutput(io.out).line({file});
    return AdmExit::Ok;
}
