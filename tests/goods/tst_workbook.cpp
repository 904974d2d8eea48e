// The goods import's workbook reader and row check: the same rows from .xls and .xlsx files of
// several writers, every kind of bad file, and the number and text rules of the rows.
// The fixtures are written by tests/goods/workbooks/make.py.
#include "controls/GridExportTable.h"
#include "goods/Workbook.h"
#include "goods/WorkbookNumber.h"
#include "goods/WorkbookRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Kind = TWorkbookCell::Kind;

// Registering these types with Q_DECLARE_METATYPE lets QTest data columns hold them and QFETCH
// read them back.
Q_DECLARE_METATYPE(TWorkbookFailure)
Q_DECLARE_METATYPE(TGoodsImportCheck::Status)
Q_DECLARE_METATYPE(TWorkbookCell)

namespace {

// The path is built from the VAREN_SOURCE_DIR string literal, so the fixtures are found whatever
// folder the test runs in.
QString fixture(const QString& name)
{
    return QStringLiteral(VAREN_SOURCE_DIR "/tests/goods/workbooks/") + name;
}

TWorkbookCell text(const QString& t) { return {Kind::Text, t}; }
TWorkbookCell number(const QString& t) { return {Kind::Number, t}; }
// none() is the default cell. The expected rows use it wherever a writer left a cell empty.
TWorkbookCell none() { return {}; }

// These three texts are longer than their columns allow (70 against 60, 25 against 20, 65 against
// 60), so goodsValues expects them cut with left(60), left(20) and left(60).
const QString kLongName = QStringLiteral("가나다라마바사아자차").repeated(7);   // 70 characters
const QString kLongBarcode = QStringLiteral("1234567890123456789012345");       // 25 characters
const QString kLongSpec = QStringLiteral("규격").repeated(32) + QStringLiteral("끝");   // 65 characters

// The goods rows every writer was given (formulas by their results), as the reader gives them.
QVector<TWorkbookRow> goodsRows()
{
    // The title row is taken from GoodsImportTitles, so the expected row 1 follows any change to
    // the titles.
    QVector<TWorkbookCell> titles;
    for (const QString& t : GoodsImportTitles())
        titles.append(text(t));
    // The row numbers are sheet rows and 6 is skipped. The reader must leave the blank row out and
    // keep the numbers of the rows after it, not renumber them. Row 5 holds numbers written as
    // text ("1,500", " 2,000 ", "-"), which the check must read.
    return {
        {1, titles},
        {2, {number("1"), text("사과"), text("8801234567890"), text("10kg"), number("12000"), number("15000"),
             number("14500"), number("14000"), number("30")}},
        {3, {number("2"), text("신라면 멀티팩"), number("8801043014830"), text("120g x 5"), number("3250.5"),
             number("4500"), number("4300"), number("4100"), number("100")}},
        {4, {number("3"), text("Coca-Cola 500ml"), none(), none(), number("800"), number("1200"), number("1100"),
             number("1000"), none()}},
        {5, {number("4"), text("사과즙"), text("1234"), text("1L"), text("1,500"), text(" 2,000 "), text("-"),
             number("1999.5"), number("12.5")}},
        {7, {number("5"), text(kLongName), text(kLongBarcode), text(kLongSpec), number("1000"), number("2000"),
             number("1900"), number("1800"), number("5")}},
        {8, {none(), text("이름만"), none(), none(), none(), none(), none(), none(), none()}},
    };
}

// goods builds one expected checked row, with the won amounts turned into Money by Money::fromWon.
TGoodsImportRow goods(int row, const QString& name, const QString& barcode, const QString& spec, qint64 in,
                      qint64 out1, qint64 out2, qint64 out3, int qty)
{
    return {row, name, barcode, spec, Money::fromWon(in), Money::fromWon(out1), Money::fromWon(out2),
            Money::fromWon(out3), qty};
}

// The values those rows add: halves rounded away from zero, grouped and "-" texts read, long texts cut.
QVector<TGoodsImportRow> goodsValues()
{
    // Traced from goodsRows: 3250.5 becomes 3251. "1,500" becomes 1500 and " 2,000 " becomes 2000.
    // "-" becomes 0. 1999.5 becomes 2000 and a stock of 12.5 becomes 13. Empty cells in rows 4 and
    // 8 give 0 and "".
    return {
        goods(2, "사과", "8801234567890", "10kg", 12000, 15000, 14500, 14000, 30),
        goods(3, "신라면 멀티팩", "8801043014830", "120g x 5", 3251, 4500, 4300, 4100, 100),
        goods(4, "Coca-Cola 500ml", "", "", 800, 1200, 1100, 1000, 0),
        goods(5, "사과즙", "1234", "1L", 1500, 2000, 0, 2000, 13),
        goods(7, kLongName.left(60), kLongBarcode.left(20), kLongSpec.left(60), 1000, 2000, 1900, 1800, 5),
        goods(8, "이름만", "", "", 0, 0, 0, 0, 0),
    };
}

// describe turns a sheet into one line per row, "row [kind:text|...]", with each text cut to 20
// characters. It is used only in failure messages.
QString describe(const TWorkbookSheet& sheet)
{
    QStringList lines;
    for (const TWorkbookRow& r : sheet.rows) {
        QStringList cells;
        for (const TWorkbookCell& c : r.cells)
            cells << QStringLiteral("%1:%2").arg(int(c.kind)).arg(c.text.left(20));
        lines << QStringLiteral("%1 [%2]").arg(r.row).arg(cells.join(u'|'));
    }
    return lines.join(u'\n');
}

// What this program's own export writes for the goods rows (titles first, numbers as numbers).
QString writeOwnExport(const QString& path)
{
    // writeOwnExport writes the same goods rows through this program's GridToXls. It returns an
    // empty text on success, otherwise the reason.
    const QVector<TWorkbookRow> rows = goodsRows();
    GridTable table;
    table.titles = GoodsImportTitles();
    // sheetRow is the sheet row the next table row lands on. The titles take row 1, so data starts
    // at row 2. For the gap before row 7, the inner loop appends one blank row of
    // kGoodsImportColumns cells as row 6, so the goods still land on rows 7 and 8.
    int sheetRow = 2;
    for (const TWorkbookRow& r : rows.mid(1)) {
        for (; sheetRow < r.row; ++sheetRow)
            table.rows.append(QVector<GridCell>(kGoodsImportColumns));
        QVector<GridCell> cells;
        for (const TWorkbookCell& c : r.cells) {
            GridCell g;
            g.text = c.text;
            // Only number cells get a double, so the export writes them as numbers. Texts such as
            // "1,500" stay text, as in the fixtures.
            if (c.kind == Kind::Number)
                g.number = c.text.toDouble();
            cells.append(g);
        }
        table.rows.append(cells);
        ++sheetRow;
    }
    QString error;
    const QByteArray xls = GridToXls(table, &error);
    QFile f(path);
    // A short write counts as a failure too. A write failure is reported before any error from
    // GridToXls.
    if (!f.open(QIODevice::WriteOnly) || f.write(xls) != xls.size())
        return QStringLiteral("cannot write ") + path;
    return error;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private slots:
    void sameRowsFromEveryWriter_data();
    void sameRowsFromEveryWriter();
    void manyRows_data();
    void manyRows();
    void badFiles_data();
    void badFiles();
    void cellsAsStored_data();
    void cellsAsStored();
    void numberColumns_data();
    void numberColumns();
    void textColumns_data();
    void textColumns();
    void decimals_data();
    void decimals();
};

void TestWorkbook::sameRowsFromEveryWriter_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls, shared strings (xlwt)") << fixture("goods_xlwt.xls");
    QTest::newRow("xls, formulas with stored results (Calc)") << fixture("goods_calc.xls");
    // The empty file name stands for the export, which sameRowsFromEveryWriter writes at run time
    // into a temporary folder.
    QTest::newRow("xls, this program's export") << QString();
    QTest::newRow("xlsx, shared strings (openpyxl)") << fixture("goods_openpyxl.xlsx");
    QTest::newRow("xlsx, shared strings and formulas (Calc)") << fixture("goods_calc.xlsx");
    QTest::newRow("xlsx, inline strings, no references, sheet3.xml first (by hand)") << fixture("goods_handmade.xlsx");
    QTest::newRow("xlsx, chart sheet in front") << fixture("chart_first.xlsx");
}

