// The grid view headless: titles in two levels, sorting by clicking titles, the filter row with
// the footer following it, hiding columns, and layouts through varenstd.ini.
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/IniFile.h"
#include "app/Money.h"
#include "controls/GridHeader.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "support/TestEnv.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Wraps a won amount as Money inside a QVariant, the form the money columns take in appended rows.
QVariant won(qint64 w) { return QVariant::fromValue(Money::fromWon(w)); }

// The history grid of the customer sales window, a few rows.
QList<GridColumn> salesColumns()
{
    // The tests use these column positions as indices: 0 kind, 1 time, 2 sale, 3 cash, 4 card, 5
    // memo, 6 item count, 7 sale code. The titles containing " | " put columns 3 and 4 under one
    // group band. Kind shows a fixed footer text, sale and cash sum their values, and card has no
    // footer.
    const QString money = QStringLiteral("##,###,##0");
    GridColumn kind(QStringLiteral("SGJONG"), QStringLiteral("구분"));
    kind.footer = GridFooter::Text;
    kind.footerText = QStringLiteral("합계");
    GridColumn sale(QStringLiteral("SSALEPAY"), QStringLiteral("판매금액"), GridType::Money, money);
    sale.footer = GridFooter::Sum;
    GridColumn cash(QStringLiteral("SCASHPAY"), QStringLiteral("입금액 | 현금"), GridType::Money, money);
    cash.footer = GridFooter::Sum;
    GridColumn card(QStringLiteral("SCARDPAY"), QStringLiteral("입금액 | 카드"), GridType::Money, money);
    GridColumn items(QStringLiteral("SITEMS"), QStringLiteral("품목수"), GridType::Integer, money);
    // Hidden at first, but the user may show it. Column 7 can never be shown.
    items.visible = false;
    GridColumn code(QStringLiteral("SALECODE"), QStringLiteral("판매코드"));
    code.neverShown = true;
    GridColumn memo(QStringLiteral("SBIGO"), QStringLiteral("비고"));
    // The list order differs from the build order: memo comes before items and code, so it sits at
    // index 5.
    return {kind,
            GridColumn(QStringLiteral("SDATETIME"), QStringLiteral("거래일시"), GridType::DateTime,
                       QStringLiteral("yyyy.MM.dd hh:mm:ss")),
            sale, cash, card, memo, items, code};
}

// Rows 0 and 2 are of kind 판매. Ordered by time, the rows run 2, 0, 3, 1. Sale sums to 30,000 +
// 9,000 = 39,000 and cash to 20,000 + 5,000 + 9,000 + 100,000 = 134,000.
void fillSales(GridModel& m)
{
    m.setColumns(salesColumns());
    const auto at = [](int day, int hour) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0)); };
    m.appendRow({QStringLiteral("판매"), at(5, 10), won(30000), won(20000), won(10000), QStringLiteral("김밥"), 2, QStringLiteral("A")});
    m.appendRow({QStringLiteral("입금"), at(6, 11), won(0), won(5000), won(0), QStringLiteral("미수 입금"), 0, QStringLiteral("B")});
    m.appendRow({QStringLiteral("판매"), at(4, 9), won(9000), won(9000), won(0), QString(), 1, QStringLiteral("C")});
    m.appendRow({QStringLiteral("선불"), at(6, 9), won(0), won(100000), won(0), QStringLiteral("선불 충전"), 0, QStringLiteral("D")});
}

// Reads display strings through the view's model, which is the sorting and filtering layer. The
// list therefore comes out in shown order, with rows filtered out missing and each value
// formatted.
QStringList column(const GridView& view, int c)
{
    QStringList out;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        out << view.model()->index(r, c).data().toString();
    return out;
}

// Centre of a section's title row, in header viewport coordinates. The y value skips the group
// band: with a band of 20 and rows of 24 it lands at 32, so clicks hit the title and not the band.
QPoint titlePoint(GridView& view, int logical)
{
    GridHeader* h = view.gridHeader();
    return {h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->bandHeight() + h->rowHeight() / 2};
}

} // namespace

// Each private slot is one QtTest case. layoutInABrokenFile_data feeds rows to the case of the
// same name.
class TestGridView : public QObject {
    Q_OBJECT
private slots:
    void paintsTwoLevelTitlesAndFooter();
    void clickingTitlesSorts();
    void filterRowNarrowsRowsAndFooter();
    void hideAndShowColumns();
    void layoutRoundTripThroughIni();
    void layoutOfAnOlderColumnSet();
    void layoutInABrokenFile_data();
    void layoutInABrokenFile();
    void reloadKeepsWhatTheUserDid();
    void flagsToggleWhereAllowed();
};

