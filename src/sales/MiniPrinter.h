#pragma once
#include "sales/Receipt.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QPrinter;

// The receipt printer: prints the receipt of a stored entry as one page on the system printer chosen
// in the device settings (the shop's receipt printer is an ordinary printer), in bold fixed-pitch
// Korean, with the logo of the program folder. The entry is already stored when it is called, so it
// never throws: a failure is shown (through the dialog service) and the caller goes on with its own
// remaining steps. With no printer installed at all the receipt is kept as a PDF file in the program
// folder's "receipts" folder, and the user is told where the first time in a run.
class TMiniPrnter {
public:
    // A sale with its goods lines, in table order.
    bool DoMiniPrnter(const TPrnInfo& APrnInfo, const QVector<TSaleLine>& ADataSet);
    // A receipt without goods lines: quick sale, payment, deposit.
    bool DoMiniPrnter(const TPrnInfo& APrnInfo);
    // Both return whether the receipt was printed (or kept as a file).

    // The installed printers, in the system's order (the device settings list the same).
    static QStringList Printers();
    // Tests feed a list of their own; nullptr: the system's printers.
    static void SetPrinterSource(std::function<QStringList()> source);
    // The printer the next receipt goes to, by the stored position and name.
    static TReceiptPrinterChoice ChosenPrinter();
    // Where receipts are kept as files: "receipts" in the program folder.
    static QString ReceiptFolder();
    // The notice about receipts kept as files is shown once per run; this starts a new run (tests).
    static void ForgetFileNotice();

private:
    bool Print(const TPrnInfo& info, const std::optional<QVector<TReceiptLine>>& lines);
    bool PrintOn(const QString& printerName, const TReceiptLayout& layout, const QImage& logo);
    bool KeepAsFile(const TPrnInfo& info, const TReceiptLayout& layout, const QImage& logo);
    // Coordinates count from the paper's edge, not from the printable area.
    static void SetPrintOrigin(QPrinter& printer);
};