// Each file is read with a progress callback. Every cell's kind and text is compared with
// goodsRows, and the row check's values are compared with goodsValues.
void TestWorkbook::sameRowsFromEveryWriter()
{
    QFETCH(QString, file);
    // The temporary folder lives until the end of the test, so the written export still exists
    // when ReadWorkbook opens it.
    QTemporaryDir dir;
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("export.xls"));
        QCOMPARE(writeOwnExport(file), QString());
    }
    QVector<int> progress;
    TWorkbookOptions options;
    options.progress = [&](int percent) { progress.append(percent); };
    const TWorkbookResult result = ReadWorkbook(file, options);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(result.message.isEmpty());
    // The sheet name is only asserted for the fixtures, not for the program's own export.
    if (!file.endsWith(QLatin1String("export.xls")))
        QCOMPARE(result.sheet.name, QStringLiteral("상품"));

    const QVector<TWorkbookRow> expected = goodsRows();
    // The row count is checked before the loop, so the indexing below stays in range. On a
    // mismatch the whole read sheet is printed.
    QVERIFY2(result.sheet.rows.size() == expected.size(), qPrintable(describe(result.sheet)));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(result.sheet.rows[i].row, expected[i].row);
        // The loop indexes up to kGoodsImportColumns, so every read row must carry at least that
        // many cells, empty ones included.
        for (int c = 0; c < kGoodsImportColumns; ++c) {
            const TWorkbookCell& got = result.sheet.rows[i].cells[c];
            const TWorkbookCell& want = expected[i].cells[c];
            QVERIFY2(got == want, qPrintable(QStringLiteral("row %1 column %2: kind %3 \"%4\", expected kind %5 \"%6\"")
                                                 .arg(expected[i].row).arg(c).arg(int(got.kind)).arg(got.text)
                                                 .arg(int(want.kind)).arg(want.text)));
        }
    }
    // Progress must be reported, must end at 100 and must never go backwards. is_sorted still
    // allows the same percent twice.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

    const TGoodsImportCheck check = CheckGoodsImportRows(result.sheet);
    QVERIFY2(check.ok(), qPrintable(check.message));
    QCOMPARE(check.rows, goodsValues());
}