void TestGridView::paintsTwoLevelTitlesAndFooter()
{
    GridModel m;
    fillSales(m);
    GridView view;
    view.setGridModel(&m);
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    GridHeader* h = view.gridHeader();
    QVERIFY(h->bandHeight() > 0);
    // The header is a group band above one title row, so its height is their sum.
    QCOMPARE(h->height(), h->bandHeight() + h->rowHeight());
    // What exporters and printing read.
    QCOMPARE(view.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("입금액 | 현금"));
    // Money is displayed through its column format: won(30000) with ##,###,##0 gives 30,000.
    QCOMPARE(view.model()->index(0, 2).data().toString(), QStringLiteral("30,000"));
    // Column 6 starts hidden through visible = false, column 7 through neverShown.
    QVERIFY(view.isColumnHidden(6));
    QVERIFY(view.isColumnHidden(7));

    QVERIFY(view.footerVisible());
    QWidget* footer = view.footerWidget();
    QVERIFY(footer->isVisible());
    // The footer sits directly under the viewport, starting one pixel past its bottom edge.
    QCOMPARE(footer->geometry().top(), view.viewport()->geometry().bottom() + 1);
    // The cash footer sums all four rows: 134,000.
    QCOMPARE(view.proxy()->footerText(3), QStringLiteral("134,000"));

    const QImage image = view.grab().toImage();
    QVERIFY(!image.isNull());
    // grab() works in device pixels, so the image is the widget size times its pixel ratio.
    QCOMPARE(image.size(), view.size() * image.devicePixelRatio());
    // Painted: more than one colour in the header band and in the footer.
    QSet<QRgb> headerColours;
    QSet<QRgb> footerColours;
    const int fy = footer->geometry().center().y();
    // Every second pixel across the width is sampled, at mid-height of the band and of the footer.
    // A single colour would mean nothing was drawn there.
    for (int x = 0; x < image.width(); x += 2) {
        headerColours.insert(image.pixel(x, view.horizontalHeader()->geometry().top() + h->bandHeight() / 2));
        footerColours.insert(image.pixel(x, fy));
    }
    QVERIFY(headerColours.size() > 1);
    QVERIFY(footerColours.size() > 1);

    // Without groups the band goes.
    m.setColumnTitle(3, QStringLiteral("현금"));
    m.setColumnTitle(4, QStringLiteral("카드"));
    QCOMPARE(h->bandHeight(), 0);
    QCOMPARE(h->height(), h->rowHeight());
    // A single grouped column is enough to bring the band back.
    m.setColumnTitle(3, QStringLiteral("입금액 | 현금"));
    QCOMPARE(h->height(), h->bandHeight() + h->rowHeight());
    // Hiding the only grouped column drops the band as well.
    view.setColumnHidden(3, true);
    // QTRY_COMPARE polls while events are processed, so the check also holds if the header
    // recomputes its height only after the hide is handled.
    QTRY_COMPARE(h->height(), h->rowHeight());
}

