/*
 * Prints grid tables to PDF and checks the result by reading it back with command-line PDF tools:
 * page text for titles, header rows, the printed-on line, page numbers and row order, a rendered
 * picture for drawn glyphs, and the font list for embedded fonts. A fixed clock is installed for
 * the whole run so the printed-on line is predictable. Every PDF is written into one temporary
 * directory owned by the test object. customerTable builds the sample rows, while pdfPages,
 * squeezed and holds turn PDF text into strings that can be compared without regard to blanks. The
 * last test builds a print preview from a table view and counts its pages instead.
 */
#include "GridExportFixture.h"

#include "app/Clock.h"
#include "controls/GridPrint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Four columns with rows numbered from 1. Names and phone suffixes are zero-padded (i = 7 gives
// 고객007 and 010-1234-0007), and the amount is i * 1000 in grouped text with its numeric value, so
// row 150 shows 150,000.
GridTable customerTable(int rows)
{
    GridTable t;
    t.titles = QStringList{QStringLiteral("일련번호"), QStringLiteral("고객성명"), QStringLiteral("이동전화"),
                           QStringLiteral("미수금액")};
    for (int i = 1; i <= rows; ++i) {
        const Money amount = Money::fromWon(i * 1000);
        t.rows.append({GridCell{QString::number(i), double(i), true},
                       GridCell{QStringLiteral("고객%1").arg(i, 3, 10, QLatin1Char('0')), std::nullopt, false},
                       GridCell{QStringLiteral("010-1234-%1").arg(i, 4, 10, QLatin1Char('0')), std::nullopt, false},
                       GridCell{amount.toGroupedText(), double(amount.won()), true}});
    }
    return t;
}

// The pages of a PDF as text (pdftotext keeps the reading order; pages are split at form feeds).
QStringList pdfPages(const QString& path)
{
    QString failure;
    // -layout keeps the columns in reading order, and - sends the text to standard output. A null
    // result means the tool failed, and the caller gets no pages.
    const QByteArray out = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")},
                                   &failure);
    if (out.isNull()) {
        qWarning().noquote() << failure;
        return {};
    }
    // pdftotext ends each page with a form feed, so the split leaves an empty last piece, which is
    // dropped.
    QStringList pages = QString::fromUtf8(out).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Compared without blanks: the embedded Korean font's blank glyph reads back as U+0001, and the
// reader's layout adds blanks between columns.
QString squeezed(QString text)
{
    // For example, "Page. 1" becomes "Page.1".
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{1}]+")));
    return text;
}

// Both sides are squeezed, so blanks inside a title need not match the reader's spacing.
bool holds(const QString& page, const QString& text) { return squeezed(page).contains(squeezed(text)); }

}  // namespace

class TestGridPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesCarryTitlesAndNumbers();
    void printedOnLine_data();
    void printedOnLine();
    void wideGridFitsThePage();
    void emptyGridPrintsTitles();
    void groupTitles();
    void koreanRendersInPicture();
    void previewOfAView();

private:
    // Returns the path even when printing failed, after a warning. The page checks then fail on an
    // empty page list.
    QString pdf(const GridTable& t, const GridPrintOptions& o, const QString& name)
    {
        const QString path = dir_.filePath(name);
        QString error;
        if (!PrintGridTableToPdf(t, o, path, &error))
            qWarning().noquote() << error;
        return path;
    }
    // Holds every PDF and PNG that the tests write.
    QTemporaryDir dir_;
};

void TestGridPrint::initTestCase()
{
    // A fixed clock makes the printed-on line known in advance. It is installed once for all tests
    // and removed in cleanupTestCase.
    Clock::install(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 3))));
}

void TestGridPrint::cleanupTestCase() { Clock::install(nullptr); }