void TestWorkbook::manyRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << fixture("many_rows.xls");
    QTest::newRow("xlsx") << fixture("many_rows.xlsx");
}

// A thousand goods: the sheet's data is read in many pieces, every row arrives, in order.
void TestWorkbook::manyRows()
{
    // Each row is compared field by field with the goods generated from its index. The first
    // mismatch stops the test.
    QFETCH(QString, file);
    const TWorkbookResult result = ReadWorkbook(file);
    QVERIFY2(result.ok(), qPrintable(result.message));
    const TGoodsImportCheck check = CheckGoodsImportRows(result.sheet);
    QVERIFY2(check.ok(), qPrintable(check.message));
    QCOMPARE(check.rows.size(), 1000);
    // Goods i sits on sheet row i+1, below the title. Its barcode is "880" followed by i padded to
    // 10 digits. For i = 3: row 4, barcode "8800000000003", purchase 30, sales 36, 33 and 31,
    // stock 3.
    for (int i = 1; i <= 1000; ++i) {
        const TGoodsImportRow& g = check.rows[i - 1];
        if (g != goods(i + 1, QStringLiteral("상품 %1").arg(i), QStringLiteral("880%1").arg(i, 10, 10, QLatin1Char('0')),
                       QStringLiteral("1개"), i * 10, i * 12, i * 11, i * 10 + 1, i))
            QFAIL(qPrintable(QStringLiteral("row %1: %2 %3 %4").arg(g.row).arg(g.goodsName, g.barcode).arg(g.outPay3.toString())));
    }
}

