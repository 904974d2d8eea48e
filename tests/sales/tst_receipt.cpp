// The customer receipt: its layout from tables, the printer choice, the font, and a receipt drawn
// into a PDF file read back with the poppler tools (words and their places, the embedded font, the
// page as a picture).
#include "sales/Receipt.h"
#include "sales/ReceiptPaint.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Tests the customer receipt: where each text of the layout lands, how a goods name is cut, which
// printer and font are picked, and what a drawn PDF holds. The helpers build a shop, a sale entry
// and its lines. ReceiptLayout turns them into placed texts, an optional logo rectangle and an end
// mark, and the tests compare these as compact strings. pdfReadBack writes the layout to a PDF and
// reads it back through runTool with pdftotext, pdffonts, pdfinfo and pdftoppm, all in 0.1 mm
// units; those tools and a fixed-pitch Korean font must be installed. The metatype declarations
// let QTest data columns carry the receipt types.
Q_DECLARE_METATYPE(TPrnInfo)
Q_DECLARE_METATYPE(QVector<TReceiptLine>)
Q_DECLARE_METATYPE(TReceiptPrinterChoice)

namespace {

Money won(qint64 w) { return Money::fromWon(w); }
// Parsing text allows fractional amounts, which print rounded half up: 1234.5 prints as 1,235 and
// 33331.5 as 33,332.
Money m(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The shop fills the six heading texts that every layout starts with; the two address parts are
// printed joined by a space.
TUserInfo shop()
{
    TUserInfo u;
    u.FSangho = QStringLiteral("바렌 꽃집");
    u.FSaNo = QStringLiteral("123-45-67890");
    u.FceoName = QStringLiteral("한가람");
    u.FJuso1 = QStringLiteral("서울특별시 종로구 세종대로 175");
    u.FJuso2 = QStringLiteral("1층 102호");
    u.FTel = QStringLiteral("02-765-4321");
    u.FNotice = QStringLiteral("이용해 주셔서 감사합니다.");
    return u;
}

// A Friday afternoon; the seconds are never printed.
TPrnInfo entry()
{
    TPrnInfo p;
    // With FCust set the layout prints the customer block (name, points, unpaid balance) and its
    // separator; the row in kinds that clears it shows the block gone.
    p.FCust = true;
    p.FCustName = QStringLiteral("김민수");
    p.FDamdang = QStringLiteral("김직원");
    p.FDateTime = QDateTime(QDate(2024, 3, 15), QTime(14, 5, 59));
    // Printed after "거래No.:" on the last text line of the body.
    p.FSCODE = QStringLiteral("20240315000012");
    return p;
}

// A sale of three lines (a long Latin name, a long Korean name, a returned item), paid in four parts
// of which one is negative, for a customer with a card and an unpaid balance.
TPrnInfo mixedSale()
{
    TPrnInfo p = entry();
    p.FCustCardNo = QStringLiteral("1234567");
    p.FMisu = won(12500);
    p.FBonusPoint = m("1234.5");
    // The printed total is taken from this field, not summed from the lines: the lines add up to
    // 53331.5, which would print as 53,332, yet 53,331 is expected.
    p.FSaleSumPay = won(53331);
    p.FCashPay = won(30000);
    p.FCardPay = won(23331);
    // Below zero, so no "기타 지불" line is printed; the deposit row in kinds shows a positive one
    // printed.
    p.FEtcPay = won(-1000);
    p.FUsePoint = won(1000);
    return p;
}

QVector<TReceiptLine> mixedLines()
{
    // Each line is name, unit price, quantity and line sum; the sum is given, not computed, and
    // the returned item has quantity -1.
    return {
        {QStringLiteral("Premium Rose Bouquet Large Size"), m("11110.5"), 3, m("33331.5")},
        {QStringLiteral("장미꽃다발특대형고급포장세트상품"), won(25000), 1, won(25000)},
        {QStringLiteral("반품 안개꽃"), won(5000), -1, won(-5000)},
    };
}

// Packing x, top, height and text into one string lets a whole layout be checked with one
// QCOMPARE, and a mismatch shows exactly which text moved.
QString placed(const TReceiptText& t) { return QStringLiteral("%1,%2,%3|%4").arg(t.x).arg(t.top).arg(t.height).arg(t.text); }

// Everything after the shop's heading (six texts) as "top|text", then the logo and the end mark.
QStringList body(const TReceiptLayout& l)
{
    QStringList out;
    // Index 6 skips the heading; this relies on the heading always being six texts, which kinds
    // checks through the separator at index 5 sitting at 300.
    for (qsizetype i = 6; i < l.texts.size(); ++i)
        out << QStringLiteral("%1|%2").arg(l.texts[i].top).arg(l.texts[i].text);
    if (l.logo)
        out << QStringLiteral("logo|%1").arg(l.logo->top());
    out << QStringLiteral("end|%1").arg(l.endMark.top);
    return out;
}

// Its length is checked as 127 in saleLayout; the layout draws it with height 12.
const QString kSep = QStringLiteral(
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
// The column heading above the goods lines; its length is checked as 42 in saleLayout.
const QString kCols = QStringLiteral("상품명                       단가 수량        금액 ");

// Right-aligned in a field of `width` characters, never cut.
QString right(const QString& s, int width) { return s.rightJustified(width, u' '); }

// Runs a tool (no shell); its standard output, or a null array after a warning.
QByteArray runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A timeout after 120 s, a crash or a nonzero exit code all give a null array, after the
    // program name, Qt's error text and the tool's error output are logged.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << p.errorString() << QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QByteArray out = p.readAllStandardOutput();
    // A tool that succeeds but prints nothing still gives a non-null empty array, so callers tell
    // failure from success by isNull, as the pdftoppm check does.
    return out.isNull() ? QByteArray("") : out;
}

struct PdfWord {
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;   // 0.1 mm from the page's top left corner
};

// The words of the first page with their boxes (pdftotext -bbox gives points).
QVector<PdfWord> pdfWords(const QString& path)
{
    // "-" as the output file makes pdftotext write its XHTML, with one word element per word, to
    // standard output.
    const QByteArray xml = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVector<PdfWord> words;
    QXmlStreamReader r(xml);
    // A point is 1/72 inch and an inch is 254 tenths of a millimetre, so 72 pt becomes 254.
    constexpr double kTenthsPerPoint = 254.0 / 72.0;
    while (!r.atEnd()) {
        // Only word start elements count; readElementText then reads on to that word's end
        // element.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("word")) {
            PdfWord w;
            const auto a = r.attributes();
            w.left = a.value(QLatin1String("xMin")).toDouble() * kTenthsPerPoint;
            w.top = a.value(QLatin1String("yMin")).toDouble() * kTenthsPerPoint;
            w.right = a.value(QLatin1String("xMax")).toDouble() * kTenthsPerPoint;
            w.bottom = a.value(QLatin1String("yMax")).toDouble() * kTenthsPerPoint;
            // If the tool failed the XML is empty, the reader ends at once and the list stays
            // empty, which pdfReadBack catches.
            w.text = r.readElementText();
            words << w;
        }
    }
    return words;
}

// Returns the match after skipping `occurrence` earlier matches: occurrence is decremented only on
// a matching text, so 1 gives the second match. The pointer points into `words` and is valid only
// while that vector lives unchanged.
const PdfWord* findWord(const QVector<PdfWord>& words, const QString& text, int occurrence = 0)
{
    for (const PdfWord& w : words) {
        if (w.text == text && occurrence-- == 0)
            return &w;
    }
    return nullptr;
}

// Accepts a colour whose red, green and blue each lie within 39 of the logo's fill colour, so
// slightly changed shades in the rendered page still count.
bool isLogoColour(QRgb c) { return qAbs(qRed(c) - 0xd9) < 40 && qAbs(qGreen(c) - 0x4f) < 40 && qAbs(qBlue(c) - 0x70) < 40; }

QImage logoPicture()
{
    // The size matches the logo rectangle of the layout, 800 by 150, and one flat colour lets
    // every sampled dot be tested the same way.
    QImage logo(800, 150, QImage::Format_RGB32);
    logo.fill(QColor(0xd9, 0x4f, 0x70));
    return logo;
}

} // namespace

