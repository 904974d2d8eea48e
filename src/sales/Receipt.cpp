/*
 * Turns one sale, payment or deposit into a receipt layout: texts with fixed places and heights in
 * 0.1 mm, an optional logo rectangle and an end mark. ReceiptLayout moves a running y down the
 * paper through the heading, the optional goods lines and total, the non-zero payment parts, the
 * customer block, the date and code lines and the logo. Each block's place therefore depends on
 * every block above it. Goods names are cut by ReceiptGoodsName, which counts wide characters as
 * two columns through isWide, the same rule ReceiptDisplayColumns reports. ChooseReceiptPrinter is
 * a separate decision over the installed printer list.
 */
#include "sales/Receipt.h"

#include "app/Helpers.h"

namespace {

using namespace ReceiptGeometry;

// Heights of the texts (font em), 0.1 mm.
constexpr int kHeadHeight = 50;
constexpr int kTextHeight = 30;
// Every separator and the end mark use this height; through the end mark it also adds to
// TReceiptLayout::length.
constexpr int kSepHeight = 12;
constexpr int kTotalHeight = 40;
// The logo goes one text line below the code line, which it would otherwise cover.
constexpr int kLogoGap = 40;

QString separator()
{
    // 64 dashes joined by single blanks give a line of 127 characters; drawLine draws each dash at
    // the place the whole line would give it.
    return QStringList(64, QStringLiteral("-")).join(u' ');
}

// The blanks inside place each title on the fixed-pitch grid; drawLine puts each word at the
// advance of everything before it, so changing a blank count moves the titles after it.
const QString kColumnTitles = QStringLiteral("상품명                       단가 수량        금액 ");

// A money amount in whole won with thousands separators, right-aligned to `width` (never cut).
QString amount(Money value, int width)
{
    // rightJustified does not truncate by default, so a value wider than `width` pushes the column
    // right instead of losing digits; e.g. 1234567 as "1,234,567" (9 characters) at width 10 gets
    // one leading blank.
    return value.toGroupedText().rightJustified(width, u' ');
}

// Two columns for code points in the listed ranges; everything else, including Latin letters,
// digits and unlisted scripts, counts one.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F)      // Hangul leading jamo
           || (c >= 0x2E80 && c <= 0x303E)   // CJK radicals, symbols and punctuation
           || (c >= 0x3041 && c <= 0x33FF)   // kana, compatibility jamo, enclosed and CJK compatibility
           || (c >= 0x3400 && c <= 0x4DBF)   // CJK extension A
           || (c >= 0x4E00 && c <= 0x9FFF)   // CJK ideographs
           || (c >= 0xA960 && c <= 0xA97F)   // Hangul jamo extended A
           || (c >= 0xAC00 && c <= 0xD7A3)   // Hangul syllables
           || (c >= 0xF900 && c <= 0xFAFF)   // CJK compatibility ideographs
           || (c >= 0xFE30 && c <= 0xFE4F)   // CJK compatibility forms
           || (c >= 0xFF00 && c <= 0xFF60)   // full-width forms
           || (c >= 0xFFE0 && c <= 0xFFE6)   // full-width signs
           || (c >= 0x20000 && c <= 0x3FFFD);   // CJK extensions B and later
}

} // namespace

// Keeps the table order, one output line per input line; the amount is taken from SUMPAY() here,
// once, and an empty input gives an empty result.
QVector<TReceiptLine> ReceiptLines(const QVector<TSaleLine>& lines)
{
    QVector<TReceiptLine> out;
    out.reserve(lines.size());
    for (const TSaleLine& l : lines)
        out.append({l.GoodsName, l.Danga, l.Qty, l.SUMPAY()});
    return out;
}

// Counts code points (toUcs4), so a character outside the BMP counts once, not as two UTF-16
// units; e.g. "가A" gives 2 + 1 = 3.
int ReceiptDisplayColumns(const QString& text)
{
    int columns = 0;
    for (const char32_t c : text.toUcs4())
        columns += isWide(c) ? 2 : 1;
    return columns;
}