// File names are relative to the fixture folder. Two are exceptions: "EMPTY" is a zero-byte file
// made at run time, and "" is the temporary folder itself. status, row and column are only checked
// when the file reads (failure None). Row 0 and column -1 mean no cell is named.
void TestWorkbook::badFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<TWorkbookFailure>("failure");
    QTest::addColumn<TGoodsImportCheck::Status>("status");   // when the file reads
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");   // part of the message

    using F = TWorkbookFailure;
    using S = TGoodsImportCheck::Status;
    const S ready = S::Ready;
    // "missing.xlsx" does not exist among the fixtures, so the open fails.
    QTest::newRow("missing file") << "missing.xlsx" << F::Unreadable << ready << 0 << -1 << "파일을 읽을 수 없습니다";
    QTest::newRow("a folder") << "" << F::Unreadable << ready << 0 << -1 << "파일을 읽을 수 없습니다";
    // A zero-byte file is reported as not a workbook, not as damaged.
    QTest::newRow("empty file") << "EMPTY" << F::NotWorkbook << ready << 0 << -1 << "엑셀 파일(xls, xlsx)이 아닙니다";
    QTest::newRow("text named .xls") << "not_workbook.xls" << F::NotWorkbook << ready << 0 << -1 << "엑셀 파일(xls, xlsx)이 아닙니다";
    QTest::newRow("other package named .xlsx") << "not_workbook.xlsx" << F::NotWorkbook << ready << 0 << -1 << "엑셀 파일";
    QTest::newRow("other compound document") << "other_compound.xls" << F::NotWorkbook << ready << 0 << -1 << "엑셀 파일";
    QTest::newRow("truncated xls") << "truncated.xls" << F::Damaged << ready << 0 << -1 << "손상";
    QTest::newRow("truncated xlsx") << "truncated.xlsx" << F::Damaged << ready << 0 << -1 << "손상";
    QTest::newRow("xls sector chain in a loop") << "damaged.xls" << F::Damaged << ready << 0 << -1 << "손상";
    QTest::newRow("xlsx sheet data altered") << "damaged.xlsx" << F::Damaged << ready << 0 << -1 << "손상";
    QTest::newRow("password xls") << "password.xls" << F::Encrypted << ready << 0 << -1 << "암호";
    QTest::newRow("password xlsx") << "password.xlsx" << F::Encrypted << ready << 0 << -1 << "암호";
    // These files read without failure. The row check is what refuses them, with EmptySheet or
    // HeaderOnly.
    QTest::newRow("empty first sheet xls") << "empty_sheet.xls" << F::None << S::EmptySheet << 0 << -1 << "비어 있습니다";
    QTest::newRow("empty first sheet xlsx") << "empty_sheet.xlsx" << F::None << S::EmptySheet << 0 << -1 << "비어 있습니다";
    QTest::newRow("title row only xls") << "header_only.xls" << F::None << S::HeaderOnly << 0 << -1 << "추가할 데이터가 없습니다";
    QTest::newRow("title row only xlsx") << "header_only.xlsx" << F::None << S::HeaderOnly << 0 << -1 << "추가할 데이터가 없습니다";
    // row is the sheet row and column the zero-based index: 4 is column E and 7 is column H, as
    // the expected messages show.
    QTest::newRow("error cell xls") << "bool_error.xls" << F::None << S::Invalid << 2 << 4 << "2행 E열(매입가)에 오류 값(#N/A)";
    QTest::newRow("error cell xlsx") << "bool_error.xlsx" << F::None << S::Invalid << 2 << 4 << "2행 E열(매입가)에 오류 값(#N/A)";
    QTest::newRow("error cell Excel 95") << "goods_excel95.xls" << F::None << S::Invalid << 3 << 4 << "3행 E열(매입가)에 오류 값(#DIV/0!)";
    QTest::newRow("formula error xls") << "formula_error.xls" << F::None << S::Invalid << 2 << 4 << "2행 E열(매입가)에 오류 값(#DIV/0!)";
    // Inputs the fuzz targets found (fuzz/): refused before libfreexl reads past its buffers.
    QTest::newRow("directory name longer than its field")
        << "fuzz/directory_name_length.xls" << F::Damaged << ready << 0 << -1 << "손상";
    QTest::newRow("number format text longer than its record")
        << "fuzz/format_string_length.xls" << F::Damaged << ready << 0 << -1 << "손상";
    // The xlsx reads, but the check refuses the cell of a formula whose result is not stored.
    QTest::newRow("formula without result xlsx")
        << "formula_no_value.xlsx" << F::None << S::Invalid << 2 << 7 << "2행 H열(판매가3)의 수식 결과가 파일에 저장되어 있지 않습니다";
}