// Each private slot is a test that QTest runs; a slot ending in _data supplies the rows for the
// slot of the same name.
class TstReceipt : public QObject {
    Q_OBJECT
private slots:
    void saleLayout();
    void kinds_data();
    void kinds();
    void goodsName_data();
    void goodsName();
    void linesOfTheEntry();
    void printerChoice_data();
    void printerChoice();
    void fontFamily_data();
    void fontFamily();
    void installedFontIsChosenByName();
    void pdfReadBack();
};

void TstReceipt::saleLayout()
{
    // The last argument asks for room for the logo.
    const TReceiptLayout l = ReceiptLayout(mixedSale(), shop(), mixedLines(), true);
    QStringList got;
    for (const TReceiptText& t : l.texts)
        got << placed(t);
    const QStringList expected = {
        QStringLiteral("30,40,50|바렌 꽃집"),
        QStringLiteral("30,90,30|사업자번호: 123-45-67890  대표자:한가람"),
        QStringLiteral("30,130,30|사업장주소: 서울특별시 종로구 세종대로 175 1층 102호"),
        QStringLiteral("30,170,30|전화 번호 : ☎ 02-765-4321"),
        QStringLiteral("30,240,30|이용해 주셔서 감사합니다."),
        QStringLiteral("30,300,12|") + kSep,
        QStringLiteral("30,315,30|") + kCols,
        QStringLiteral("30,350,12|") + kSep,
        // Names cut to 20 characters, and a Korean one further to 22 columns (11 characters).
        QStringLiteral("30,365,30|Premium Rose Bouquet"),
        QStringLiteral("370,365,30|     11,111    3      33,332"),
        QStringLiteral("30,405,30|장미꽃다발특대형고급포"),
        QStringLiteral("370,405,30|     25,000    1      25,000"),
        QStringLiteral("30,445,30|반품 안개꽃"),
        QStringLiteral("370,445,30|      5,000   -1      -5,000"),
        QStringLiteral("30,485,12|") + kSep,
        QStringLiteral("30,510,40|합계 금액 : ") + right(QStringLiteral("53,331"), 26),
        // Cash, card and points; the negative other part is left out.
        QStringLiteral("30,570,30|현금 지불    : ") + right(QStringLiteral("30,000"), 35),
        QStringLiteral("30,610,30|신용카드 지불: ") + right(QStringLiteral("23,331"), 35),
        QStringLiteral("30,650,30|적립금 사용  : ") + right(QStringLiteral("1,000"), 35),
        QStringLiteral("30,710,12|") + kSep,
        QStringLiteral("30,730,30|고객 성명 : 김민수"),
        QStringLiteral("30,770,30|적립 금액 : ") + right(QStringLiteral("1,235"), 10),
        QStringLiteral("30,810,30|미수 금액 : ") + right(QStringLiteral("12,500"), 10),
        QStringLiteral("30,850,12|") + kSep,
        // The month after the year, the minutes after the hour.
        QStringLiteral("30,890,30|판매일 : 2024.03.15 14:05 (금) 담당자:김직원"),
        QStringLiteral("30,930,30|거래No.: 20240315000012 카드No. : 1234567"),
    };
    QCOMPARE(got, expected);
    // The logo one line below the code line, which ends at 960.
    QVERIFY(l.logo.has_value());
    // The code line starts at 930 with height 30, so it ends at 960; the logo starts 10 below it,
    // at 970.
    QCOMPARE(*l.logo, QRect(30, 970, 800, 150));
    // The end mark sits 100 below the logo's bottom, 1120; without a logo it sits 100 below the
    // last text's top, as the kinds rows show (730 and 830).
    QCOMPARE(placed(l.endMark), QStringLiteral("-10,1220,12|#"));
    // The length is the end mark's top plus its height: 1220 + 12.
    QCOMPARE(l.length(), 1232);
    QCOMPARE(kSep.size(), 127);
    QCOMPARE(kCols.size(), 42);
}

