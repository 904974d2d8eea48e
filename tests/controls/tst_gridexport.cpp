/*
 * Tests the grid export. GridTableFromView turns what a QTableView shows into a GridTable: visible
 * columns in visual order, visible rows in proxy order, and group titles split from "group|title"
 * headers. ExportGrid and WriteGridFile then write that table as text, CSV, HTML, RTF or XLS. Each
 * written file is read back by an independent reader, either a Python script run through RunTool
 * or a strict RTF parser, and compared with textsOf of the same table. The XLS tests push the
 * string table and the row limit. Failed exports must show one warning through TestEnv and leave
 * an older file untouched.
 */
#include "GridExportFixture.h"

#include "app/Dialogs.h"
#include "controls/GridExport.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rows as a grid would list customers: number, name, phone, amount, remark.
std::unique_ptr<GridFixtureModel> customerModel()
{
    // The five rows stress every writer: a comma, quotes and markup, CR-LF and LF breaks, a tab, a
    // character outside the basic plane, braces and a backslash. The last row has empty texts.
    auto model = std::make_unique<GridFixtureModel>(
        QStringList{QStringLiteral("일련번호"), QStringLiteral("고객|성명"), QStringLiteral("고객|이동전화"),
                    QStringLiteral("매출금액"), QStringLiteral("비고")});
    // The numbers are plain ints, which the fixture's data() shows through toString. Only a
    // qlonglong would go through Money grouping.
    model->addRow({1, QStringLiteral("홍길동"), QStringLiteral("010-2468-1357"),
                   QVariant::fromValue(Money::fromWon(1234567)), QStringLiteral("comma, here")});
    model->addRow({2, QStringLiteral("김철수"), QStringLiteral("02-765-4321"),
                   QVariant::fromValue(Money::fromWon(-5000)), QStringLiteral("quote \"x\" <b>&amp; 'y'")});
    model->addRow({3, QStringLiteral("이영희"), QStringLiteral("0012"), QVariant::fromValue(Money::fromWon(12000)),
                   QStringLiteral("line1\r\nline2\nline3")});
    model->addRow({4, QStringLiteral("Émile 😀"), QStringLiteral("tab\there"), QVariant::fromValue(Money()),
                   QStringLiteral("{braces} \\back")});
    // fromRaw(5) reads back from XLS as 0.0005 and shows in the grid as 0.
    model->addRow({5, QString(), QString(), QVariant::fromValue(Money::fromRaw(5)), QString()});
    return model;
}

// Title rows and cell texts, as every format must give them back.
QVector<QStringList> textsOf(const GridTable& t)
{
    QVector<QStringList> out;
    // The group row is added only when the table has groups, as the writers put it above the
    // titles. Each cell contributes only its text; number and alignment are left out.
    if (t.hasGroups())
        out.append(t.groups);
    out.append(t.titles);
    for (const auto& row : t.rows) {
        QStringList cells;
        for (const GridCell& c : row)
            cells.append(c.text);
        out.append(cells);
    }
    return out;
}

// A JSON value that is not a string becomes an empty string through toString, so a reader that
// returned numbers would fail the comparison.
QVector<QStringList> fromJsonRows(const QJsonArray& rows)
{
    QVector<QStringList> out;
    for (const auto& r : rows) {
        QStringList cells;
        for (const auto& c : r.toArray())
            cells.append(c.toString());
        out.append(cells);
    }
    return out;
}

