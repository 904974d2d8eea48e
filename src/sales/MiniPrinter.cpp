/*
 * Turns a stored entry into a receipt and sends it either to the printer chosen in the settings
 * or, when no printer is installed, to a PDF file. Both DoMiniPrnter overloads lead into Print.
 * Print loads the logo, builds the layout from the entry, the user info and any goods lines, and
 * asks ChosenPrinter where the receipt goes. PrintOn then paints one page through QPainter, and
 * KeepAsFile writes the PDF instead. Failures reach the user as a warning dialog and come back as
 * false. The once-per-run file notice is file-level state shared by every TMiniPrnter.
 */
#include "sales/MiniPrinter.h"

#include "app/AppPaths.h"
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/SharedRecords.h"
#include "sales/ReceiptPaint.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <exception>

namespace {

const QString kTitle = QStringLiteral("영수증 인쇄");
const QString kStored = QStringLiteral("거래 내용은 저장되었습니다.");

// A function-level static, created on first use; while it holds no function, Printers falls back
// to the system's list.
std::function<QStringList()>& printerSource()
{
    static std::function<QStringList()> source;
    return source;
}

// Shared by all TMiniPrnter objects for the whole run; only KeepAsFile sets it and only
// ForgetFileNotice clears it.
bool g_fileNoticeShown = false;

// Builds the warning from a heading line, a printer line only when a name is known, the reason,
// and the reminder that the entry is stored. It always returns false, so callers can return it
// directly.
bool refused(const QString& printer, const QString& why)
{
    QString text = QStringLiteral("영수증을 인쇄하지 못했습니다.\n");
    if (!printer.isEmpty())
        text += QStringLiteral("프린터: %1\n").arg(printer);
    dialogs().warning(kTitle, text + why + u'\n' + kStored);
    return false;
}

// A file name made of the sales code; anything else in it is replaced.
QString fileNameOf(const TPrnInfo& info)
{
    // For example, the code "A/1 2" gives "A_1_2.pdf". Only an empty code, not an odd one, falls
    // back to the timestamp name.
    QString base = info.FSCODE;
    base.replace(QRegularExpression(QStringLiteral("[^0-9A-Za-z_-]")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("영수증-") + info.FDateTime.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return base + QStringLiteral(".pdf");
}

} // namespace

// Goods lines are turned into receipt lines here; the other overload passes nullopt, which the
// layout can tell apart from an empty list.
bool TMiniPrnter::DoMiniPrnter(const TPrnInfo& APrnInfo, const QVector<TSaleLine>& ADataSet)
{
    return Print(APrnInfo, ReceiptLines(ADataSet));
}

bool TMiniPrnter::DoMiniPrnter(const TPrnInfo& APrnInfo)
{
    return Print(APrnInfo, std::nullopt);
}

QStringList TMiniPrnter::Printers()
{
    // An empty std::function counts as no hook.
    return printerSource() ? printerSource()() : QPrinterInfo::availablePrinterNames();
}

void TMiniPrnter::SetPrinterSource(std::function<QStringList()> source)
{
    printerSource() = std::move(source);
}

TReceiptPrinterChoice TMiniPrnter::ChosenPrinter()
{
    // The stored position and name are matched against the current list; the kind of the result
    // tells Print which path to take.
    return ChooseReceiptPrinter(Printers(), VarenConf::printerIndex(), VarenConf::printerName());
}

QString TMiniPrnter::ReceiptFolder()
{
    return AppPaths::programFile(QStringLiteral("receipts"));
}

void TMiniPrnter::ForgetFileNotice()
{
    g_fileNoticeShown = false;
}

bool TMiniPrnter::Print(const TPrnInfo& info, const std::optional<QVector<TReceiptLine>>& lines)
{
    try {
        const TPrnInfo copy = info;
        const QImage logo = LoadReceiptLogo();
        // The layout is told whether a logo loaded, so it can plan with or without one.
        const TReceiptLayout layout = ReceiptLayout(copy, UserInfo(), lines, !logo.isNull());
        const TReceiptPrinterChoice choice = ChosenPrinter();
        // NoPrinter means nothing is installed, so a PDF is kept. NoPosition means printers exist
        // but the stored one is not among them: the user is warned and nothing is printed or
        // saved.
        switch (choice.kind) {
        case TReceiptPrinterChoice::Kind::NoPrinter:
            return KeepAsFile(copy, layout, logo);
        case TReceiptPrinterChoice::Kind::NoPosition:
            dialogs().warning(kTitle, QStringLiteral("영수증 프린터를 찾을 수 없습니다.\n"
                                                     "장비 설정에서 영수증 프린터를 다시 선택하세요.\n%1")
                                          .arg(kStored));
            return false;
        case TReceiptPrinterChoice::Kind::Printer:
            break;
        }
        return PrintOn(choice.name, layout, logo);
    } catch (const std::exception& e) {
        return refused(QString(), QString::fromUtf8(e.what()));
    }
}

void TMiniPrnter::SetPrintOrigin(QPrinter& printer)
{
    printer.setFullPage(true);
}

bool TMiniPrnter::PrintOn(const QString& printerName, const TReceiptLayout& layout, const QImage& logo)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    // Qt keeps its previous printer when the name is not one it can print on.
    if (printer.printerName() != printerName || !printer.isValid())
        return refused(printerName, QStringLiteral("이 프린터를 사용할 수 없습니다."));
    printer.setDocName(QStringLiteral("영수증"));
    SetPrintOrigin(printer);
    QPainter painter;
    // begin fails before anything is painted, so there is no open job to close.
    if (!painter.begin(&printer))
        return refused(printerName, QStringLiteral("프린터가 인쇄 작업을 받지 않습니다."));
    QString failure;
    // A drawing exception is only recorded here, so that painter.end() still runs and closes the
    // started job before the warning.
    try {
        SetReceiptUnits(painter, printer);
        DrawReceipt(painter, layout, logo, ReceiptFontFamily());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Always ends the document, which sends the page.
    const bool ended = painter.end();
    if (!failure.isEmpty())
        return refused(printerName, failure);
    // Even when end succeeds, a printer left in the Error state counts as a refused job.
    if (!ended || printer.printerState() == QPrinter::Error)
        return refused(printerName, QStringLiteral("프린터가 인쇄 작업을 받지 않습니다."));
    return true;
}

bool TMiniPrnter::KeepAsFile(const TPrnInfo& info, const TReceiptLayout& layout, const QImage& logo)
{
    // When writing fails, the warning names the full file path and the writer's error. When it
    // succeeds, only the first notice in a run appears, and it names the folder rather than the
    // file.
    const QString folder = ReceiptFolder();
    const QString path = QDir(folder).filePath(fileNameOf(info));
    QString error;
    if (!WriteReceiptPdf(layout, logo, path, &error)) {
        dialogs().warning(kTitle, QStringLiteral("설치된 프린터가 없어 영수증을 PDF 파일로 저장하려 했으나 저장하지 못했습니다.\n%1\n%2\n%3")
                                      .arg(QDir::toNativeSeparators(path), error, kStored));
        return false;
    }
    if (!g_fileNoticeShown) {
        g_fileNoticeShown = true;
        dialogs().information(kTitle, QStringLiteral("설치된 프린터가 없어 영수증을 PDF 파일로 저장합니다.\n저장 위치: %1")
                                          .arg(QDir::toNativeSeparators(folder)));
    }
    return true;
}