void TstReceipt::kinds_data()
{
    QTest::addColumn<TPrnInfo>("info");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QVector<TReceiptLine>>("lines");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QStringList>("expected");

    {
        // No card number is set, so the code line ends after the sale code; points of 999 print
        // without a thousands separator.
        TPrnInfo p = entry();
        p.FSaleSumPay = won(33331);
        p.FCashPay = won(33331);
        p.FBonusPoint = won(999);
        QTest::newRow("cash sale, no unpaid balance, no card")
            << p << true << QVector<TReceiptLine>{{QStringLiteral("Rose"), won(33331), 1, won(33331)}} << false
            << QStringList{QStringLiteral("315|") + kCols,
                           QStringLiteral("350|") + kSep,
                           QStringLiteral("365|Rose"),
                           QStringLiteral("365|     33,331    1      33,331"),
                           QStringLiteral("405|") + kSep,
                           QStringLiteral("430|합계 금액 : ") + right(QStringLiteral("33,331"), 26),
                           QStringLiteral("490|현금 지불    : ") + right(QStringLiteral("33,331"), 35),
                           QStringLiteral("550|") + kSep,
                           QStringLiteral("570|고객 성명 : 김민수"),
                           QStringLiteral("610|적립 금액 : ") + right(QStringLiteral("999"), 10),
                           QStringLiteral("650|") + kSep,
                           QStringLiteral("690|판매일 : 2024.03.15 14:05 (금) 담당자:김직원"),
                           QStringLiteral("730|거래No.: 20240315000012"),
                           QStringLiteral("end|830")};
    }
    {
        // Without lines there is no column heading and no total, and the payments start at 335, 35
        // below the heading's separator.
        TPrnInfo p = entry();
        p.FCustCardNo = QStringLiteral("0012345");
        p.FCashPay = won(10000);
        p.FCardPay = won(5000);
        p.FUsePoint = won(2000);
        // An unpaid balance prints its own line under the points; rows without one have no such
        // line.
        p.FMisu = won(3000);
        p.FBonusPoint = won(150);
        QTest::newRow("payment with logo and card number")
            << p << false << QVector<TReceiptLine>{} << true
            << QStringList{QStringLiteral("335|현금 지불    : ") + right(QStringLiteral("10,000"), 35),
                           QStringLiteral("375|신용카드 지불: ") + right(QStringLiteral("5,000"), 35),
                           QStringLiteral("415|적립금 사용  : ") + right(QStringLiteral("2,000"), 35),
                           QStringLiteral("475|") + kSep,
                           QStringLiteral("495|고객 성명 : 김민수"),
                           QStringLiteral("535|적립 금액 : ") + right(QStringLiteral("150"), 10),
                           QStringLiteral("575|미수 금액 : ") + right(QStringLiteral("3,000"), 10),
                           QStringLiteral("615|") + kSep,
                           QStringLiteral("655|판매일 : 2024.03.15 14:05 (금) 담당자:김직원"),
                           QStringLiteral("695|거래No.: 20240315000012 카드No. : 0012345"),
                           QStringLiteral("logo|735"),
                           QStringLiteral("end|985")};
    }
    {
        TPrnInfo p = entry();
        p.FCardPay = won(50000);
        p.FEtcPay = won(20000);
        p.FBonusPoint = won(70000);
        // Cash is left unset and is not printed: only the payment parts that are set appear.
        QTest::newRow("deposit by card and other")
            << p << false << QVector<TReceiptLine>{} << false
            << QStringList{QStringLiteral("335|신용카드 지불: ") + right(QStringLiteral("50,000"), 35),
                           QStringLiteral("375|기타 지불    : ") + right(QStringLiteral("20,000"), 35),
                           QStringLiteral("435|") + kSep,
                           QStringLiteral("455|고객 성명 : 김민수"),
                           QStringLiteral("495|적립 금액 : ") + right(QStringLiteral("70,000"), 10),
                           QStringLiteral("535|") + kSep,
                           QStringLiteral("575|판매일 : 2024.03.15 14:05 (금) 담당자:김직원"),
                           QStringLiteral("615|거래No.: 20240315000012"),
                           QStringLiteral("end|715")};
    }
    {
        TPrnInfo p = entry();
        // An empty name still prints its label, and points that were never set print as 0.
        p.FCustName.clear();
        p.FSaleSumPay = won(12000);
        p.FCashPay = won(12000);
        QTest::newRow("walk-in quick sale")
            << p << false << QVector<TReceiptLine>{} << false
            << QStringList{QStringLiteral("335|현금 지불    : ") + right(QStringLiteral("12,000"), 35),
                           QStringLiteral("395|") + kSep,
                           QStringLiteral("415|고객 성명 : "),
                           QStringLiteral("455|적립 금액 : ") + right(QStringLiteral("0"), 10),
                           QStringLiteral("495|") + kSep,
                           QStringLiteral("535|판매일 : 2024.03.15 14:05 (금) 담당자:김직원"),
                           QStringLiteral("575|거래No.: 20240315000012"),
                           QStringLiteral("end|675")};
    }
    {
        // Without the customer block the separator comes 80 below the last payment, not 60, and
        // the date follows 40 below it.
        TPrnInfo p = entry();
        p.FCust = false;
        p.FSaleSumPay = won(12345670);
        p.FCardPay = won(12345670);
        p.FMisu = won(5000);   // not printed without the customer block
        QTest::newRow("total of millions, no customer block")
            << p << true << QVector<TReceiptLine>{{QStringLiteral("Orchid"), won(1234567), 10, won(12345670)}} << false
            << QStringList{QStringLiteral("315|") + kCols,
                           QStringLiteral("350|") + kSep,
                           QStringLiteral("365|Orchid"),
                           QStringLiteral("365|  1,234,567   10  12,345,670"),
                           QStringLiteral("405|") + kSep,
                           QStringLiteral("430|합계 금액 : ") + right(QStringLiteral("12,345,670"), 26),
                           QStringLiteral("490|신용카드 지불: ") + right(QStringLiteral("12,345,670"), 35),
                           QStringLiteral("570|") + kSep,
                           QStringLiteral("610|판매일 : 2024.03.15 14:05 (금) 담당자:김직원"),
                           QStringLiteral("650|거래No.: 20240315000012"),
                           QStringLiteral("end|750")};
    }
    {
        // An empty line list still prints the column heading, with a separator right after it,
        // then the total 25 lower; with no payments the next separator follows 80 below the total.
        TPrnInfo p = entry();
        p.FSaleSumPay = won(0);
        QTest::newRow("sale with no lines left and nothing paid")
            << p << true << QVector<TReceiptLine>{} << false
            << QStringList{QStringLiteral("315|") + kCols,
                           QStringLiteral("350|") + kSep,
                           QStringLiteral("365|") + kSep,
                           QStringLiteral("390|합계 금액 : ") + right(QStringLiteral("0"), 26),
                           QStringLiteral("470|") + kSep,
                           QStringLiteral("490|고객 성명 : 김민수"),
                           QStringLiteral("530|적립 금액 : ") + right(QStringLiteral("0"), 10),
                           QStringLiteral("570|") + kSep,
                           QStringLiteral("610|판매일 : 2024.03.15 14:05 (금) 담당자:김직원"),
                           QStringLiteral("650|거래No.: 20240315000012"),
                           QStringLiteral("end|750")};
    }
}