// A reading failure must carry WorkbookFailureMessage's exact text and no rows. A readable file
// must instead be refused by CheckGoodsImportRows at the given cell.
void TestWorkbook::badFiles()
{
    QFETCH(QString, file);
    QFETCH(TWorkbookFailure, failure);
    QFETCH(TGoodsImportCheck::Status, status);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QString path = fixture(file);
    // Opening for writing creates the zero-byte file. It is closed when f leaves the block, before
    // it is read.
    if (file == QLatin1String("EMPTY")) {
        path = dir.filePath(QStringLiteral("empty.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (file.isEmpty()) {
        path = dir.path();
    }
    const TWorkbookResult result = ReadWorkbook(path);
    QCOMPARE(result.failure, failure);
    if (failure != TWorkbookFailure::None) {
        QCOMPARE(result.message, WorkbookFailureMessage(failure));
        QVERIFY2(result.message.contains(message), qPrintable(result.message));
        QVERIFY(result.sheet.rows.isEmpty());
        return;
    }
    const TGoodsImportCheck check = CheckGoodsImportRows(result.sheet);
    QCOMPARE(check.status, status);
    QVERIFY(!check.ok());
    // The check is all or nothing: one bad row leaves the rows list empty.
    QVERIFY(check.rows.isEmpty());   // nothing is added from a file with a bad row
    QVERIFY2(check.message.contains(message), qPrintable(check.message));
    QCOMPARE(check.row, row);
    QCOMPARE(check.column, column);
}

// row is the sheet row and column the zero-based cell index. The reader keeps booleans, error
// values and missing formula results as their own kinds, not as text.
void TestWorkbook::cellsAsStored_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<TWorkbookCell>("cell");

    QTest::newRow("boolean xls") << "bool_error.xls" << 2 << 1 << TWorkbookCell{Kind::Boolean, "TRUE"};
    QTest::newRow("boolean xlsx") << "bool_error.xlsx" << 2 << 1 << TWorkbookCell{Kind::Boolean, "TRUE"};
    QTest::newRow("error value xls") << "bool_error.xls" << 2 << 4 << TWorkbookCell{Kind::Error, "#N/A"};
    QTest::newRow("error value xlsx") << "bool_error.xlsx" << 2 << 4 << TWorkbookCell{Kind::Error, "#N/A"};
    QTest::newRow("formula error result xls") << "formula_error.xls" << 2 << 4 << TWorkbookCell{Kind::Error, "#DIV/0!"};
    QTest::newRow("formula without result xlsx") << "formula_no_value.xlsx" << 2 << 7 << TWorkbookCell{Kind::NoValue, ""};
    QTest::newRow("Excel 95: text in code page 949") << "goods_excel95.xls" << 1 << 1 << TWorkbookCell{Kind::Text, "상품명"};
    QTest::newRow("Excel 95: formula text result") << "goods_excel95.xls" << 2 << 1 << TWorkbookCell{Kind::Text, "사과주스"};
    QTest::newRow("Excel 95: boolean") << "goods_excel95.xls" << 2 << 3 << TWorkbookCell{Kind::Boolean, "TRUE"};
    QTest::newRow("Excel 95: error value") << "goods_excel95.xls" << 3 << 4 << TWorkbookCell{Kind::Error, "#DIV/0!"};
    QTest::newRow("formula text over several records xls")
        << "long_formula_text.xls" << 2 << 1 << TWorkbookCell{Kind::Text, QStringLiteral("가").repeated(5000)};
    QTest::newRow("rich text runs") << "rich_text.xlsx" << 1 << 0 << TWorkbookCell{Kind::Text, "굵은 글씨"};
    // The expected text shows the escaped character read back as a carriage return, and the
    // phonetic guide text left out.
    QTest::newRow("phonetic guide left out, escaped character")
        << "rich_text.xlsx" << 1 << 1 << TWorkbookCell{Kind::Text, "漢字\r줄"};
}

// The row is looked up by its sheet row number rather than its position, because the read rows can
// skip blank sheet rows.
void TestWorkbook::cellsAsStored()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(TWorkbookCell, cell);
    const TWorkbookResult result = ReadWorkbook(fixture(file));
    QVERIFY2(result.ok(), qPrintable(result.message));
    // For the Excel 95 file the sheet name is compared too, since its text comes through the same
    // code page as its cells.
    if (file == QLatin1String("goods_excel95.xls"))
        QCOMPARE(result.sheet.name, QStringLiteral("상품"));
    const auto it = std::find_if(result.sheet.rows.cbegin(), result.sheet.rows.cend(),
                                 [&](const TWorkbookRow& r) { return r.row == row; });
    QVERIFY2(it != result.sheet.rows.cend(), qPrintable(describe(result.sheet)));
    // Kinds are compared as int, so QCOMPARE needs no printer for Kind.
    QCOMPARE(int(it->cells[column].kind), int(cell.kind));
    QCOMPARE(it->cells[column].text, cell.text);
}

