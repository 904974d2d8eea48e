// The goods import window offscreen on a real database, driven through its controls and the
// scripted dialogs, alone and opened from the catalogue.
#include "app/Dialogs.h"
#include "controls/GridExportTable.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/FrmGoodsCode.h"
#include "goods/FrmLoadGoodsCode.h"
#include "goods/Workbook.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Joins a file name to the workbook folder in the source tree, whose path VAREN_SOURCE_DIR
// supplies as a string literal at build time; the file need not exist, since the missing-file row
// asks for one that does not.
QString fixture(const QString& name)
{
    return QStringLiteral(VAREN_SOURCE_DIR "/tests/goods/workbooks/") + name;
}

// Counts every goods row; init empties the table before each test, so the count is exactly what
// the window inserted.
qint64 goodsCount(fb::Attachment& db) { return ReadInt(db, QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE")); }

// An .xls of `count` goods (this program's own export writer); `badLast` puts a text into the last
// row's purchase price.
QString writeGoods(const QString& path, int count, bool badLast)
{
    // Nine cells per row, one per grid column: serial i, name 상품i, a barcode of 88000000 and i
    // padded to five digits, the unit 1개, four prices i*100 to i*100+3, and a last number i. For i
    // = 3 that gives 8800000000003 and 300, 301, 302, 303. Returns the writer's error text, or an
    // empty string once the file is written.
    GridTable table;
    table.titles = GoodsImportTitles();
    for (int i = 1; i <= count; ++i) {
        QVector<GridCell> row;
        const auto number = [&](qint64 v) { row.append(GridCell{QString::number(v), double(v), true}); };
        number(i);
        row.append(GridCell{QStringLiteral("상품%1").arg(i), std::nullopt, false});
        row.append(GridCell{QStringLiteral("88000000%1").arg(i, 5, 10, QLatin1Char('0')), std::nullopt, false});
        row.append(GridCell{QStringLiteral("1개"), std::nullopt, false});
        for (int p = 0; p < 4; ++p)
            number(i * 100 + p);
        number(i);
        table.rows.append(row);
    }
    // Index 4 is column E, the first price; with 30 goods the last row is sheet row 31 after the
    // title row, which badLastRowAddsNothing looks for in the message.
    if (badLast)
        table.rows.last()[4] = GridCell{QStringLiteral("미정"), std::nullopt, false};
    QString error;
    if (!WriteGridFile(table, GridExportFormat::Xls, path, &error))
        return error;
    return {};
}

} // namespace

// db_ is made once and shared by every test. env_ is made again before each test and dropped after
// it, so each test scripts its own dialogs; cancelledChoiceChangesNothing relies on this when it
// expects exactly one dialog shown.
class TstLoadGoodsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<FbTestDb> db_;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readShowsTheSheet_data();
    void readShowsTheSheet();
    void unreadableFileShowsTheReadersMessage_data();
    void unreadableFileShowsTheReadersMessage();
    void cancelledChoiceChangesNothing();
    void badLastRowAddsNothing();
    void titleRowAloneSaysSo();
    void refusedRowKeepsTheRowsBefore();
    void catalogueOpensItAndReadsItsListAgain();
};

void TstLoadGoodsWindow::initTestCase() { db_ = std::make_unique<FbTestDb>(SchemaScript()); }

void TstLoadGoodsWindow::init()
{
    env_ = std::make_unique<TestEnv>();
    // Empties the goods table of the shared database so counts start at zero, and restarts the
    // sequence that numbers inserted goods.
    Exec(db_->attachment(), QStringLiteral("DELETE FROM TB_GOODSCODE"));
    Exec(db_->attachment(), QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH 0"));
}

void TstLoadGoodsWindow::cleanup() { env_.reset(); }

void TstLoadGoodsWindow::readShowsTheSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "goods_xlwt.xls";
    QTest::newRow("xlsx") << "goods_openpyxl.xlsx";
}