void TestGridView::clickingTitlesSorts()
{
    GridModel m;
    fillSales(m);
    GridView view;
    view.setGridModel(&m);
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget* vp = view.gridHeader()->viewport();

    // A plain click on the time title sorts ascending: rows 2, 0, 3, 1 give memos "", 김밥, 선불 충전,
    // 미수 입금. A second click on the same title reverses that order.
    QTest::mouseClick(vp, Qt::LeftButton, {}, titlePoint(view, 1));
    QCOMPARE(column(view, 5), (QStringList{"", "김밥", "선불 충전", "미수 입금"}));
    QTest::mouseClick(vp, Qt::LeftButton, {}, titlePoint(view, 1));
    QCOMPARE(column(view, 5), (QStringList{"미수 입금", "선불 충전", "김밥", ""}));
    // Kind first, then Ctrl-click on the amount: within "판매", the larger sale last.
    QTest::mouseClick(vp, Qt::LeftButton, {}, titlePoint(view, 0));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, titlePoint(view, 2));
    // The plain click on kind replaced the time key, and Ctrl added the amount as a second key.
    // Kinds ascend 선불, 입금, 판매, and within 판매 the 9,000 row (empty memo) comes before the 30,000
    // row (김밥).
    QCOMPARE(view.proxy()->sortKeys(), (QList<GridSortKey>{{0, Qt::AscendingOrder}, {2, Qt::AscendingOrder}}));
    QCOMPARE(column(view, 5), (QStringList{"선불 충전", "미수 입금", "", "김밥"}));
    // The band over a group is no sort button.
    const QPoint band(titlePoint(view, 3).x(), view.gridHeader()->bandHeight() / 2);
    // The y value is half the band height, above the title row, so this click lands on the group
    // band. Both keys stay.
    QTest::mouseClick(vp, Qt::LeftButton, {}, band);
    QCOMPARE(view.proxy()->sortKeys().size(), 2);
    // A column that is no sort button.
    GridColumn memo = m.column(5);
    memo.sortable = false;
    QList<GridColumn> columns = m.columns();
    columns[5] = memo;
    GridModel fixed;
    fixed.setColumns(columns);
    // Kind and memo run in opposite directions in these rows, so sorting by kind turns the memo
    // order into 1, 2.
    fixed.appendRow({QStringLiteral("b"), {}, {}, {}, {}, QStringLiteral("2")});
    fixed.appendRow({QStringLiteral("a"), {}, {}, {}, {}, QStringLiteral("1")});
    GridView other;
    other.setGridModel(&fixed);
    other.resize(900, 300);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::mouseClick(other.gridHeader()->viewport(), Qt::LeftButton, {}, titlePoint(other, 5));
    // Clicking the unsortable title adds no key at all.
    QVERIFY(other.proxy()->sortKeys().isEmpty());
    QTest::mouseClick(other.gridHeader()->viewport(), Qt::LeftButton, {}, titlePoint(other, 0));
    QCOMPARE(column(other, 5), (QStringList{"1", "2"}));

    // Current row follows its data, not its position.
    QVERIFY(view.setCurrentSourceRow(0));
    QTest::mouseClick(vp, Qt::LeftButton, {}, titlePoint(view, 2));
    QCOMPARE(view.currentSourceRow(), 0);
}

void TestGridView::filterRowNarrowsRowsAndFooter()
{
    GridModel m;
    fillSales(m);
    GridView view;
    view.setGridModel(&m);
    view.setFilterRowVisible(true);
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    GridHeader* h = view.gridHeader();
    // The filter row adds a second row of the same height under the titles.
    QCOMPARE(h->height(), h->bandHeight() + 2 * h->rowHeight());

    // Typing in the filter row of the kind column.
    const QPoint cell(h->sectionViewportPosition(0) + 10, h->filterTop() + h->rowHeight() / 2);
    // Clicking inside a filter cell opens the line editor named edtGridFilter.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, cell);
    QLineEdit* editor = view.findChild<QLineEdit*>(QStringLiteral("edtGridFilter"));
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // Korean arrives through the input method: a composing syllable, then the committed text.
    QInputMethodEvent composing(QStringLiteral("판"), {});
    QCoreApplication::sendEvent(editor, &composing);
    // The commit event carries the final text. The filter is only checked after it arrives.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("판매"));
    QCoreApplication::sendEvent(editor, &commit);
    // Only rows 0 and 2 match, so the sale footer becomes 30,000 + 9,000 = 39,000 and the cash
    // footer 20,000 + 9,000 = 29,000.
    QCOMPARE(view.model()->rowCount(), 2);
    QCOMPARE(view.proxy()->footerText(2), QStringLiteral("39,000"));
    QCOMPARE(view.proxy()->footerText(3), QStringLiteral("29,000"));
    // Escape closes the editor but keeps its text as the column's filter.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QCOMPARE(view.proxy()->columnFilter(0), QStringLiteral("판매"));

    // A second column narrows further; a substring in the middle of a memo.
    view.setColumnFilter(5, QStringLiteral("밥"));
    // Filters on two columns combine. 밥 lies inside 김밥, and only row 0 passes both, leaving a sale
    // footer of 30,000.
    QCOMPARE(column(view, 5), (QStringList{"김밥"}));
    QCOMPARE(view.proxy()->footerText(2), QStringLiteral("30,000"));
    // Clearing drops every filter. All four rows come back and the sale footer is 30,000 + 0 +
    // 9,000 + 0 = 39,000.
    view.clearFilters();
    QCOMPARE(view.model()->rowCount(), 4);
    QCOMPARE(view.proxy()->footerText(2), QStringLiteral("39,000"));
}