void TestGridPrint::pagesCarryTitlesAndNumbers()
{
    GridPrintOptions o;
    o.title = QStringLiteral("미수 고객 현황");
    // 150 rows spill onto at least two pages.
    const QString path = pdf(customerTable(150), o, QStringLiteral("list.pdf"));
    const QStringList pages = pdfPages(path);
    QVERIFY(pages.size() >= 2);

    QVERIFY(holds(pages[0], QStringLiteral("미수 고객 현황")));
    QVERIFY(holds(pages[0], QStringLiteral("출력일 : 2026-12-17")));
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QString& page = pages[p];
        if (p > 0) {
            // The title and the printed-on line appear on the first page only.
            QVERIFY(!holds(page, QStringLiteral("미수 고객 현황")));
            QVERIFY(!page.contains(QStringLiteral("출력일")));
        }
        // customerTable(0) yields just the titles, which every page must repeat.
        for (const QString& title : customerTable(0).titles)
            QVERIFY2(page.contains(title), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(title)));
        // With blanks squeezed out, each page ends with its number, so the second page ends with
        // Page.2.
        QVERIFY2(squeezed(page).endsWith(QStringLiteral("Page.%1").arg(p + 1)), qPrintable(page.right(200)));
        // The rows go on where the previous page stopped, in order, none lost or repeated.
        const QRegularExpression rowName(QStringLiteral("고객(\\d{3})"));
        // next carries over from page to page, so the rows must run 1, 2, 3 and on with no gap or
        // repeat. A value of 151 after the loop means all 150 rows were seen.
        for (auto it = rowName.globalMatch(page); it.hasNext();)
            QCOMPARE(it.next().captured(1).toInt(), next++);
    }
    QCOMPARE(next, 151);
    QVERIFY(pages.last().contains(QStringLiteral("150,000")));
}

void TestGridPrint::printedOnLine_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("dateLine");
    QTest::addColumn<QString>("footerLine");
    QTest::newRow("short date") << "yyyy-MM-dd" << "Page. &[Page]" << "출력일 : 2026-12-17" << "Page. 1";
    QTest::newRow("date and time") << "yyyy.MM.dd HH:mm:ss" << "Page. &[Page]" << "출력일 : 2026.12.17 09:05:03"
                                   << "Page. 1";
    QTest::newRow("page number only") << "yyyy-MM-dd" << "&[Page]" << "출력일 : 2026-12-17" << "1";
    // An empty format prints no printed-on line at all.
    QTest::newRow("no date line") << "" << "Page. &[Page]" << "" << "Page. 1";
}

void TestGridPrint::printedOnLine()
{
    QFETCH(QString, format);
    QFETCH(QString, footer);
    QFETCH(QString, dateLine);
    QFETCH(QString, footerLine);
    GridPrintOptions o;
    o.title = QStringLiteral("상품 재고 현황  [기준 :2026-12-17]");
    o.printedOnFormat = format;
    o.footer = footer;
    // Three rows fit on one page.
    const QStringList pages = pdfPages(pdf(customerTable(3), o, QStringLiteral("short.pdf")));
    QCOMPARE(pages.size(), 1);
    QVERIFY(holds(pages[0], o.title));
    if (dateLine.isEmpty())
        QVERIFY(!pages[0].contains(QStringLiteral("출력일")));
    else
        QVERIFY(holds(pages[0], dateLine));
    // The footer is the last non-empty line of the page.
    const QStringList lines = pages[0].split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(squeezed(lines.last()), squeezed(footerLine));
}

void TestGridPrint::wideGridFitsThePage()
{
    // Thirty columns and a long remark: everything lands on the page, the long text wrapped.
    GridTable t;
    for (int c = 1; c <= 30; ++c)
        t.titles.append(QStringLiteral("항목%1").arg(c));
    QVector<GridCell> row;
    for (int c = 1; c <= 30; ++c)
        row.append(GridCell{QStringLiteral("값%1").arg(c), std::nullopt, false});
    row[29].text = QStringLiteral("마지막열 긴 비고 내용이 여러 줄로 나뉘어 인쇄됩니다 끝");
    t.rows.append(row);
    const QStringList pages = pdfPages(pdf(t, GridPrintOptions(), QStringLiteral("wide.pdf")));
    QCOMPARE(pages.size(), 1);
    for (int c = 1; c <= 30; ++c)
        QVERIFY2(pages[0].contains(QRegularExpression(QStringLiteral("항목%1(?!\\d)").arg(c))), qPrintable(QString::number(c)));
    // Checked word by word, since wrapping can split the remark across lines.
    for (const char* word : {"마지막열", "여러", "인쇄됩니다", "끝"})
        QVERIFY2(pages[0].contains(QString::fromUtf8(word)), word);
    QVERIFY(holds(pages[0], QStringLiteral("Page. 1")));
}