// Reads back what this writer puts into rich text: rows of \intbl ... \cell, ended by \row. Strict:
// only ASCII, balanced groups, and the escapes the writer uses.
QVector<QStringList> parseRtfTable(const QByteArray& rtf, QString* error)
{
    QVector<QStringList> rows;
    QStringList row;
    QString cell;
    int depth = 0;
    int skip = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char ch = rtf.at(i);
        // The writer must escape everything beyond ASCII, so any raw high byte is an error.
        if (uchar(ch) >= 0x80) {
            *error = QStringLiteral("non-ASCII byte at %1").arg(i);
            return {};
        }
        if (ch == '{') {
            ++depth;
        } else if (ch == '}') {
            if (--depth < 0) {
                *error = QStringLiteral("unbalanced }");
                return {};
            }
        } else if (ch == '\r' || ch == '\n') {
            // RTF ignores raw line ends; inside a cell, only \line gives a break.
            continue;
        } else if (ch == '\\') {
            const char next = i + 1 < rtf.size() ? rtf.at(i + 1) : '\0';
            // An escaped backslash or brace is a literal character, added only in the body group.
            if (next == '\\' || next == '{' || next == '}') {
                if (depth == 1)
                    cell += QChar(next);
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < rtf.size() && std::isalpha(uchar(rtf.at(j))))
                ++j;
            // No letters after the backslash means a control symbol other than the three escapes,
            // which this writer must not use.
            if (j == i + 1) {
                *error = QStringLiteral("unexpected control symbol at %1").arg(i);
                return {};
            }
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            // An optional sign and the digits form the parameter, and one space after it is part
            // of the control word. i is set to k - 1 because the loop adds one.
            int k = j;
            if (k < rtf.size() && (rtf.at(k) == '-' || std::isdigit(uchar(rtf.at(k)))))
                ++k;
            while (k < rtf.size() && std::isdigit(uchar(rtf.at(k))))
                ++k;
            const QByteArray param = rtf.mid(j, k - j);
            if (k < rtf.size() && rtf.at(k) == ' ')
                ++k;
            i = k - 1;
            if (depth != 1)
                continue;
            if (word == "u") {
                const int n = param.toInt();
                cell += QChar(char16_t(n < 0 ? n + 65536 : n));
                skip = 1;   // \uc1: the stand-in character that follows
            } else if (word == "line") {
                cell += u'\n';
            } else if (word == "tab") {
                cell += u'\t';
            } else if (word == "cell") {
                // \cell closes the current cell and \row closes the row, so a row is kept only
                // once it has been ended.
                row.append(cell);
                cell.clear();
            } else if (word == "row") {
                rows.append(row);
                row.clear();
            } else if (word == "pard") {
                // Any text gathered before \pard, such as paragraph setup, is dropped from the
                // cell.
                cell.clear();
            }
        } else if (skip > 0) {
            --skip;
        } else if (depth == 1) {
            cell += QChar(ch);
        }
    }
    // Rows are still returned when a group is left open; the caller checks error before it
    // compares them.
    if (depth != 0)
        *error = QStringLiteral("unbalanced {");
    return rows;
}

// utf-8-sig drops a leading byte-order mark if there is one, and newline='' lets the csv module
// keep line breaks inside quoted cells.
const char* kCsvReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f)), ensure_ascii=False))
)";

// A cell is repeated colspan times, so a group title that spans two columns reads back as two
// equal cells, like textsOf's group row. A <br> inside a cell becomes LF, and convert_charrefs
// turns entities back into characters.
const char* kHtmlReader = R"(
import json, sys
from html.parser import HTMLParser
class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.span, self.charset, self.title, self.in_title = [], None, 1, None, '', False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'meta' and 'charset' in a: self.charset = a['charset']
        elif tag == 'title': self.in_title = True
        elif tag == 'tr': self.rows.append([])
        elif tag in ('td', 'th'): self.cell, self.span = '', int(a.get('colspan', '1'))
        elif tag == 'br' and self.cell is not None: self.cell += '\n'
    def handle_endtag(self, tag):
        if tag == 'title': self.in_title = False
        elif tag in ('td', 'th'):
            self.rows[-1].extend([self.cell] * self.span)
            self.cell = None
    def handle_data(self, data):
        if self.in_title: self.title += data
        elif self.cell is not None: self.cell += data
r = Reader()
with open(sys.argv[1], encoding='utf-8') as f:
    r.feed(f.read())
r.close()
print(json.dumps({'rows': r.rows, 'charset': r.charset, 'title': r.title}, ensure_ascii=False))
)";