void TstReceipt::kinds()
{
    QFETCH(TPrnInfo, info);
    QFETCH(bool, withLines);
    QFETCH(QVector<TReceiptLine>, lines);
    QFETCH(bool, logo);
    QFETCH(QStringList, expected);
    // nullopt and an empty vector differ: only nullopt drops the column heading and the total.
    const TReceiptLayout l =
        ReceiptLayout(info, shop(), withLines ? std::optional<QVector<TReceiptLine>>(lines) : std::nullopt, logo);
    QCOMPARE(body(l), expected);
    // The heading is the same for every kind.
    QCOMPARE(l.texts.at(0).text, QStringLiteral("바렌 꽃집"));
    QCOMPARE(l.texts.at(5).top, 300);
    // The amount lines start with a space and sit at x 370; every other text, names included,
    // starts at 30.
    for (const TReceiptText& t : l.texts)
        QCOMPARE(t.x, t.text.startsWith(u' ') ? 370 : 30);
}

void TstReceipt::goodsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("printed");
    // Latin letters take one column each, and a name keeps at most 20 characters.
    QTest::newRow("25 Latin letters") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("exactly 20") << "Premium Rose Bouquet" << "Premium Rose Bouquet";
    // Korean letters take two columns each, so 11 of them fill the 22 columns.
    QTest::newRow("25 Korean") << "가나다라마바사아자차카타파하가나다라마바사아자차카" << "가나다라마바사아자차카";
    QTest::newRow("11 Korean fit") << "가나다라마바사아자차카" << "가나다라마바사아자차카";
    // Fifteen characters are kept: 7 Korean letters take 14 columns and 8 Latin ones 8, so 22 in
    // all; the next Korean letter would reach 24.
    QTest::newRow("mixed") << "A가B나C다D라E마F바G사H아I자J차" << "A가B나C다D라E마F바G사H";
    // One Latin letter and 10 Korean ones take 21 columns; one more Korean letter would make 23.
    QTest::newRow("a Korean letter would pass column 22") << "A가나다라마바사아자차카" << "A가나다라마바사아자차";
    // Full-width letters take two columns like Korean ones, so 11 are kept.
    QTest::newRow("full-width letters") << "ＡＢＣＤＥＦＧＨＩＪＫＬ" << "ＡＢＣＤＥＦＧＨＩＪＫ";
    // Each of these characters is stored as two UTF-16 code units; the cut keeps 11 whole
    // characters and never leaves one half.
    QTest::newRow("never half a character") << "𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀" << "𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀";
    QTest::newRow("empty") << "" << "";
}

