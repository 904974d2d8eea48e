/*
 * Checks the first sheet of a goods import and turns its rows into TGoodsImportRow values. Columns
 * are fixed by position, in the order of GoodsImportTitles. Row 1 and rows with nothing in the
 * import columns are skipped. readText, readNumber and readMoney convert single cells and throw a
 * Problem carrying the column and a Korean message. CheckGoodsImportRows catches the first
 * Problem, drops every row read so far and reports where it happened, so a sheet is taken either
 * whole or not at all.
 */
#include "goods/WorkbookRows.h"

#include "goods/WorkbookNumber.h"

#include <limits>
#include <optional>

namespace {

// Positions A through I, in the same order as the titles GoodsImportTitles returns.
enum Column { Serial, Name, Barcode, Spec, InPay, OutPay1, OutPay2, OutPay3, InitQty };

// The largest whole won count that, multiplied by Money::kScale, still fits in a qint64.
constexpr qint64 kMaxWon = std::numeric_limits<qint64>::max() / Money::kScale;

// A number written as text: blanks around it, "," only between groups of three digits of the
// whole part (so "12,34", which may mean 12.34, is not taken as 1234).
std::optional<TWorkbookDecimal> numberFromText(const QString& raw)
{
    QString text = raw.trimmed();
    // Without a comma the trimmed text goes straight to the strict parser.
    if (!text.contains(u','))
        return TWorkbookDecimal::parse(text);
    qsizetype start = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
    qsizetype end = start;
    while (end < text.size() && ((text[end] >= u'0' && text[end] <= u'9') || text[end] == u','))
        ++end;
    // Only the leading run of digits and commas, after the sign, is regrouped. Example: "-1,234.5"
    // gives "1,234" → "1234", and the text becomes "-1234.5".
    const QStringView whole = QStringView(text).mid(start, end - start);
    const QList<QStringView> groups = whole.split(u',');
    // A leading comma (",123") or a first group longer than three ("1234,567") is refused.
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        // "12,34" fails here because its second group has two digits. A comma after the point, as
        // in "1.2,3", is not regrouped and then fails in parse.
        if (groups[i].size() != 3)
            return std::nullopt;
    }
    const QString digits = whole.toString().remove(u',');
    text.replace(start, end - start, digits);
    return TWorkbookDecimal::parse(text);
}

struct Problem {
    int column;
    QString text;
};

QString place(int row, int column)
{
    // Row number, column letter and column title, for use in every message.
    return QStringLiteral("%1행 %2열(%3)").arg(row).arg(WorkbookColumnName(column), GoodsImportTitles().at(column));
}

// A whole number of a number column, within [-limit, limit].
qint64 readNumber(const TWorkbookCell& cell, int row, int column, qint64 limit)
{
    using Kind = TWorkbookCell::Kind;
    std::optional<TWorkbookDecimal> number;
    switch (cell.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Number:
        number = TWorkbookDecimal::parse(cell.text);
        break;
    case Kind::Text: {
        const QString t = cell.text.trimmed();
        // A blank or a lone "-" text means zero, like an empty cell.
        if (t.isEmpty() || t == QLatin1String("-"))
            return 0;
        number = numberFromText(t);
        break;
    }
    case Kind::Boolean:
        // A Boolean leaves number empty and is reported below as not a number.
        break;
    case Kind::Error:
        throw Problem{column, QStringLiteral("%1에 오류 값(%2)이 있습니다.").arg(place(row, column), cell.text)};
    case Kind::NoValue:
        throw Problem{column, QStringLiteral("%1의 수식 결과가 파일에 저장되어 있지 않습니다.\r\n"
                                     "엑셀에서 파일을 열어 다시 저장한 뒤 읽어 주세요.")
                          .arg(place(row, column))};
    }
    if (!number)
        throw Problem{column, QStringLiteral("%1의 값이 숫자가 아닙니다: %2").arg(place(row, column), cell.text)};
    const std::optional<qint64> whole = number->roundedWhole();
    // Rounded before the range test, so 2.5 counts as 3; a value roundedWhole cannot represent is
    // also reported as too large.
    if (!whole || *whole > limit || *whole < -limit)
        throw Problem{column, QStringLiteral("%1의 값이 너무 큽니다: %2").arg(place(row, column), cell.text)};
    return *whole;
}