// The file's cells as written, without its title row; the caption names the file; "추가" is enabled.
void TstLoadGoodsWindow::readShowsTheSheet()
{
    QFETCH(QString, file);
    TFrmLoadGoodsCode w(db_->attachment());
    QCOMPARE(w.windowTitle(), QStringLiteral("상품코드 불러오기"));
    QVERIFY(child<QLabel>(w, "lblGuide")->text().startsWith(QStringLiteral("엑셀파일 형식은 첫줄에 일련번호")));
    // Before a file is read there is nothing to add, so 추가 starts disabled; the grid already has
    // its nine columns.
    QVERIFY(!child<QPushButton>(w, "btnAdd")->isEnabled());
    const GridModel& grid = *child<GridView>(w, "grdExcel")->gridModel();
    QCOMPARE(grid.columnCount(), 9);
    QCOMPARE(grid.headerData(8, Qt::Horizontal).toString(), QStringLiteral("현재재고"));

    // Queues the path as the answer to the next dialog, which the read button's open-file dialog
    // takes as the chosen file.
    env_->dialogs().answerText(fixture(file));
    child<QPushButton>(w, "btnRead")->click();
    QCOMPARE(env_->dialogs().shown().size(), size_t(1));
    QCOMPARE(env_->dialogs().shown().front().kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(env_->dialogs().shown().front().title, QStringLiteral("파일 선택"));
    QCOMPARE(env_->dialogs().shown().front().filter, QStringLiteral("엑셀파일|*.xls;*.xlsx"));
    // After a read the caption is the file's path in the platform's own separators.
    QCOMPARE(w.windowTitle(), QDir::toNativeSeparators(fixture(file)));
    QCOMPARE(grid.rowCount(), 6);
    QCOMPARE(grid.value(0, 1).toString(), QStringLiteral("사과"));
    QCOMPARE(grid.value(1, 2).toString(), QStringLiteral("8801043014830"));
    // Numbers with their thousands grouped, texts as written.
    QCOMPARE(grid.value(0, 0).toString(), QStringLiteral("1"));
    QCOMPARE(grid.value(0, 4).toString(), QStringLiteral("12,000"));
    QCOMPARE(grid.value(1, 4).toString(), QStringLiteral("3,250.5"));
    QCOMPARE(grid.value(1, 8).toString(), QStringLiteral("100"));
    QCOMPARE(grid.value(3, 4).toString(), QStringLiteral("1,500"));
    // A dash in a price column is shown as written rather than refused when reading.
    QCOMPARE(grid.value(3, 6).toString(), QStringLiteral("-"));
    QCOMPARE(grid.value(5, 1).toString(), QStringLiteral("이름만"));
    QVERIFY(child<QPushButton>(w, "btnAdd")->isEnabled());
    QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->value(), 100);
    // Reading only previews; nothing reaches the database until 추가 is pressed.
    QCOMPARE(goodsCount(db_->attachment()), 0);
}

void TstLoadGoodsWindow::unreadableFileShowsTheReadersMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<TWorkbookFailure>("failure");
    QTest::newRow("not a workbook") << "not_workbook.xls" << TWorkbookFailure::NotWorkbook;
    QTest::newRow("damaged") << "damaged.xlsx" << TWorkbookFailure::Damaged;
    QTest::newRow("password") << "password.xls" << TWorkbookFailure::Encrypted;
    QTest::newRow("missing") << "no_such_file.xls" << TWorkbookFailure::Unreadable;
}