void TstReceipt::goodsName()
{
    QFETCH(QString, name);
    QFETCH(QString, printed);
    QCOMPARE(ReceiptGoodsName(name), printed);
    // Whatever the input, the kept name must fit 22 columns.
    QVERIFY(ReceiptDisplayColumns(printed) <= 22);
}

void TstReceipt::linesOfTheEntry()
{
    TSaleLine a;
    a.GoodsName = QStringLiteral("안개꽃");
    a.Danga = m("11110.5");
    a.Qty = 3;
    TSaleLine b;
    b.Danga = won(700);
    b.Qty = -2;
    // The line sum is unit price times quantity: 11110.5 × 3 = 33331.5 and 700 × -2 = -1400; the
    // second line has no name.
    const QVector<TReceiptLine> lines = ReceiptLines({a, b});
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].GoodsName, QStringLiteral("안개꽃"));
    QCOMPARE(lines[0].SUMPAY, m("33331.5"));
    QCOMPARE(lines[1].SUMPAY, won(-1400));
    const TReceiptLayout l = ReceiptLayout(entry(), shop(), lines, false);
    // Index 9 is the first amount text: six heading texts, the column heading, a separator, then a
    // name and its amounts.
    QCOMPARE(l.texts.at(9).text, QStringLiteral("     11,111    3      33,332"));
    // Index 11 shows that the nameless line still takes a name text at index 10.
    QCOMPARE(l.texts.at(11).text, QStringLiteral("        700   -2      -1,400"));
}