// Cuts in two steps, first by characters, then by columns; e.g. 12 Hangul syllables keep 11 (22
// columns, a 12th would make 24), 25 Latin letters keep 20 (the character limit).
QString ReceiptGoodsName(const QString& name)
{
    QList<uint> chars = name.toUcs4();
    if (chars.size() > kNameChars)
        chars.resize(kNameChars);
    int columns = 0;
    qsizetype kept = 0;
    for (; kept < chars.size(); ++kept) {
        const int w = isWide(char32_t(chars[kept])) ? 2 : 1;
        // Stops at the first character that would pass the limit, so a wide character never ends
        // up half inside it.
        if (columns + w > kNameColumns)
            break;
        columns += w;
    }
    chars.resize(kept);
    // The kept code points are read back as UTF-32; an empty or fully cut name gives an empty
    // string.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

// Each text is appended in call order, which is the drawing order; y only grows, so texts never
// overlap as long as the steps below stay larger than the heights used.
TReceiptLayout ReceiptLayout(const TPrnInfo& info, const TUserInfo& shop, const std::optional<QVector<TReceiptLine>>& lines,
                             bool logo)
{
    TReceiptLayout out;
    const auto text = [&out](int x, int top, int height, const QString& s) { out.texts.append({x, top, height, s}); };
    const QString sep = separator();

    // The heading: the shop.
    int y = 40;
    text(kLeft, y, kHeadHeight, shop.FSangho);
    text(kLeft, y + 50, kTextHeight, QStringLiteral("사업자번호: ") + shop.FSaNo + QStringLiteral("  대표자:") + shop.FceoName);
    text(kLeft, y + 90, kTextHeight, QStringLiteral("사업장주소: ") + shop.FJuso1 + u' ' + shop.FJuso2);
    text(kLeft, y + 130, kTextHeight, QStringLiteral("전화 번호 : ☎ ") + shop.FTel);
    text(kLeft, y + 200, kTextHeight, shop.FNotice);
    text(kLeft, y + 260, kSepHeight, sep);
    // The heading sits at 40, 90, 130, 170 and 240 with its separator at 300, so the next block
    // starts at 315.
    y += 275;

    if (lines) {
        text(kLeft, y, kTextHeight, kColumnTitles);
        text(kLeft, y + 35, kSepHeight, sep);
        y += 50;
        for (const TReceiptLine& l : *lines) {
            text(kLeft, y, kTextHeight, ReceiptGoodsName(l.GoodsName));
            // The amount column is a blank, the price in 10, two blanks, the quantity in 3, two
            // blanks and the amount in 10: 28 columns when no value overflows its width.
            text(kAmountLeft, y, kTextHeight,
                 u' ' + amount(l.Danga, 10) + QStringLiteral("  ") + QString::number(l.Qty).rightJustified(3, u' ') +
                     QStringLiteral("  ") + amount(l.SUMPAY, 10));
            // Each goods line is 4 mm below the last; the column titles take 50 before the first.
            y += 40;
        }
        text(kLeft, y, kSepHeight, sep);
        y += 25;
        text(kLeft, y, kTotalHeight, QStringLiteral("합계 금액 : ") + amount(info.FSaleSumPay, 26));
        y += 40;
    }

    y += 20;
    const std::pair<QString, Money> parts[] = {
        {QStringLiteral("현금 지불    : "), info.FCashPay},
        {QStringLiteral("신용카드 지불: "), info.FCardPay},
        {QStringLiteral("기타 지불    : "), info.FEtcPay},
        {QStringLiteral("적립금 사용  : "), info.FUsePoint},
    };
    for (const auto& [label, value] : parts) {
        // Only positive parts print, and y advances only for them; e.g. cash 10000 and card 0 give
        // one line and move y by 40.
        if (value > Money()) {
            text(kLeft, y, kTextHeight, label + amount(value, 35));
            y += 40;
        }
    }

    // The unpaid balance line shows only when positive, so a customer block is two or three lines.
    if (info.FCust) {
        y += 20;
        text(kLeft, y, kSepHeight, sep);
        y += 20;
        text(kLeft, y, kTextHeight, QStringLiteral("고객 성명 : ") + info.FCustName);
        y += 40;
        text(kLeft, y, kTextHeight, QStringLiteral("적립 금액 : ") + amount(info.FBonusPoint, 10));
        if (info.FMisu > Money()) {
            y += 40;
            text(kLeft, y, kTextHeight, QStringLiteral("미수 금액 : ") + amount(info.FMisu, 10));
        }
    }

    y += 40;
    text(kLeft, y, kSepHeight, sep);
    y += 40;
    // The month after the year, the minutes after the hour.
    text(kLeft, y, kTextHeight,
         QStringLiteral("판매일 : ") + info.FDateTime.toString(QStringLiteral("yyyy.MM.dd hh:mm")) + QStringLiteral(" (") +
             WeekdayName(info.FDateTime.date()) + QStringLiteral(") 담당자:") + info.FDamdang);
    y += 40;
    QString code = QStringLiteral("거래No.: ") + info.FSCODE;
    // The card number is appended only when there is one, keeping the code line short for walk-in
    // buyers.
    if (!info.FCustCardNo.isEmpty())
        code += QStringLiteral(" 카드No. : ") + info.FCustCardNo;
    text(kLeft, y, kTextHeight, code);

    if (logo) {
        // The logo's top is kLogoGap below the code line's top, and y then skips the logo's full
        // height.
        y += kLogoGap;
        out.logo = QRect(kLeft, y, kLogoWidth, kLogoHeight);
        y += kLogoHeight;
    }
    // With no goods, payments, customer or logo, y goes 315, 335, 375 (separator), 415 (date), 455
    // (code), and the end mark lands at 555, so length() is 555 + 12 = 567.
    y += 100;
    out.endMark = {-10, y, kSepHeight, QStringLiteral("#")};
    return out;
}

// Checks in order: an empty list gives NoPrinter even with a stored name; an exact, case-sensitive
// name match wins next; then the position if in range; otherwise NoPosition. E.g. printers [A, B],
// position 1, name "C" gives B.
TReceiptPrinterChoice ChooseReceiptPrinter(const QStringList& printers, int position, const QString& name)
{
    using Kind = TReceiptPrinterChoice::Kind;
    if (printers.isEmpty())
        return {Kind::NoPrinter, {}};
    if (!name.isEmpty() && printers.contains(name))
        return {Kind::Printer, name};
    if (position >= 0 && position < printers.size())
        return {Kind::Printer, printers.at(position)};
    return {Kind::NoPosition, {}};
}