Money readMoney(const TWorkbookCell& cell, int row, int column)
{
    return Money::fromWon(readNumber(cell, row, column, kMaxWon));
}

// The first `length` characters; a character outside the basic plane counts as one and is never split.
QString cut(const QString& text, int length)
{
    qsizetype i = 0;
    for (int chars = 0; i < text.size() && chars < length; ++chars)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

QString readText(const TWorkbookCell& cell, int row, int column, int length)
{
    using Kind = TWorkbookCell::Kind;
    if (cell.kind == Kind::Error)
        throw Problem{column, QStringLiteral("%1에 오류 값(%2)이 있습니다.").arg(place(row, column), cell.text)};
    if (cell.kind == Kind::NoValue)
        throw Problem{column, QStringLiteral("%1의 수식 결과가 파일에 저장되어 있지 않습니다.\r\n"
                                     "엑셀에서 파일을 열어 다시 저장한 뒤 읽어 주세요.")
                          .arg(place(row, column))};
    // Any other kind is taken as its stored text, so a Number cell gives its plain decimals (for
    // example a barcode) and an Empty cell gives an empty string.
    return cut(cell.text, length);
}

} // namespace

QStringList GoodsImportTitles()
{
    return {QStringLiteral("일련번호"), QStringLiteral("상품명"),  QStringLiteral("바코드"),
            QStringLiteral("규격"),     QStringLiteral("매입가"),  QStringLiteral("판매가1"),
            QStringLiteral("판매가2"),  QStringLiteral("판매가3"), QStringLiteral("현재재고")};
}

TGoodsImportCheck CheckGoodsImportRows(const TWorkbookSheet& sheet)
{
    using Status = TGoodsImportCheck::Status;
    TGoodsImportCheck check;
    // No rows at all, not even a title, gives EmptySheet.
    if (sheet.rows.isEmpty()) {
        check.status = Status::EmptySheet;
        check.message = QStringLiteral("첫 번째 시트가 비어 있습니다. 추가할 데이터가 없습니다.");
        return check;
    }
    for (const TWorkbookRow& r : sheet.rows) {
        if (r.row <= 1)
            continue;   // the title row
        const auto cell = [&](int column) {
            // A row shorter than expected reads its missing columns as empty cells.
            return column < r.cells.size() ? r.cells.at(column) : TWorkbookCell{};
        };
        bool empty = true;
        // Only the import columns decide whether a row is empty.
        for (int c = 0; c < kGoodsImportColumns; ++c)
            empty = empty && cell(c).isEmpty();
        if (empty)
            continue;
        try {
            TGoodsImportRow g;
            g.row = r.row;
            g.goodsName = readText(cell(Name), r.row, Name, kGoodsImportNameLength);
            g.barcode = readText(cell(Barcode), r.row, Barcode, kGoodsImportBarcodeLength);
            g.spec = readText(cell(Spec), r.row, Spec, kGoodsImportSpecLength);
            g.inPay = readMoney(cell(InPay), r.row, InPay);
            g.outPay1 = readMoney(cell(OutPay1), r.row, OutPay1);
            g.outPay2 = readMoney(cell(OutPay2), r.row, OutPay2);
            g.outPay3 = readMoney(cell(OutPay3), r.row, OutPay3);
            // The limit is the int maximum, so the narrowing cast keeps the value.
            g.initQty = int(readNumber(cell(InitQty), r.row, InitQty, std::numeric_limits<int>::max()));
            check.rows.append(std::move(g));
        } catch (const Problem& p) {
            check.status = Status::Invalid;
            // The first bad cell drops every row already read, so nothing is imported; row and
            // column point to that cell.
            check.rows.clear();
            check.message = p.text + QStringLiteral("\r\n\r\n아무것도 추가하지 않았습니다.");
            check.row = r.row;
            check.column = p.column;
            return check;
        }
    }
    // Every row was the title row or empty, so the status is HeaderOnly.
    if (check.rows.isEmpty()) {
        check.status = Status::HeaderOnly;
        check.message = QStringLiteral("첫 줄(제목) 아래에 추가할 데이터가 없습니다.\r\n"
                                       "둘째 줄부터 상품을 입력하세요.");
    }
    return check;
}