void TstReceipt::printerChoice_data()
{
    using Kind = TReceiptPrinterChoice::Kind;
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<TReceiptPrinterChoice>("chosen");
    const QStringList before{"Laser", "POS-80"};
    const QStringList after{"Laser", "Photo", "POS-80"};
    const auto on = [](const char* name) { return TReceiptPrinterChoice{Kind::Printer, QString::fromUtf8(name)}; };
    const TReceiptPrinterChoice noPosition{Kind::NoPosition, {}};
    // An empty list gives NoPrinter, even when a name is known.
    QTest::newRow("nothing installed") << QStringList{} << 0 << "POS-80" << TReceiptPrinterChoice{Kind::NoPrinter, {}};
    // An empty name falls back to the position.
    QTest::newRow("no file: position 0") << before << 0 << "" << on("Laser");
    QTest::newRow("by position") << before << 1 << "" << on("POS-80");
    QTest::newRow("same list, name and position agree") << before << 1 << "POS-80" << on("POS-80");
    // The saved name is looked up first, so a printer added before it does not shift the choice.
    QTest::newRow("a printer added before it: the name wins") << after << 1 << "POS-80" << on("POS-80");
    // A saved name no longer in the list falls back to the position, which now holds another
    // printer.
    QTest::newRow("named printer removed: the position") << after << 1 << "Old POS" << on("Photo");
    // Position 2 is past a list of two, and the name is unknown, so nothing can be chosen.
    QTest::newRow("position past the list, name unknown") << before << 2 << "Old POS" << noPosition;
    // A known name is chosen even when the position is out of range.
    QTest::newRow("position past the list, name known") << before << 5 << "POS-80" << on("POS-80");
    // A negative position counts as out of range.
    QTest::newRow("negative position") << before << -1 << "" << noPosition;
}

void TstReceipt::printerChoice()
{
    QFETCH(QStringList, printers);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(TReceiptPrinterChoice, chosen);
    const TReceiptPrinterChoice got = ChooseReceiptPrinter(printers, position, name);
    // The kind is compared through int, which QCOMPARE can print on a mismatch.
    QCOMPARE(int(got.kind), int(chosen.kind));
    QCOMPARE(got.name, chosen.name);
}