void TestGridView::hideAndShowColumns()
{
    GridModel m;
    fillSales(m);
    GridView view;
    view.setGridModel(&m);
    // After this move the shown visual order is 5, 0, 1, 2, 3, 4.
    view.horizontalHeader()->moveSection(view.horizontalHeader()->visualIndex(5), 0);  // memo first
    view.setCurrentIndex(view.model()->index(1, 2));
    // Hiding acts on the current column. The current index moves to the nearest shown column on
    // its visual left, column 1, and keeps row 1.
    view.hideCurrentColumn();
    QVERIFY(view.isColumnHidden(2));
    QCOMPARE(view.currentIndex().column(), 1);  // the nearest shown column on its left
    QCOMPARE(view.currentIndex().row(), 1);
    // Leftmost: the selection goes to the first shown column.
    view.setCurrentIndex(view.model()->index(0, 5));
    // Column 5 is visually first with nothing shown to its left, so the current index falls to the
    // first shown column, 0.
    view.hideCurrentColumn();
    QCOMPARE(view.currentIndex().column(), 0);

    // The width a column had before hiding is kept and can be read while it is hidden.
    const int width = view.savedColumnWidth(2);
    QVERIFY(width > 0);
    // Brings back every column hidden by the user or hidden at first, but not one marked
    // neverShown.
    view.showHiddenColumns();
    QVERIFY(!view.isColumnHidden(2));
    QVERIFY(!view.isColumnHidden(5));
    QVERIFY(!view.isColumnHidden(6));  // hidden at first, but the user may show it
    QVERIFY(view.isColumnHidden(7));   // never shown
    QCOMPARE(view.columnWidth(2), width);
}

void TestGridView::layoutRoundTripThroughIni()
{
    TestEnv env;
    GridModel m;
    fillSales(m);
    GridLayout saved;
    {
        GridView view;
        view.setGridModel(&m);
        QVERIFY(!view.restoreLayout(QStringLiteral("SALES")));  // no varenstd.ini yet
        QHeaderView* h = view.horizontalHeader();
        // The layout covers order, widths, a hidden column with its width (77), a column shown
        // although it starts hidden, and two sort keys.
        h->moveSection(h->visualIndex(5), 0);
        h->resizeSection(2, 133);
        h->resizeSection(4, 77);
        view.setColumnHidden(4, true);
        view.setColumnHidden(6, false);
        view.setSortKeys({{1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}});
        saved = view.columnLayout();
        // The view is destroyed at the end of this scope, so only the file carries the layout into
        // the fresh model and view below.
        QVERIFY(view.saveLayout(QStringLiteral("SALES")));
    }
    QVERIFY(QFile::exists(ConfigFiles::varenIniPath()));
    // The lowercase section name finds what saveLayout wrote for SALES.
    QVERIFY(IniFile(ConfigFiles::varenIniPath()).valueExists(QStringLiteral("sales"), QStringLiteral("Columns")));

    GridModel fresh;
    fillSales(fresh);
    GridView view;
    view.setGridModel(&fresh);
    QVERIFY(view.restoreLayout(QStringLiteral("SALES")));
    QCOMPARE(view.columnLayout(), saved);
    QCOMPARE(view.horizontalHeader()->logicalIndex(0), 5);
    QCOMPARE(view.columnWidth(2), 133);
    QVERIFY(view.isColumnHidden(4));
    // Column 4 is restored hidden, and its stored width of 77 is kept for when it is shown again.
    QCOMPARE(view.savedColumnWidth(4), 77);
    QVERIFY(!view.isColumnHidden(6));
    QVERIFY(view.isColumnHidden(7));
    // The first key sorts time descending, so the latest row, source row 1, comes first.
    QCOMPARE(column(view, 1).first(), QStringLiteral("2024.03.06 11:00:00"));
    // Shown again, a hidden column comes back at its stored width.
    view.showHiddenColumns();
    QCOMPARE(view.columnWidth(4), 77);
    QVERIFY(!view.restoreLayout(QStringLiteral("REPORT001")));
}

void TestGridView::layoutInABrokenFile_data()
{
    // Two ways the file can break: content that cannot be decoded, and a named pipe at its path.
    QTest::addColumn<QString>("broken");
    QTest::newRow("bytes of no encoding") << "bytes";
    QTest::newRow("a named pipe") << "fifo";
}