// Every cell with its type (1 text, 2 number, 0 empty), number format and boldness, and whatever
// the reader complained about.
const char* kXlsReader = R"(
import io, json, sys, xlrd
log = io.StringIO()
b = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=log)
sh = b.sheet_by_index(0)
def fmt(r, c):
    xf = b.xf_list[sh.cell_xf_index(r, c)]
    return [b.format_map[xf.format_key].format_str, bool(b.font_list[xf.font_index].bold)]
cells = [[[sh.cell_type(r, c), sh.cell_value(r, c)] + fmt(r, c) for c in range(sh.ncols)] for r in range(sh.nrows)]
print(json.dumps({'sheets': b.nsheets, 'name': sh.name, 'cells': cells, 'log': log.getvalue()}, ensure_ascii=False))
)";

// The big sheet: only its size, some cells and the complaints.
const char* kXlsSummary = R"(
import io, json, sys, xlrd
log = io.StringIO()
b = xlrd.open_workbook(sys.argv[1], logfile=log)
sh = b.sheet_by_index(0)
numbers = sum(1 for r in range(1, sh.nrows) if sh.cell_type(r, 0) == xlrd.XL_CELL_NUMBER)
pick = [sh.row_values(r) for r in (0, 1, sh.nrows // 2, sh.nrows - 1)]
print(json.dumps({'nrows': sh.nrows, 'ncols': sh.ncols, 'numbers': numbers, 'pick': pick, 'log': log.getvalue()},
                 ensure_ascii=False))
)";

// The index of the shared string table (which readers use to find strings fast): every entry must
// point at the header of the string it stands for, inside an SST or CONTINUE record.
const char* kExtSstCheck = R"(
import json, struct, sys, xlrd
from xlrd import compdoc
data = open(sys.argv[1], 'rb').read()
stream = compdoc.CompDoc(data, logfile=open('/dev/null', 'w')).get_named_stream('Workbook')
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
strings = []   # texts in the order they are first met, which is the order of the table
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        v = sheet.cell_value(r, c)
        if sheet.cell_type(r, c) == xlrd.XL_CELL_TEXT and v not in strings:
            strings.append(v)
pos, ext = 0, None
while pos < len(stream):
    rtype, size = struct.unpack_from('<HH', stream, pos)
    if rtype == 0x00FF:
        ext = stream[pos + 4: pos + 4 + size]
    if rtype == 0x000A and ext is not None:
        break
    pos += 4 + size
bad = []
per = struct.unpack_from('<H', ext, 0)[0]
entries = (len(ext) - 2) // 8
for j in range(entries):
    ib, cb, _ = struct.unpack_from('<IHH', ext, 2 + 8 * j)
    rtype = struct.unpack_from('<H', stream, ib - cb)[0]
    cch, flags = struct.unpack_from('<HB', stream, ib)
    want = strings[j * per]
    head = stream[ib + 3: ib + 3 + 2 * min(cch, 4)].decode('utf-16-le')
    if rtype not in (0x00FC, 0x003C) or cch != len(want) or flags != 1 or not want.startswith(head):
        bad.append(j)
print(json.dumps({'entries': entries, 'per': per, 'strings': len(strings), 'bad': bad}))
)";

// The script runs through -c with the file as sys.argv[1]. On failure the reason is logged and the
// null output parses to a null document, so the caller's type checks fail.
QJsonDocument runPython(const char* script, const QString& file)
{
    QString failure;
    const QByteArray out = RunTool(kPython, {QStringLiteral("-c"), QString::fromUtf8(script), file}, &failure);
    if (out.isNull())
        qWarning().noquote() << failure;
    return QJsonDocument::fromJson(out);
}

}  // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void tableFollowsTheView();
    void groupTitleCallback();
    void text();
    void csvReadBack();
    void htmlReadBack();
    void rtfReadBack();
    void xlsReadBack();
    void xlsLongStringTable();
    void xlsAtRowLimit();
    void xlsOverRowLimitKeepsOldFile();
    void unwritablePathIsReported();