// A file that cannot be read empties the grid of an earlier one and leaves nothing to add.
void TstLoadGoodsWindow::unreadableFileShowsTheReadersMessage()
{
    QFETCH(QString, file);
    QFETCH(TWorkbookFailure, failure);
    TFrmLoadGoodsCode w(db_->attachment());
    // A good file is read first through ReadFile, so the test can show the failure clears its six
    // rows.
    QVERIFY(w.ReadFile(fixture(QStringLiteral("goods_xlwt.xls"))));
    env_->dialogs().answerText(fixture(file));
    w.btnRead->click();
    // last() is null when no dialog was shown, so it is checked before use; the warning must come
    // after the file choice.
    const ScriptedDialogs::Shown* shown = env_->dialogs().last();
    QVERIFY(shown && shown->kind == ScriptedDialogs::Kind::Message);
    QCOMPARE(shown->icon, MsgIcon::Warning);
    QCOMPARE(shown->text, WorkbookFailureMessage(failure));
    QCOMPARE(w.dtExcel->rowCount(), 0);
    QVERIFY(!w.btnAdd->isEnabled());
    QCOMPARE(w.windowTitle(), QStringLiteral("상품코드 불러오기"));
}

void TstLoadGoodsWindow::cancelledChoiceChangesNothing()
{
    TFrmLoadGoodsCode w(db_->attachment());
    QVERIFY(w.ReadFile(fixture(QStringLiteral("goods_xlwt.xls"))));
    // No answer is queued, so the open-file dialog comes back cancelled and the earlier grid and
    // enabled button stay.
    w.btnRead->click();   // no answer: the choice is cancelled
    QCOMPARE(env_->dialogs().shown().size(), size_t(1));
    QCOMPARE(w.dtExcel->rowCount(), 6);
    QVERIFY(w.btnAdd->isEnabled());
}

// Every row is checked before the first insert: a bad cell in the last row adds nothing.
void TstLoadGoodsWindow::badLastRowAddsNothing()
{
    const QString path = env_->file(QStringLiteral("bad_last.xls"));
    QCOMPARE(writeGoods(path, 30, true), QString());
    TFrmLoadGoodsCode w(db_->attachment());
    QVERIFY(w.ReadFile(path));
    QCOMPARE(w.dtExcel->rowCount(), 30);
    w.btnAdd->click();
    const ScriptedDialogs::Shown* shown = env_->dialogs().last();
    QVERIFY(shown);
    QCOMPARE(shown->icon, MsgIcon::Warning);
    QCOMPARE(shown->title, QStringLiteral("오류 메세지"));
    // Row 31, column E is data row 30's fifth cell counted with the title row; the message also
    // quotes the bad text.
    QVERIFY2(shown->text.contains(QStringLiteral("31행 E열(매입가)")), qPrintable(shown->text));
    QVERIFY2(shown->text.contains(QStringLiteral("미정")), qPrintable(shown->text));
    QCOMPARE(goodsCount(db_->attachment()), 0);
    QCOMPARE(w.Added(), 0);
    QVERIFY(w.btnAdd->isEnabled());
}

void TstLoadGoodsWindow::titleRowAloneSaysSo()
{
    TFrmLoadGoodsCode w(db_->attachment());
    // A title row alone reads into zero rows, yet 추가 must be enabled afterwards:
    // QAbstractButton::click does nothing on a disabled button, and then no message would appear.
    QVERIFY(w.ReadFile(fixture(QStringLiteral("header_only.xlsx"))));
    QCOMPARE(w.dtExcel->rowCount(), 0);
    w.btnAdd->click();
    const ScriptedDialogs::Shown* shown = env_->dialogs().last();
    QVERIFY(shown);
    QCOMPARE(shown->title, QStringLiteral("알림"));
    QVERIFY2(shown->text.contains(QStringLiteral("추가할 데이터가 없습니다")), qPrintable(shown->text));
    QVERIFY(shown->text != GoodsImportDoneText());
    QCOMPARE(goodsCount(db_->attachment()), 0);
}