// A varenstd.ini that cannot be rewritten without loss keeps its bytes, a pipe in its place is not
// waited on; the layout stays as the user left it, and the file says why, once in the run.
void TestGridView::layoutInABrokenFile()
{
    QFETCH(QString, broken);
    TestEnv env;
    const QString path = ConfigFiles::varenIniPath();
    // Code page 949 text with a byte that is none of it.
    const QByteArray bytes("[SALES]\r\nColumns=SGJONG,60,1\r\nNote=\xC7\xD1\xFF\r\n");
    if (broken == u"bytes")
        env.writeFile(QStringLiteral("varenstd.ini"), bytes);
    else
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

    GridModel m;
    fillSales(m);
    GridView view;
    view.setGridModel(&m);
    view.horizontalHeader()->resizeSection(2, 133);
    const GridLayout before = view.columnLayout();
    IniFile ini(path);
    // Restore reports success for the undecodable file and failure for the pipe. status() tells
    // the two problems apart.
    QCOMPARE(view.restoreLayout(ini, QStringLiteral("SALES")), broken == u"bytes");
    if (broken == u"bytes")
        QCOMPARE(ini.status(), IniFile::Status::Undecodable);
    else
        QCOMPARE(ini.status(), IniFile::Status::Unreadable);
    view.horizontalHeader()->resizeSection(2, 144);
    const GridLayout left = view.columnLayout();
    QVERIFY(left != before);
    // Saving into the broken file fails and leaves the view's layout exactly as the user left it.
    QVERIFY(!view.saveLayout(ini, QStringLiteral("SALES")));
    QCOMPARE(view.columnLayout(), left);
    // The view's own save shows why, once in the run.
    QVERIFY(!view.saveLayout(QStringLiteral("SALES")));
    QVERIFY(!view.saveLayout(QStringLiteral("SALES")));
    // Three failed saves so far have raised a single dialog, titled 설정 파일 오류.
    QCOMPARE(env.dialogs().shown().size(), size_t(1));
    QCOMPARE(env.dialogs().last()->title, QStringLiteral("설정 파일 오류"));
    // Once that dialog has been shown, failureOncePerRun reports false, even for an IniFile opened
    // afterwards. failure() on that new object still reports its failed save.
    QVERIFY(!ini.failureOncePerRun());
    IniFile again(path);
    QVERIFY(!view.saveLayout(again, QStringLiteral("SALES")));
    QVERIFY(again.failure());
    QVERIFY(!again.failureOncePerRun());
    // The undecodable file keeps exactly its bytes, and the pipe is still a FIFO rather than a
    // regular file.
    if (broken == u"bytes") {
        QCOMPARE(env.readFile(QStringLiteral("varenstd.ini")), bytes);
    } else {
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
}

void TestGridView::layoutOfAnOlderColumnSet()
{
    TestEnv env;
    // Stored by an older program: SOLDCOL is gone, two columns are new, one entry is damaged.
    IniFile ini(ConfigFiles::varenIniPath());
    // Each entry is field, width and shown, separated by semicolons. SOLDCOL is unknown to the
    // model, A appears twice, and B's width is not a number.
    QVERIFY(ini.writeString(QStringLiteral("GOODSREPORT003"), QStringLiteral("Columns"),
                            QStringLiteral("C,50,1;SOLDCOL,80,1;A,60,1;A,999,0;B,x,1")));
    // Sort entries are field and direction. The key on SOLDCOL cannot apply, which leaves C
    // descending.
    QVERIFY(ini.writeString(QStringLiteral("GOODSREPORT003"), QStringLiteral("Sort"), QStringLiteral("SOLDCOL,D;C,D")));

    GridModel m;
    m.setColumns({GridColumn(QStringLiteral("A"), QStringLiteral("A"), GridType::Integer),
                  GridColumn(QStringLiteral("NEW1"), QStringLiteral("N1")),
                  GridColumn(QStringLiteral("B"), QStringLiteral("B")),
                  GridColumn(QStringLiteral("C"), QStringLiteral("C"), GridType::Integer),
                  GridColumn(QStringLiteral("NEW0"), QStringLiteral("N0"))});
    m.appendRow({1, {}, {}, 1, {}});
    m.appendRow({2, {}, {}, 2, {}});
    GridView view;
    view.setGridModel(&m);
    // B's default width, read before restore, to compare with the width it keeps after its
    // unreadable stored value.
    const int bWidth = view.columnWidth(2);
    QVERIFY(view.restoreLayout(QStringLiteral("GOODSREPORT003")));
    // Field of each column in visual order. The stored C, A, B keep their order. NEW0 follows C,
    // the model column before it, and NEW1 follows A, giving C, NEW0, A, NEW1, B.
    QStringList order;
    for (int v = 0; v < 5; ++v)
        order << m.column(view.horizontalHeader()->logicalIndex(v)).field;
    // Known columns in stored order; a new column right after the one before it in the model.
    QCOMPARE(order, (QStringList{"C", "NEW0", "A", "NEW1", "B"}));
    // C takes 50 and A takes the first of its two entries, 60. B keeps its default width because x
    // is no width, but its entry still places it.
    QCOMPARE(view.columnWidth(3), 50);
    QCOMPARE(view.columnWidth(0), 60);
    QCOMPARE(view.columnWidth(2), bWidth);
    QVERIFY(!view.isColumnHidden(0));  // the repeated entry is ignored
    // C is column 3, and its values equal A's, so under the descending key column A reads 2, 1.
    QCOMPARE(view.proxy()->sortKeys(), (QList<GridSortKey>{{3, Qt::DescendingOrder}}));
    QCOMPARE(column(view, 0), (QStringList{"2", "1"}));

    // A section with nothing that fits changes nothing.
    QVERIFY(ini.writeString(QStringLiteral("X"), QStringLiteral("Columns"), QStringLiteral("Q,10,0")));
    const GridLayout before = view.columnLayout();
    // Section X holds only Q, a field no column has. The return value is not checked, only that
    // the columns stay as before.
    view.restoreLayout(QStringLiteral("X"));
    QCOMPARE(view.columnLayout().columns, before.columns);
}

void TestGridView::reloadKeepsWhatTheUserDid()
{
    GridModel m;
    fillSales(m);
    GridView view;
    view.setGridModel(&m);
    // The user's changes: memo moved first, sale 150 wide, cash hidden, sale sorted descending.
    view.horizontalHeader()->moveSection(view.horizontalHeader()->visualIndex(5), 0);
    view.horizontalHeader()->resizeSection(2, 150);
    view.setColumnHidden(3, true);
    view.setSortKeys({{2, Qt::DescendingOrder}});
    const GridLayout before = view.columnLayout();
    // "새로고침": the same columns read again.
    m.clear();
    m.appendRow({QStringLiteral("판매"), QDateTime(QDate(2024, 3, 7), QTime(9, 0)), won(1), won(1), won(0)});
    m.appendRow({QStringLiteral("판매"), QDateTime(QDate(2024, 3, 7), QTime(9, 0)), won(2), won(2), won(0)});
    QCOMPARE(view.columnLayout(), before);
    // The descending sale key puts won(2) above won(1), formatted as 2 and 1.
    QCOMPARE(column(view, 2), (QStringList{"2", "1"}));
    // Another model in the same view starts from its own defaults.
    GridModel other;
    fillSales(other);
    // Switching to another model resets order, hidden columns and sort to that model's defaults.
    view.setGridModel(&other);
    QCOMPARE(view.horizontalHeader()->logicalIndex(0), 0);
    QVERIFY(!view.isColumnHidden(3));
    QVERIFY(view.proxy()->sortKeys().isEmpty());
    view.setGridModel(&m);
    // Another column set starts from its defaults.
    m.setColumns({GridColumn(QStringLiteral("Z"), QStringLiteral("Z"))});
    QCOMPARE(view.columnLayout().columns.size(), 1);
    QVERIFY(view.columnLayout().sort.isEmpty());
}

void TestGridView::flagsToggleWhereAllowed()
{
    GridModel m;
    GridColumn sms(QStringLiteral("DMSMS"), QStringLiteral("문자거부"), GridType::Flag);
    GridColumn post(QStringLiteral("DMPOST"), QStringLiteral("우편거부"), GridType::Flag);
    // Only the postal flag is marked editable. Both columns are flags.
    post.editable = true;
    m.setColumns({sms, post});
    // Row values 1 and 0: the first flag is set, the second clear.
    m.appendRow({1, 0});
    GridView view;
    view.setGridModel(&m);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Clicking the centre of each cell. The read-only flag stays as it was, and the editable one
    // turns on.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 0)).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 1)).center());
    QCOMPARE(m.value(0, 0), QVariant(true));   // read-only flag unchanged
    QCOMPARE(m.value(0, 1), QVariant(true));
    // Through the view's model, the toggled flag reads as Checked in the check state role.
    QCOMPARE(view.model()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