void TstReceipt::fontFamily_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");
    // The order of preference, not the installed order, decides: NanumGothicCoding is listed
    // before 굴림체, yet 굴림체 is chosen.
    QTest::newRow("Gulim's fixed face first") << QStringList{"DejaVu Sans", "NanumGothicCoding", "굴림체", "굴림"} << "굴림체";
    QTest::newRow("its Latin name") << QStringList{"NanumGothicCoding", "GulimChe"} << "GulimChe";
    // NanumGothicCoding is chosen when only the proportional Gulim and NanumGothic are there
    // beside it.
    QTest::newRow("Nanum's coding face") << QStringList{"NanumGothic", "NanumGothicCoding", "Gulim"} << "NanumGothicCoding";
    // A fixed-pitch font without Korean, such as DejaVu Sans Mono, is not chosen, and no choice
    // gives an empty name.
    QTest::newRow("no Korean fixed-pitch font") << QStringList{"DejaVu Sans Mono", "NanumGothic"} << "";
}

void TstReceipt::fontFamily()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QCOMPARE(ReceiptFontFamily(installed), chosen);
}

void TstReceipt::installedFontIsChosenByName()
{
    // The installation brings fonts-nanum (and may have Gulim): the font actually used is the chosen
    // one in bold, not a substitute that font matching would pick.
    const QString family = ReceiptFontFamily();
    // The overload without arguments must pick from the families the font database lists.
    QCOMPARE(family, ReceiptFontFamily(QFontDatabase::families()));
    QVERIFY2(!family.isEmpty(), "no fixed-pitch Korean font installed");
    QFont f(family);
    f.setBold(true);
    f.setPixelSize(30);
    // QFontInfo reports the font actually matched, so a different family here means a substitute
    // would be drawn.
    const QFontInfo info(f);
    QCOMPARE(info.family(), family);
    QVERIFY(info.bold());
}