private:
    // The model is declared before the view, so the view is destroyed first and never outlives its
    // model.
    struct Grid {
        std::unique_ptr<GridFixtureModel> model = customerModel();
        QTableView view;
        Grid() { view.setModel(model.get()); }
    };
    // Returns the path ExportGrid actually wrote, which is the name with the format's extension
    // added if needed, or an empty string on failure.
    QString exportTo(const QTableView& view, GridExportFormat format, const QString& name)
    {
        return ExportGrid(view, format, dir_.filePath(name));
    }
    // One temporary folder is shared by all the tests in this object, so each test writes under
    // its own file name.
    QTemporaryDir dir_;
};

// The extension is added unless the name's last three characters match it, ignoring case. So
// 'stockxls' keeps its name with no dot, 'report.html' ends in 'tml' and gets '.htm', and 'xs' is
// too short to match.
void TestGridExport::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare") << "stock" << "txt" << "stock.txt";
    QTest::newRow("same") << "stock.txt" << "txt" << "stock.txt";
    QTest::newRow("upper case") << "stock.TXT" << "txt" << "stock.TXT";
    QTest::newRow("other type") << "stock.csv" << "txt" << "stock.csv.txt";
    QTest::newRow("excel over csv") << "list.csv" << "xls" << "list.csv.xls";
    QTest::newRow("only the last three count") << "stockxls" << "xls" << "stockxls";
    QTest::newRow("shorter than three") << "xs" << "xls" << "xs.xls";
    QTest::newRow("html") << "report.html" << "htm" << "report.html.htm";
    QTest::newRow("korean") << "고객목록" << "rtf" << "고객목록.rtf";
}

void TestGridExport::fileName()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(GridExportFileName(name, extension), expected);
}

void TestGridExport::tableFollowsTheView()
{
    // Sorted by amount, highest first, without row 5's customer; the remark column hidden, the
    // amount column moved to the front, the row of 김철수 hidden.
    auto model = customerModel();
    // The filter on column 0 keeps numbers 1 to 4. Sorting by EditRole compares the int values, so
    // descending order gives 4, 3, 2, 1.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    proxy.setFilterKeyColumn(0);
    proxy.setFilterRegularExpression(QStringLiteral("^[1-4]$"));
    proxy.setSortRole(Qt::EditRole);
    proxy.sort(0, Qt::DescendingOrder);
    QTableView view;
    view.setModel(&proxy);
    // Hides the remark column and moves the amount column to the front, so the titles come out in
    // the order amount, number, name, phone.
    view.setColumnHidden(4, true);
    view.horizontalHeader()->moveSection(3, 0);
    view.setRowHidden(2, true);   // proxy row 2 = number 2 (4, 3, 2, 1)

    const GridTable t = GridTableFromView(view);
    // The "고객|" prefix becomes the group of two columns; columns without a prefix get an empty
    // group.
    QCOMPARE(t.titles, (QStringList{"매출금액", "일련번호", "성명", "이동전화"}));
    QCOMPARE(t.groups, (QStringList{"", "", "고객", "고객"}));
    QCOMPARE(t.rows.size(), 3);
    QCOMPARE(t.rows[0][2].text, QStringLiteral("Émile 😀"));
    QCOMPARE(t.rows[1][2].text, QStringLiteral("이영희"));
    QCOMPARE(t.rows[2][2].text, QStringLiteral("홍길동"));
    // The last row is customer 1. Its amount keeps the display text with separators, holds its
    // value in number and aligns right. The int number column parses to 1.0.
    QCOMPARE(t.rows[2][0].text, QStringLiteral("1,234,567"));
    QCOMPARE(t.rows[2][0].number, std::optional<double>(1234567.0));
    QVERIFY(t.rows[2][0].alignRight);
    QCOMPARE(t.rows[2][1].number, std::optional<double>(1.0));
    // A phone number or a code with leading zeros stays text.
    QVERIFY(!t.rows[1][3].number);
    QVERIFY(!t.rows[1][3].alignRight);
}