// Column 4 (E) fills inPay and column 8 (I) fills initQty. value is only checked when message is
// empty.
void TestWorkbook::numberColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<TWorkbookCell>("cell");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("message");   // empty: read

    const int price = 4;
    const int stock = 8;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A value just below one half must
    // still give 0.
    QTest::newRow("half up") << price << number("2.5") << 3ll << "";
    QTest::newRow("half away from zero") << price << number("-2.5") << -3ll << "";
    QTest::newRow("just below a half") << price << number("0.49999999999999994") << 0ll << "";
    QTest::newRow("stock rounded") << stock << number("12.5") << 13ll << "";
    QTest::newRow("empty") << price << none() << 0ll << "";
    QTest::newRow("dash") << price << text("-") << 0ll << "";
    QTest::newRow("blank text") << price << text("   ") << 0ll << "";
    // Grouping commas are accepted only in groups of three. "1,234" reads, while "12,34" and
    // "1,2345" are refused.
    QTest::newRow("grouped text") << price << text("1,234") << 1234ll << "";
    QTest::newRow("grouped decimal text") << price << text("1,234.5") << 1235ll << "";
    QTest::newRow("grouped stock with blanks") << stock << text(" -1,000 ") << -1000ll << "";
    QTest::newRow("millions") << price << text("12,345,678") << 12345678ll << "";
    QTest::newRow("exponent text") << price << text("1e3") << 1000ll << "";
    // The bounds are exact: 922337203685477 reads as money and 922337203685478 is refused. Stock
    // is read up to 2147483647, the largest int, and 2147483648 is refused.
    QTest::newRow("largest money") << price << number("922337203685477") << 922337203685477ll << "";
    QTest::newRow("largest stock") << stock << number("2147483647") << 2147483647ll << "";
    QTest::newRow("comma as decimal point") << price << text("12,34") << 0ll << "2행 E열(매입가)의 값이 숫자가 아닙니다: 12,34";
    QTest::newRow("broken groups") << price << text("1,2345") << 0ll << "숫자가 아닙니다: 1,2345";
    QTest::newRow("word") << price << text("abc") << 0ll << "2행 E열(매입가)의 값이 숫자가 아닙니다: abc";
    // A currency sign or a unit makes the text not a number. Only digits, sign, point, exponent,
    // grouping commas and surrounding blanks are read.
    QTest::newRow("currency sign") << price << text("₩1,000") << 0ll << "숫자가 아닙니다";
    QTest::newRow("unit") << stock << text("10개") << 0ll << "2행 I열(현재재고)의 값이 숫자가 아닙니다: 10개";
    QTest::newRow("boolean") << price << TWorkbookCell{Kind::Boolean, "TRUE"} << 0ll << "숫자가 아닙니다: TRUE";
    QTest::newRow("error value") << price << TWorkbookCell{Kind::Error, "#VALUE!"} << 0ll << "오류 값(#VALUE!)";
    QTest::newRow("formula without result") << price << TWorkbookCell{Kind::NoValue, ""} << 0ll << "수식 결과";
    QTest::newRow("beyond money") << price << number("922337203685478") << 0ll << "2행 E열(매입가)의 값이 너무 큽니다";
    QTest::newRow("beyond 64 bits") << price << number("1E+30") << 0ll << "너무 큽니다: 1E+30";
    QTest::newRow("beyond stock") << stock << number("2147483648") << 0ll << "2행 I열(현재재고)의 값이 너무 큽니다";
}

