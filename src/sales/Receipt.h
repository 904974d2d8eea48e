#pragma once
#include "app/Money.h"
#include "app/SharedRecords.h"
#include "sales/SalesRules.h"

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The customer receipt: what is printed for a stored sale, quick sale, payment or prepaid deposit,
// laid out at fixed places in tenths of a millimetre. This part has no fonts and no devices, so that
// the layout is checked from tables; ReceiptPaint draws it, TMiniPrnter sends it to a printer.

// What the entry windows hand to the receipt printer, after the entry is stored.
struct TPrnInfo {
    bool FCust = false;      // print the customer block
    QString FCustCardNo;     // may be empty
    QString FCustName;       // empty for a walk-in buyer
    Money FMisu;             // unpaid balance after the entry
    Money FBonusPoint;       // point balance after the entry
    Money FSaleSumPay;       // sale total; 0 for payments and deposits
    Money FCashPay;
    Money FCardPay;
    Money FEtcPay;
    Money FUsePoint;
    QString FDamdang;        // operator
    QDateTime FDateTime;     // entry date with the time of printing
    QString FSCODE;          // sales code of the history row
};

// One goods line as printed. The amount is carried, not recomputed, so that a reprint shows the
// stored whole-won amount of the line.
struct TReceiptLine {
    QString GoodsName;
    Money Danga;
    qint32 Qty = 0;
    Money SUMPAY;
};
// The lines of the sales entry, in table order.
QVector<TReceiptLine> ReceiptLines(const QVector<TSaleLine>& lines);

// One text at its place. x and top count from the paper's left and top edges; top is the top of the
// text's line. height is the font's em: a half-width character is height / 2 wide, a Korean one height.
struct TReceiptText {
    int x = 0;
    int top = 0;
    int height = 0;
    QString text;
    bool operator==(const TReceiptText&) const = default;
};

struct TReceiptLayout {
    QVector<TReceiptText> texts;   // in drawing order
    std::optional<QRect> logo;     // where the logo is stretched to, when there is one
    TReceiptText endMark;          // the last mark, so the driver feeds the paper past the text
    // The paper length the receipt needs, 0.1 mm.
    int length() const { return endMark.top + endMark.height; }
};

// Fixed places of the receipt, 0.1 mm.
namespace ReceiptGeometry {
inline constexpr int kLeft = 30;          // texts and logo
inline constexpr int kAmountLeft = 370;   // price, quantity and amount of a goods line
inline constexpr int kLogoWidth = 800;    // 80 mm
inline constexpr int kLogoHeight = 150;   // 15 mm
// A goods name keeps at most this many characters, and then at most this many columns, so that a
// name never runs into the price that starts at kAmountLeft.
inline constexpr int kNameChars = 20;
inline constexpr int kNameColumns = 22;
}

// Columns a text takes in a fixed-pitch Korean font: 2 for wide characters (Hangul, CJK, full-width
// forms), 1 for the others.
int ReceiptDisplayColumns(const QString& text);
// A goods name as printed: its first kNameChars characters, cut further to kNameColumns columns.
QString ReceiptGoodsName(const QString& name);

// The receipt of `info` for the shop `shop`: with goods lines (and the total) when `lines` is given,
// without them otherwise (quick sale, payment, deposit); with the logo rectangle when `logo`.
TReceiptLayout ReceiptLayout(const TPrnInfo& info, const TUserInfo& shop, const std::optional<QVector<TReceiptLine>>& lines,
                             bool logo);

// Which printer takes the receipt, from the printers installed now, the stored position and the stored
// name. The name wins while that printer exists, since positions move when printers are added.
struct TReceiptPrinterChoice {
    enum class Kind {
        Printer,     // print on `name`
        NoPrinter,   // nothing is installed
        NoPosition,  // printers exist, but none at the stored position and none by the stored name
    };
    Kind kind = Kind::NoPrinter;
    QString name;
    bool operator==(const TReceiptPrinterChoice&) const = default;
};
TReceiptPrinterChoice ChooseReceiptPrinter(const QStringList& printers, int position, const QString& name);