void TestGridExport::groupTitleCallback()
{
    Grid g;
    // The callback gets the logical column index. Logical columns 3 and 4 are the amount and the
    // remark, and an empty return means no group.
    const GridTable t = GridTableFromView(g.view, [](int logical) {
        return logical >= 3 ? QStringLiteral("금액") : QString();
    });
    QCOMPARE(t.titles[1], QStringLiteral("고객|성명"));   // the callback wins over the bar
    QCOMPARE(t.groups, (QStringList{"", "", "", "금액", "금액"}));

    // Without any '|' titles, groups is an empty list, not a list of empty strings.
    auto plain = std::make_unique<GridFixtureModel>(QStringList{"a", "b"});
    QTableView view;
    view.setModel(plain.get());
    QVERIFY(!GridTableFromView(view).hasGroups());
    QVERIFY(GridTableFromView(view).groups.isEmpty());
}

void TestGridExport::text()
{
    Grid g;
    // The bare name "list" gets the .txt extension.
    const QString path = exportTo(g.view, GridExportFormat::Text, QStringLiteral("list"));
    QCOMPARE(path, dir_.filePath(QStringLiteral("list.txt")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The three leading bytes are checked here and stripped with mid(3) before the lines are
    // split. Every line ends in CR-LF.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // Split gives two title lines, five rows and one empty piece after the final CR-LF: 2 + 5 + 1
    // = 8.
    QCOMPARE(lines.size(), 2 + 5 + 1);
    // The group line has one field per column, empty where a column has no group, so five fields
    // are separated by four tabs.
    QCOMPARE(lines[0], QStringLiteral("\t고객\t고객\t\t"));
    QCOMPARE(lines[1], QStringLiteral("일련번호\t성명\t이동전화\t매출금액\t비고"));
    QCOMPARE(lines[2], QStringLiteral("1\t홍길동\t010-2468-1357\t1,234,567\tcomma, here"));
    // Line breaks and tabs inside a cell never start a row or a column.
    QCOMPARE(lines[4], QStringLiteral("3\t이영희\t0012\t12,000\tline1 line2 line3"));
    QCOMPARE(lines[5], QStringLiteral("4\tÉmile 😀\ttab here\t0\t{braces} \\back"));
    // The last row leaves name, phone and remark empty, and its fraction of a won shows as 0.
    QCOMPARE(lines[6], QStringLiteral("5\t\t\t0\t"));
}

void TestGridExport::csvReadBack()
{
    Grid g;
    // An extension in upper case already matches, so no second .csv is added.
    const QString path = exportTo(g.view, GridExportFormat::Csv, QStringLiteral("list.CSV"));
    QCOMPARE(path, dir_.filePath(QStringLiteral("list.CSV")));
    const QJsonDocument doc = runPython(kCsvReader, path);
    QVERIFY(doc.isArray());
    // The CSV must give back the group row, the titles and every cell exactly, with commas, quotes
    // and line breaks intact.
    QCOMPARE(fromJsonRows(doc.array()), textsOf(GridTableFromView(g.view)));
}

void TestGridExport::htmlReadBack()
{
    Grid g;
    const QString path = exportTo(g.view, GridExportFormat::Html, QStringLiteral("고객목록"));
    // The Korean base name gets .htm, and the reader expects it back as the page title.
    QVERIFY(path.endsWith(QStringLiteral("고객목록.htm")));
    const QJsonDocument doc = runPython(kHtmlReader, path);
    QVERIFY(doc.isObject());
    QCOMPARE(doc[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    QCOMPARE(doc[QStringLiteral("title")].toString(), QStringLiteral("고객목록"));
    QVector<QStringList> expected = textsOf(GridTableFromView(g.view));
    // The reader yields LF both for a <br> and, through Python's default newline translation, for
    // a raw CR-LF, so the expected cells use LF.
    for (QStringList& row : expected)
        for (QString& cell : row)
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(fromJsonRows(doc[QStringLiteral("rows")].toArray()), expected);
}

void TestGridExport::rtfReadBack()
{
    Grid g;
    const QString path = exportTo(g.view, GridExportFormat::Rtf, QStringLiteral("list"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QString error;
    const QVector<QStringList> rows = parseRtfTable(rtf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVector<QStringList> expected = textsOf(GridTableFromView(g.view));
    // The parser turns each \line into one LF, so the expected CR-LF is compared as LF.
    for (QStringList& row : expected)
        for (QString& cell : row)
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(rows, expected);

    // An independent reader finds the Korean texts too (its HTML output keeps them as numeric
    // character references).
    QString failure;
    // An external RTF converter run with --html; its output writes non-ASCII text as numeric
    // references.
    const QByteArray html = RunTool(QStringLiteral("unrtf"), {QStringLiteral("--html"), path}, &failure);
    QVERIFY2(!html.isNull(), qPrintable(failure));
    QString text;
    const QString raw = QString::fromUtf8(html);
    const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    qsizetype at = 0;
    // Each &#N; is replaced by the UTF-16 code unit N, and the text between matches is kept; for
    // example, &#65; becomes 'A'.
    for (auto it = reference.globalMatch(raw); it.hasNext();) {
        const auto m = it.next();
        text += raw.mid(at, m.capturedStart() - at) + QChar(char16_t(m.captured(1).toUInt()));
        at = m.capturedEnd();
    }
    text += raw.mid(at);
    // Only the presence of these words is checked, not their order or their cells.
    for (const char* word : {"홍길동", "김철수", "이영희", "이동전화", "1,234,567"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);
}

void TestGridExport::xlsReadBack()
{
    Grid g;
    // 'list.csv' does not end in xls, so the file becomes list.csv.xls.
    const QString path = exportTo(g.view, GridExportFormat::Xls, QStringLiteral("list.csv"));
    QCOMPARE(path, dir_.filePath(QStringLiteral("list.csv.xls")));
    const QJsonDocument doc = runPython(kXlsReader, path);
    QVERIFY(doc.isObject());
    // An empty log means xlrd reported no complaint while reading the file.
    QCOMPARE(doc[QStringLiteral("log")].toString(), QString());
    QCOMPARE(doc[QStringLiteral("sheets")].toInt(), 1);
    const QJsonArray cells = doc[QStringLiteral("cells")].toArray();
    // Two title rows and five data rows. Sheet row r holds customer r - 1, so row 4 is customer 3.
    QCOMPARE(cells.size(), 2 + 5);
    auto cell = [&](int r, int c) -> QJsonArray { return cells[r].toArray()[c].toArray(); };
    auto type = [&](int r, int c) { return cell(r, c)[0].toInt(); };
    auto value = [&](int r, int c) -> QJsonValue { return cell(r, c)[1]; };

    // Titles: bold texts, the group row above.
    QCOMPARE(value(0, 1).toString(), QStringLiteral("고객"));
    // The number column has no group, so its group-row cell stays empty rather than holding an
    // empty text.
    QCOMPARE(type(0, 0), 0);
    QCOMPARE(value(1, 3).toString(), QStringLiteral("매출금액"));
    QVERIFY(cell(1, 3)[3].toBool());
    // Money and numbers are numbers; grouped display keeps its thousands separators as a format.
    QCOMPARE(type(2, 3), 2);
    QCOMPARE(value(2, 3).toDouble(), 1234567.0);
    QCOMPARE(cell(2, 3)[2].toString(), QStringLiteral("#,##0"));
    QVERIFY(!cell(2, 3)[3].toBool());
    QCOMPARE(value(3, 3).toDouble(), -5000.0);
    // A fraction the grid rounds away stays exact, shown rounded.
    QCOMPARE(value(6, 3).toDouble(), 0.0005);
    QCOMPARE(cell(6, 3)[2].toString(), QStringLiteral("#,##0"));
    // Column 0 shows plain digits, so it keeps the General format but is still stored as a number.
    QCOMPARE(cell(2, 0)[2].toString(), QStringLiteral("General"));
    QCOMPARE(type(2, 0), 2);
    QCOMPARE(value(4, 0).toDouble(), 3.0);
    // Texts exactly, Korean, other scripts and characters outside the basic plane included.
    QCOMPARE(type(2, 2), 1);
    QCOMPARE(value(2, 2).toString(), QStringLiteral("010-2468-1357"));
    // A text with leading zeros stays text, so the zeros are not lost to a number.
    QCOMPARE(value(4, 2).toString(), QStringLiteral("0012"));
    QCOMPARE(value(2, 1).toString(), QStringLiteral("홍길동"));
    QCOMPARE(value(5, 1).toString(), QStringLiteral("Émile 😀"));
    QCOMPARE(value(3, 4).toString(), QStringLiteral("quote \"x\" <b>&amp; 'y'"));
    // XLS keeps CR-LF and LF exactly as they were in the cell, unlike the HTML and RTF checks.
    QCOMPARE(value(4, 4).toString(), QStringLiteral("line1\r\nline2\nline3"));
    // An empty name is written as an empty cell (type 0), not as an empty text.
    QCOMPARE(type(6, 1), 0);
}

void TestGridExport::xlsLongStringTable()
{
    // Enough long texts to carry the shared string table over many continuation records, with
    // strings cut at record boundaries at every possible position.
    GridTable t;
    t.titles = QStringList{QStringLiteral("이름"), QStringLiteral("금액")};
    for (int i = 0; i < 3000; ++i) {
        // Each name is unique through its number, and its length varies with i % 97. For example,
        // i = 150 gives "고객 150 " followed by 53 copies of u'가' + 0.
        const QString name = QStringLiteral("고객 %1 ").arg(i) + QString(i % 97, QChar(u'가' + i % 50));
        // The amount cell carries a number, so it is written as a number and never enters the
        // shared string table.
        t.rows.append({GridCell{name, std::nullopt, false}, GridCell{QString::number(i), double(i), true}});
    }
    const QString path = dir_.filePath(QStringLiteral("long.xls"));
    QString error;
    // WriteGridFile writes the table directly, without a view, and reports a failure through
    // error.
    QVERIFY2(WriteGridFile(t, GridExportFormat::Xls, path, &error), qPrintable(error));
    const QJsonDocument doc = runPython(kXlsReader, path);
    QCOMPARE(doc[QStringLiteral("log")].toString(), QString());
    const QJsonArray cells = doc[QStringLiteral("cells")].toArray();
    QCOMPARE(cells.size(), 3001);
    for (int i = 0; i < 3000; ++i) {
        const QJsonArray row = cells[i + 1].toArray();
        QCOMPARE(row[0].toArray()[1].toString(), t.rows[i][0].text);
        QCOMPARE(row[1].toArray()[1].toDouble(), double(i));
    }

    const QJsonDocument index = runPython(kExtSstCheck, path);
    // There are 3002 distinct texts: 2 titles plus 3000 names.
    QCOMPARE(index[QStringLiteral("strings")].toInt(), 3002);
    // With 24 strings per entry, ceil(3002 / 24) = 126 entries, within the limit; 23 per entry
    // would need 131.
    QCOMPARE(index[QStringLiteral("per")].toInt(), 24);   // at most 128 entries
    QCOMPARE(index[QStringLiteral("entries")].toInt(), 126);
    // An empty list means every entry j points at the header of string j × 24.
    QCOMPARE(index[QStringLiteral("bad")].toArray(), QJsonArray());
}

void TestGridExport::xlsAtRowLimit()
{
    // A full sheet, titles and 65535 rows: a file so large that its allocation table needs more
    // sectors than the header lists.
    GridTable t;
    t.titles = QStringList{QStringLiteral("번호"), QStringLiteral("고객명"), QStringLiteral("주소"),
                           QStringLiteral("비고")};
    // Together with the title row, the sheet ends up holding exactly kXlsMaxRows rows.
    const int n = kXlsMaxRows - 1;
    t.rows.reserve(n);
    for (int i = 0; i < n; ++i)
        t.rows.append({GridCell{QString::number(i), double(i), true},
                       GridCell{QStringLiteral("고객명 %1 가나다라마바사").arg(i), std::nullopt, false},
                       GridCell{QStringLiteral("서울시 종로구 %1번지 아파트").arg(i), std::nullopt, false},
                       GridCell{QStringLiteral("비고 %1 ABCDEFGHIJ").arg(i), std::nullopt, false}});
    const QString path = dir_.filePath(QStringLiteral("full.xls"));
    QString error;
    QVERIFY2(WriteGridFile(t, GridExportFormat::Xls, path, &error), qPrintable(error));
    // The file must be bigger than 109 × 128 × 512 = 7,143,424 bytes, so that the case the comment
    // describes is really reached.
    QVERIFY(QFileInfo(path).size() > 109LL * 128 * 512);
    const QJsonDocument doc = runPython(kXlsSummary, path);
    QCOMPARE(doc[QStringLiteral("log")].toString(), QString());
    // The title row plus the n data rows.
    QCOMPARE(doc[QStringLiteral("nrows")].toInt(), kXlsMaxRows);
    QCOMPARE(doc[QStringLiteral("ncols")].toInt(), 4);
    // Column 0 is counted from the first data row on, and every data row must hold a number there.
    QCOMPARE(doc[QStringLiteral("numbers")].toInt(), n);
    // Index 3 of pick is the sheet's last row, nrows - 1.
    const QJsonArray last = doc[QStringLiteral("pick")].toArray()[3].toArray();
    QCOMPARE(last[0].toDouble(), double(n - 1));
    QCOMPARE(last[1].toString(), QStringLiteral("고객명 %1 가나다라마바사").arg(n - 1));
    QCOMPARE(last[3].toString(), QStringLiteral("비고 %1 ABCDEFGHIJ").arg(n - 1));
}

void TestGridExport::xlsOverRowLimitKeepsOldFile()
{
    // TestEnv records the dialogs, so the warning can be checked without a window.
    TestEnv env;
    auto model = std::make_unique<GridFixtureModel>(QStringList{QStringLiteral("번호")});
    for (int i = 0; i < kXlsMaxRows; ++i)   // with the title row one more than a sheet holds
        model->addRow({i});
    QTableView view;
    view.setModel(model.get());
    const QString path = dir_.filePath(QStringLiteral("old.xls"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An earlier file at the same path, which the failed export must leave unchanged.
        f.write("older export");
    }
    // Too many rows makes ExportGrid return an empty string after one warning that names the
    // limit.
    QCOMPARE(ExportGrid(view, GridExportFormat::Xls, path), QString());
    QCOMPARE(env.dialogs().shown().size(), size_t(1));
    QCOMPARE(env.dialogs().last()->title, QStringLiteral("저장 오류"));
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Warning);
    QVERIFY(env.dialogs().last()->text.contains(QStringLiteral("65536")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("older export"));
    // No leftover file with the same stem lies beside it; only old.xls matches old*.
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("old*")}, QDir::Files), QStringList{"old.xls"});

    // One row fewer fits.
    model = std::make_unique<GridFixtureModel>(QStringList{QStringLiteral("번호")});
    for (int i = 0; i < kXlsMaxRows - 1; ++i)
        model->addRow({i});
    view.setModel(model.get());
    // One row fewer fits, and the export returns the path, writing over the older content.
    QCOMPARE(ExportGrid(view, GridExportFormat::Xls, path), path);
}

void TestGridExport::unwritablePathIsReported()
{
    TestEnv env;
    Grid g;
    // The folder does not exist. The warning text shows list.csv, so the extension was added
    // before the write failed, and no file is created.
    const QString missing = dir_.filePath(QStringLiteral("no such folder/list"));
    QCOMPARE(ExportGrid(g.view, GridExportFormat::Csv, missing), QString());
    QCOMPARE(env.dialogs().shown().size(), size_t(1));
    QCOMPARE(env.dialogs().last()->title, QStringLiteral("저장 오류"));
    QVERIFY(env.dialogs().last()->text.contains(QStringLiteral("list.csv")));
    QVERIFY(!QFileInfo::exists(missing + QStringLiteral(".csv")));

    // A folder where the file should go.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("taken.htm")));
    QCOMPARE(ExportGrid(g.view, GridExportFormat::Html, dir_.filePath(QStringLiteral("taken"))), QString());
    QCOMPARE(env.dialogs().shown().size(), size_t(2));
    QVERIFY(QFileInfo(dir_.filePath(QStringLiteral("taken.htm"))).isDir());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