void TstReceipt::pdfReadBack()
{
    QTemporaryDir dir;
    // The receipts folder does not exist yet, so the write succeeds only if it creates the folder
    // itself.
    const QString path = dir.filePath(QStringLiteral("receipts/receipt.pdf"));
    const TReceiptLayout layout = ReceiptLayout(mixedSale(), shop(), mixedLines(), true);
    QString error;
    QVERIFY2(WriteReceiptPdf(layout, logoPicture(), path, &error), qPrintable(error));

    // The font travels with the file: the chosen one (here bold NanumGothicCoding), embedded.
    const QString fonts = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {path}));
    // For any other chosen family any font name is accepted; the pattern then needs a "yes" later
    // on that font's line in the pdffonts table.
    const QString face = ReceiptFontFamily() == QLatin1String("NanumGothicCoding") ? QStringLiteral("NanumGothicCoding-Bold")
                                                                                   : QStringLiteral("\\S+");
    QVERIFY2(fonts.contains(QRegularExpression(face + QStringLiteral("\\s.*\\syes\\s"))), qPrintable(fonts));
    // No DejaVu font means no text fell back to a default face.
    QVERIFY2(!fonts.contains(QStringLiteral("DejaVu")), qPrintable(fonts));

    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {path}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+영수증"))), qPrintable(info));

    // Words where the layout puts them, measured from the paper's edge (0.1 mm, within 0.5 mm).
    const QVector<PdfWord> words = pdfWords(path);
    QVERIFY(!words.isEmpty());
    struct Expect {
        QString text;
        int occurrence;
        double left, top;
    };
    // Texts of height 30 use 1.5 mm columns and the total of height 40 uses 2 mm ones: "합계 금액 : "
    // takes 12 columns and right() adds 20 spaces, so 30 + 32 × 20; "적립 금액 : " is 12 columns plus
    // 5 spaces; "판매일 : " and "거래No.: " take 9 columns.
    const Expect expects[] = {
        {QStringLiteral("바렌"), 0, 30, 40},
        {QStringLiteral("Premium"), 0, 30, 365},
        // " " + 10 + "  " + 3 + "  " + 10 columns of 1.5 mm from 37 mm.
        {QStringLiteral("11,111"), 0, 370 + 5 * 15, 365},
        {QStringLiteral("33,332"), 0, 370 + 22 * 15, 365},
        {QStringLiteral("-5,000"), 0, 370 + 22 * 15, 445},
        {QStringLiteral("53,331"), 0, 30 + (12 + 20) * 20, 510},
        {QStringLiteral("1,235"), 0, 30 + (12 + 5) * 15, 770},
        {QStringLiteral("2024.03.15"), 0, 30 + 9 * 15, 890},
        {QStringLiteral("20240315000012"), 0, 30 + 9 * 15, 930},
    };
    for (const Expect& e : expects) {
        const PdfWord* w = findWord(words, e.text, e.occurrence);
        QVERIFY2(w, qPrintable(e.text));
        // Five tenths of a millimetre is the 0.5 mm tolerance.
        QVERIFY2(qAbs(w->left - e.left) < 5, qPrintable(QStringLiteral("%1 left %2").arg(e.text).arg(w->left)));
        QVERIFY2(qAbs(w->top - e.top) < 5, qPrintable(QStringLiteral("%1 top %2").arg(e.text).arg(w->top)));
    }
    // The Korean name ends before the first amount column starts.
    const PdfWord* korean = findWord(words, QStringLiteral("장미꽃다발특대형고급포"));
    QVERIFY(korean);
    // Eleven Korean letters take 22 columns of 1.5 mm from x 30, ending near 360, before the
    // amounts start at 370.
    QVERIFY2(korean->right <= 370, qPrintable(QString::number(korean->right)));
    // No word carries the twelfth letter, so the uncut name never reaches the page.
    QVERIFY(!findWord(words, QStringLiteral("장미꽃다발특대형고급포장")));

    // As a picture: the code line is readable above the logo, and the logo fills its rectangle.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // 254 dots per inch gives one dot per 0.1 mm; -singlefile makes pdftoppm write the picture as
    // prefix plus ".png", with no page number, which the next line opens.
    QVERIFY(!runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
                                                  QStringLiteral("-singlefile"), path, prefix})
                 .isNull());
    const QImage page(prefix + QStringLiteral(".png"));   // 10 dots per mm: one dot per 0.1 mm
    QVERIFY(!page.isNull());
    // The picture's width in dots must match the receipt's width in tenths of a millimetre within
    // 2.
    QVERIFY(qAbs(page.width() - ReceiptFileWidth()) <= 2);
    int codeInk = 0, codeLogo = 0;
    // This band is the code line (top 930, height 30) from the left margin; dark dots there mean
    // readable text, and no logo colour means the logo does not reach up into it.
    for (int y = 930; y < 960; ++y) {
        for (int x = 30; x < 400; ++x) {
            const QRgb c = page.pixel(x, y);
            codeInk += qGray(c) < 100;
            codeLogo += isLogoColour(c);
        }
    }
    QVERIFY2(codeInk > 200, qPrintable(QString::number(codeInk)));
    QCOMPARE(codeLogo, 0);
    int logoDots = 0, all = 0;
    // Every fifth dot inside the logo rectangle (30 to 830 by 970 to 1120), kept 5 dots from its
    // edges, is sampled: 28 rows of 158 dots, 4424 in all, and all must be logo coloured.
    for (int y = 975; y < 1115; y += 5) {
        for (int x = 35; x < 825; x += 5) {
            ++all;
            logoDots += isLogoColour(page.pixel(x, y));
        }
    }
    QCOMPARE(logoDots, all);
    // Korean glyphs are drawn (ink in the shop's name), not empty boxes.
    int headInk = 0;
    // The shop's name is drawn at top 40 with height 50; over 1500 dark dots in this box show
    // drawn glyphs.
    for (int y = 40; y < 90; ++y)
        for (int x = 30; x < 300; ++x)
            headInk += qGray(page.pixel(x, y)) < 100;
    QVERIFY2(headInk > 1500, qPrintable(QString::number(headInk)));

    // When this variable is set, the rendered page is kept at that path; the old file is removed
    // first because QFile::copy does not overwrite.
    const QString keep = qEnvironmentVariable("VAREN_RECEIPT_PNG");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(prefix + QStringLiteral(".png"), keep);
    }
}

// Creates the application object that fonts and images need, then runs every test slot in turn.
QTEST_MAIN(TstReceipt)
#include "tst_receipt.moc"