// A two-row sheet is built. Row 1 is a title row holding one cell. Row 2 has a name in column 1
// and the cell under test in its column.
void TestWorkbook::numberColumns()
{
    QFETCH(int, column);
    QFETCH(TWorkbookCell, cell);
    QFETCH(qint64, value);
    QFETCH(QString, message);

    TWorkbookSheet sheet;
    QVector<TWorkbookCell> cells(kGoodsImportColumns);
    cells[1] = text(QStringLiteral("상품"));
    cells[column] = cell;
    sheet.rows = {{1, {text(QStringLiteral("일련번호"))}}, {2, cells}};
    const TGoodsImportCheck check = CheckGoodsImportRows(sheet);
    if (!message.isEmpty()) {
        QCOMPARE(check.status, TGoodsImportCheck::Status::Invalid);
        QVERIFY2(check.message.contains(message), qPrintable(check.message));
        // Every refusal message also states that nothing was added.
        QVERIFY(check.message.contains(QStringLiteral("아무것도 추가하지 않았습니다")));
        QCOMPARE(check.row, 2);
        QCOMPARE(check.column, column);
        return;
    }
    QVERIFY2(check.ok(), qPrintable(check.message));
    QCOMPARE(check.rows.size(), 1);
    const TGoodsImportRow& g = check.rows.first();
    // The value must land only in the field of its column. The other field stays at zero.
    if (column == 8) {
        QCOMPARE(qint64(g.initQty), value);
        QCOMPARE(g.inPay, Money());
    } else {
        QCOMPARE(g.inPay, Money::fromWon(value));
        QCOMPARE(g.initQty, 0);
    }
}

// The text cases fill the first four columns (serial, name, barcode, spec) of a
// kGoodsImportColumns-wide row.
void TestWorkbook::textColumns_data()
{
    QTest::addColumn<QVector<TWorkbookCell>>("cells");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("message");   // empty: read

    const auto row = [](TWorkbookCell a, TWorkbookCell b, TWorkbookCell c, TWorkbookCell d) {
        QVector<TWorkbookCell> cells(kGoodsImportColumns);
        cells[0] = a;
        cells[1] = b;
        cells[2] = c;
        cells[3] = d;
        return cells;
    };
    // 59 + 1 characters are kept whole. With the emoji, a UTF-16 pair, the 60th and 61st units
    // form one character. The cut keeps the pair, so that name comes out 61 units long.
    const QString hangul59 = QStringLiteral("가").repeated(59);
    const QString emoji = QStringLiteral("😀");
    QTest::newRow("60 characters kept") << row(none(), text(hangul59 + "나"), none(), none())
                                        << hangul59 + "나" << "" << "" << "";
    QTest::newRow("a pair at the cut stays whole")
        << row(none(), text(hangul59 + emoji + "끝"), none(), none()) << hangul59 + emoji << "" << "" << "";
    QTest::newRow("barcode cut to 20") << row(none(), text("a"), text("123456789012345678901"), none())
                                       << "a" << "12345678901234567890" << "" << "";
    // A barcode stored as a number must come back as all its digits, not in exponent form.
    QTest::newRow("number as barcode, all digits")
        << row(none(), text("a"), number("8801234567890"), none()) << "a" << "8801234567890" << "" << "";
    // Text columns are not trimmed: the blanks around the name stay.
    QTest::newRow("blanks kept") << row(none(), text(" 사과 "), none(), text("1 kg")) << " 사과 " << "" << "1 kg" << "";
    QTest::newRow("boolean as text") << row(none(), text("a"), none(), TWorkbookCell{Kind::Boolean, "FALSE"})
                                     << "a" << "" << "FALSE" << "";
    // Column 0 is not read, so even an error value there lets the row pass.
    QTest::newRow("serial number not read") << row(TWorkbookCell{Kind::Error, "#REF!"}, text("a"), none(), none())
                                            << "a" << "" << "" << "";
    QTest::newRow("error value as name") << row(none(), TWorkbookCell{Kind::Error, "#N/A"}, none(), none())
                                         << "" << "" << "" << "2행 B열(상품명)에 오류 값(#N/A)이 있습니다.";
    QTest::newRow("formula without result as barcode")
        << row(none(), text("a"), TWorkbookCell{Kind::NoValue, ""}, none()) << "" << "" << "" << "2행 C열(바코드)의 수식 결과";
}