void TestGridPrint::emptyGridPrintsTitles()
{
    // Even with no rows, one page carries the title row and the page number.
    const QStringList pages = pdfPages(pdf(customerTable(0), GridPrintOptions(), QStringLiteral("empty.pdf")));
    QCOMPARE(pages.size(), 1);
    QVERIFY(holds(pages[0], QStringLiteral("일련번호 고객성명 이동전화 미수금액")));
    QVERIFY(squeezed(pages[0]).endsWith(QStringLiteral("Page.1")));
}

void TestGridPrint::groupTitles()
{
    GridTable t = customerTable(2);
    // An empty string leaves a column ungrouped; two neighbouring columns with the same group
    // title share one title over both.
    t.groups = QStringList{QString(), QStringLiteral("고객정보"), QStringLiteral("고객정보"), QString()};
    const QStringList pages = pdfPages(pdf(t, GridPrintOptions(), QStringLiteral("groups.pdf")));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].count(QStringLiteral("고객정보")), 1);   // one title over both columns
    QVERIFY(pages[0].contains(QStringLiteral("고객성명")));
}

void TestGridPrint::koreanRendersInPicture()
{
    GridPrintOptions o;
    o.title = QStringLiteral("고객목록 인쇄 시험");
    const QString path = pdf(customerTable(40), o, QStringLiteral("picture.pdf"));
    QString failure;
    const QString prefix = dir_.filePath(QStringLiteral("page"));
    // Renders only page 1 at 60 dpi into prefix.png; -singlefile leaves the page number out of the
    // file name.
    QVERIFY2(!RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-singlefile"), path, prefix},
                      &failure)
                  .isNull(),
             qPrintable(failure));
    QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // Something dark was drawn in the title area (the glyphs), not empty boxes only.
    int dark = 0;
    // Scans the top eighth of the page, where the title is drawn, counting pixels darker than
    // mid-gray.
    for (int y = 0; y < page.height() / 8; ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    QVERIFY(dark > 50);
    // Kept for a look when asked to.
    const QString keep = qEnvironmentVariable("VAREN_GRIDPRINT_PNG");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the old copies are removed first.
        QFile::remove(keep);
        QFile::copy(prefix + QStringLiteral(".png"), keep);
        QFile::remove(keep + QStringLiteral(".pdf"));
        QFile::copy(path, keep + QStringLiteral(".pdf"));
    }
    // Fonts are embedded, so the page looks the same everywhere.
    const QString fonts = QString::fromUtf8(RunTool(QStringLiteral("pdffonts"), {path}));
    // pdffonts lists the fonts in the file; the check looks for the Nanum family name.
    QVERIFY2(fonts.contains(QStringLiteral("Nanum")), qPrintable(fonts));
}

void TestGridPrint::previewOfAView()
{
    GridFixtureModel model({QStringLiteral("번호"), QStringLiteral("이름")});
    for (int i = 1; i <= 150; ++i)
        model.addRow({i, QStringLiteral("고객%1").arg(i)});
    QTableView view;
    view.setModel(&model);
    GridPrintOptions o;
    o.title = QStringLiteral("고객 등록 현황");
    // The preview works from the table built from the view; its title sets both the window title
    // and the printer's document name.
    GridPrintPreview preview(GridTableFromView(view), o);
    QCOMPARE(preview.windowTitle(), QStringLiteral("고객 등록 현황"));
    QCOMPARE(preview.printer()->docName(), QStringLiteral("고객 등록 현황"));
    QCOMPARE(preview.printer()->pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(preview.table().rows.size(), 150);
    auto* widget = preview.findChild<QPrintPreviewWidget*>();
    QVERIFY(widget);
    widget->updatePreview();
    // Once the pages are laid out, 150 rows need at least two of them.
    QVERIFY(widget->pageCount() >= 2);
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