// The database refuses one row in the middle of a batch: the rows before it stay, the message says
// which row and how many went in, and the same file cannot be added a second time by a click.
void TstLoadGoodsWindow::refusedRowKeepsTheRowsBefore()
{
    fb::Attachment& db = db_->attachment();
    Exec(db, QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'goods refused by the test'"));
    Exec(db, QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR TB_GOODSCODE BEFORE INSERT AS BEGIN "
                            "IF (NEW.GOODSNAME = '상품13') THEN EXCEPTION E_TEST_REFUSED; END"));
    // Drops the trigger and exception on every exit, failed checks included, so other tests on the
    // shared database can insert any name.
    const auto dropFixture = qScopeGuard([&] {
        Exec(db, QStringLiteral("DROP TRIGGER T_TEST_REFUSE"));
        Exec(db, QStringLiteral("DROP EXCEPTION E_TEST_REFUSED"));
    });
    const QString path = env_->file(QStringLiteral("goods.xls"));
    QCOMPARE(writeGoods(path, 20, false), QString());
    TFrmLoadGoodsCode w(db);
    TGoodsImportOptions options;
    // Five rows per batch splits the 20 rows into four batches; row 13 falls in the third, after
    // rows 11 and 12, which must stay although their batch never finished.
    options.batchRows = 5;
    w.SetOptions(options);
    QVERIFY(w.ReadFile(path));
    w.btnAdd->click();
    const ScriptedDialogs::Shown* shown = env_->dialogs().last();
    QVERIFY(shown);
    QCOMPARE(shown->icon, MsgIcon::Warning);
    QVERIFY2(shown->text.contains(QStringLiteral("14행")), qPrintable(shown->text));
    QVERIFY2(shown->text.contains(QStringLiteral("goods refused by the test")), qPrintable(shown->text));
    QVERIFY2(shown->text.contains(QStringLiteral("12개 상품은 추가되었습니다")), qPrintable(shown->text));
    QCOMPARE(goodsCount(db), 12);
    // LIKE '상품1_' matches 상품10 to 상품19; 상품12 being the greatest shows nothing from 13 on went in.
    QCOMPARE(ReadValue(db, QStringLiteral("SELECT MAX(GOODSNAME) FROM TB_GOODSCODE WHERE GOODSNAME LIKE '상품1_'")).toString(),
             QStringLiteral("상품12"));
    QCOMPARE(w.Added(), 12);
    // After a partial import 추가 is disabled, so the rows already added cannot go in twice.
    QVERIFY(!w.btnAdd->isEnabled());
}

// 읽기 of the catalogue shows the window modally; after it closes the catalogue shows the new goods.
void TstLoadGoodsWindow::catalogueOpensItAndReadsItsListAgain()
{
    fb::Attachment& db = db_->attachment();
    TFrmGoodsCode catalogue(db);
    QCOMPARE(catalogue.dtGoods->rowCount(), 0);
    env_->dialogs().answerText(fixture(QStringLiteral("goods_calc.xlsx")));
    bool seen = false;
    int previewed = -1;
    QString title;
    // btnLoad opens the import window modally and blocks; this zero-delay timer fires inside that
    // modal event loop, drives the window through its buttons with the answer queued above, then
    // closes it so the click returns. Without a modal import window it returns and seen stays
    // false.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TFrmLoadGoodsCode*>(QApplication::activeModalWidget());
        if (!w)
            return;
        seen = true;
        title = w->windowTitle();
        child<QPushButton>(*w, "btnRead")->click();
        previewed = w->dtExcel->rowCount();
        child<QPushButton>(*w, "btnAdd")->click();
        w->close();
    });
    catalogue.btnLoad->click();
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("상품코드 불러오기"));
    QCOMPARE(previewed, 6);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(env_->dialogs().texts().last(), GoodsImportDoneText());
    QCOMPARE(env_->dialogs().last()->title, QStringLiteral("알림"));
    QCOMPARE(goodsCount(db), 6);
    // The catalogue read its list again after the window closed, so the six new goods appear with
    // no further action.
    QCOMPARE(catalogue.dtGoods->rowCount(), 6);
    QCOMPARE(catalogue.dtGoods->value(0, QStringLiteral("GOODSNAME")).toString(), QStringLiteral("사과"));
    QCOMPARE(catalogue.dtGoods->value(1, QStringLiteral("GDINPAY")).value<Money>(), Money::fromWon(3251));
}

QTEST_MAIN(TstLoadGoodsWindow)
#include "tst_loadgoodswindow.moc"