void TestWorkbook::textColumns()
{
    QFETCH(QVector<TWorkbookCell>, cells);
    QFETCH(QString, name);
    QFETCH(QString, barcode);
    QFETCH(QString, spec);
    QFETCH(QString, message);

    TWorkbookSheet sheet;
    // An empty row (texts of no characters) between title and goods is passed over.
    sheet.rows = {{1, {text(QStringLiteral("일련번호"))}}, {2, cells}, {3, QVector<TWorkbookCell>(9, text(QString()))}};
    // A refusal is only checked by its message. On success, exactly one goods row must come out,
    // so the all-empty row 3 was passed over.
    const TGoodsImportCheck check = CheckGoodsImportRows(sheet);
    if (!message.isEmpty()) {
        QCOMPARE(check.status, TGoodsImportCheck::Status::Invalid);
        QVERIFY2(check.message.contains(message), qPrintable(check.message));
        return;
    }
    QVERIFY2(check.ok(), qPrintable(check.message));
    QCOMPARE(check.rows.size(), 1);
    QCOMPARE(check.rows.first().goodsName, name);
    QCOMPARE(check.rows.first().barcode, barcode);
    QCOMPARE(check.rows.first().spec, spec);
}

// Inputs starting "double:" go through fromDouble, the others through parse. An empty plain means
// the input is refused. An empty whole means roundedWhole has no value.
void TestWorkbook::decimals_data()
{
    QTest::addColumn<QString>("input");       // text, or "double:" and a double's text
    QTest::addColumn<QString>("plain");       // empty: not a number
    QTest::addColumn<QString>("whole");       // empty: beyond 64 bits

    QTest::newRow("integer") << "8801234567890" << "8801234567890" << "8801234567890";
    QTest::newRow("scientific integer") << "8.80123456789E+12" << "8801234567890" << "8801234567890";
    // "007.50" gives the plain text "7.5" and rounds half away from zero to 8. "+.5" gives "0.5"
    // and rounds to 1.
    QTest::newRow("leading and trailing zeros") << "007.50" << "7.5" << "8";
    QTest::newRow("negative zero") << "-0.0" << "0" << "0";
    QTest::newRow("small") << "1.5E-7" << "1.5E-7" << "0";
    QTest::newRow("ten thousandth") << "0.0001" << "0.0001" << "0";
    QTest::newRow("point first") << "+.5" << "0.5" << "1";
    QTest::newRow("large") << "1E+25" << "1E+25" << "";
    QTest::newRow("largest 64-bit") << "9223372036854775807" << "9223372036854775807" << "9223372036854775807";
    // The value itself is written out, but rounding its .5 up goes past the largest 64-bit value,
    // so there is no whole.
    QTest::newRow("past 64 bits by rounding") << "9223372036854775807.5" << "9223372036854775807.5" << "";
    // fromDouble writes the double's shortest text, so 2.5 stays 2.5 and rounds to 3, and a
    // barcode-sized double keeps every digit.
    QTest::newRow("double sum") << "double:0.30000000000000004" << "0.30000000000000004" << "0";
    QTest::newRow("double half") << "double:2.5" << "2.5" << "3";
    QTest::newRow("double barcode") << "double:8801043014830" << "8801043014830" << "8801043014830";
    QTest::newRow("exponent without digits") << "1e" << "" << "";
    QTest::newRow("point alone") << "." << "" << "";
    QTest::newRow("blank inside") << "1 000" << "" << "";
    QTest::newRow("grouping") << "1,000" << "" << "";
    QTest::newRow("not a number") << "nan" << "" << "";
    // A huge exponent is still a number. Its plain text comes out as "1E+1000000" and it has no
    // whole value.
    QTest::newRow("huge exponent") << "1e999999999999" << "1E+1000000" << "";
}

void TestWorkbook::decimals()
{
    QFETCH(QString, input);
    QFETCH(QString, plain);
    QFETCH(QString, whole);
    const std::optional<TWorkbookDecimal> d = input.startsWith(QLatin1String("double:"))
                                                  ? TWorkbookDecimal::fromDouble(input.mid(7).toDouble())
                                                  : TWorkbookDecimal::parse(input);
    if (plain.isEmpty()) {
        QVERIFY(!d);
        return;
    }
    QVERIFY(d);
    QCOMPARE(d->plainText(), plain);
    // has_value must match whether a whole was expected. The text is only compared when there is
    // one.
    const std::optional<qint64> w = d->roundedWhole();
    QCOMPARE(w.has_value(), !whole.isEmpty());
    if (w)
        QCOMPARE(QString::number(*w), whole);
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
