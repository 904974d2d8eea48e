// The goods catalogue and the stock view offscreen on a real database, driven through their controls
// and the scripted dialogs.
#include "app/Dialogs.h"
#include "controls/GridModel.h"
#include "controls/GridPrint.h"
#include "controls/GridView.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/FrmGoodsCode.h"
#include "goods/FrmViewGoodsJaego.h"
#include "goods/GoodsStore.h"
#include "sales/NumEdit.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Writes a row with a given number; .arg(id) fills %1, .arg(name, barcode) then fills %2 and %3
// together, and the last two calls fill %4 and %5.
void addGoods(fb::Attachment& db, qint32 id, const QString& name, const QString& barcode, qint32 initQty = 0,
              qint64 price = 0)
{
    Exec(db, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDBARCODE, GDINITQTY, GDINPAY) "
                            "VALUES (%1, '%2', '%3', %4, %5)")
                 .arg(id)
                 .arg(name, barcode)
                 .arg(initQty)
                 .arg(price));
    // New items of the window take the numbers after it.
    Exec(db, QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH %1").arg(id));
}

// A sale header and its detail line share the code; the time stamp decides which stock day the
// sale falls on, which the print case relies on.
void sell(fb::Attachment& db, const QString& code, const QString& when, qint32 goodsNo, qint32 qty)
{
    Exec(db, QStringLiteral("INSERT INTO TB_SALES (SALESIDNO, SALECODE, SGJONG, SDATETIME) "
                            "VALUES (GEN_ID(GEN_TB_SALES_IDNO, 1), '%1', '판매', '%2')")
                 .arg(code, when));
    Exec(db, QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDQTY) "
                            "VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), '%1', %2, %3)")
                 .arg(code)
                 .arg(goodsNo)
                 .arg(qty));
}

// Text of the most recent dialog, or an empty string when none was shown.
QString lastText(const TestEnv& env)
{
    const ScriptedDialogs::Shown* shown = env.dialogs().last();
    return shown ? shown->text : QString();
}

// Types the code into the grid and ends it with Return, the way a scanner feeds the window.
void scan(TFrmGoodsCode& w, const QString& code)
{
    w.DBGrid->setFocus();
    QTest::keyClicks(w.DBGrid, code);
    QTest::keyClick(w.DBGrid, Qt::Key_Return);
}

} // namespace

// env_ is rebuilt for each case in init and dropped in cleanup, so scripted answers and shown
// dialogs never carry over, while db_ lives for the whole run.
class TstGoodsWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<FbTestDb> db_;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void applyWithoutNameStaysInEditing();
    void newItemGetsItsAutomaticBarcode();
    void unknownScanStartsAnItemWithThatCode();
    void knownScanFindsTheItem();
    void deleteAsksOnlyForUnsoldGoods_data();
    void deleteAsksOnlyForUnsoldGoods();
    void refusedSaveLeavesEditingWithTheMessage();
    void savesVisibleColumnsAsText();

    void stockSavesInFiveFormats_data();
    void stockSavesInFiveFormats();
    void printTitleShowsTheComputedDay();
    void nothingToSaveOrPrintBeforeCalculating();
};

// Only the schema; the case whose saves are refused builds a database of its own.
void TstGoodsWindows::initTestCase() { db_ = std::make_unique<FbTestDb>(SchemaScript()); }

// Every case starts from an empty shop with its numbers from 1.
void TstGoodsWindows::init()
{
    env_ = std::make_unique<TestEnv>();
    fb::Attachment& db = db_->attachment();
    for (const char* table : {"TB_GOODSCODE", "TB_SALES", "TB_SALES_DETAIL"})
        Exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Restarting at 0 gives the first new item of a case the number 1.
    Exec(db, QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH 0"));
}

void TstGoodsWindows::cleanup() { env_.reset(); }

void TstGoodsWindows::applyWithoutNameStaysInEditing()
{
    TFrmGoodsCode w(db_->attachment());
    // Add puts the window into editing and locks the grid and the Add button until the edit ends.
    w.btnAdd->click();
    QVERIFY(w.Editing());
    QVERIFY(!w.DBGrid->isEnabled() && !w.btnAdd->isEnabled());
    // With no name the window shows the name message, stays in editing and writes nothing.
    w.btnOk->click();
    QCOMPARE(lastText(*env_), GoodsTexts::NameRequired());
    QVERIFY(w.Editing());
    QCOMPARE(ReadInt(db_->attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE")), 0);
}

void TstGoodsWindows::newItemGetsItsAutomaticBarcode()
{
    // Restarting at 56 makes the new item draw 57, whose automatic barcode is the one the store
    // tests expect for 57.
    Exec(db_->attachment(), QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH 56"));
    TFrmGoodsCode w(db_->attachment());
    w.btnAdd->click();
    // For a new item started by Add the automatic-barcode box is enabled, unlike one started by a
    // scan.
    QVERIFY(w.DBCheckBoxBarCode->isEnabled());
    w.edtGoodsName->setText(QStringLiteral("고추장"));
    w.edtInPay->setMoneyValue(Money::fromWon(3500));
    w.DBCheckBoxBarCode->setChecked(true);
    w.btnOk->click();

    QVERIFY(!w.Editing());
    // A successful save shows no dialog at all.
    QVERIFY(env_->dialogs().shown().empty());
    QCOMPARE(w.CurrentGoodsNo(), 57);
    QCOMPARE(ReadValue(db_->attachment(), QStringLiteral("SELECT GDBARCODE FROM TB_GOODSCODE WHERE GDIDNO = 57")).toString(),
             QStringLiteral("8800000000572"));
    // The grid's own data shows the generated barcode too, so the window brings the saved row back
    // into it.
    QCOMPARE(w.dtGoods->value(0, QStringLiteral("GDBARCODE")).toString(), QStringLiteral("8800000000572"));
}

void TstGoodsWindows::unknownScanStartsAnItemWithThatCode()
{
    // Only one item with its automatic barcode is known, so the scanned code below is unknown.
    addGoods(db_->attachment(), 1, QStringLiteral("장미"), QStringLiteral("8800000000015"));
    TFrmGoodsCode w(db_->attachment());
    scan(w, QStringLiteral("8801234567893"));
    QVERIFY(w.Editing());
    QCOMPARE(w.edtBarcode->text(), QStringLiteral("8801234567893"));
    // The scanned code can't be edited, the automatic box is off for it, and the typed keys are
    // not left in the scan buffer.
    QVERIFY(w.edtBarcode->isReadOnly());
    QVERIFY(!w.DBCheckBoxBarCode->isEnabled());
    QVERIFY(w.ScanBuffer().isEmpty());

    w.edtGoodsName->setText(QStringLiteral("튤립"));
    w.btnOk->click();
    // Saving the started item stores it under the scanned barcode.
    QCOMPARE(ReadValue(db_->attachment(), QStringLiteral("SELECT GOODSNAME FROM TB_GOODSCODE WHERE GDBARCODE = '8801234567893'"))
                 .toString(),
             QStringLiteral("튤립"));
}

void TstGoodsWindows::knownScanFindsTheItem()
{
    // Items 1 to 5 each carry their own automatic barcode.
    for (int i = 1; i <= 5; ++i)
        addGoods(db_->attachment(), i, QStringLiteral("상품%1").arg(i), AutoBarcode(i));
    TFrmGoodsCode w(db_->attachment());
    QCOMPARE(w.CurrentGoodsNo(), 1);
    // The window starts on item 1; scanning item 4's code moves to it without editing or any
    // dialog.
    scan(w, AutoBarcode(4));
    QVERIFY(!w.Editing());
    QCOMPARE(w.CurrentGoodsNo(), 4);
    QVERIFY(w.ScanBuffer().isEmpty());
    QVERIFY(env_->dialogs().shown().empty());
}

void TstGoodsWindows::deleteAsksOnlyForUnsoldGoods_data()
{
    QTest::addColumn<qint32>("goodsNo");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("left");
    // For sold item 9 only the sold message appears, the queued Yes goes unused and the item
    // stays; for item 5 the question with its name appears and the answer decides.
    QTest::newRow("sold: refused without a question") << 9 << true << GoodsTexts::Sold() << true;
    QTest::newRow("unsold, yes") << 5 << true << GoodsTexts::DeleteQuestion(QStringLiteral("상품5")) << false;
    QTest::newRow("unsold, no") << 5 << false << GoodsTexts::DeleteQuestion(QStringLiteral("상품5")) << true;
}

void TstGoodsWindows::deleteAsksOnlyForUnsoldGoods()
{
    QFETCH(qint32, goodsNo);
    QFETCH(bool, yes);
    QFETCH(QString, shown);
    QFETCH(bool, left);
    fb::Attachment& db = db_->attachment();
    addGoods(db, 5, QStringLiteral("상품5"), QString());
    addGoods(db, 9, QStringLiteral("상품9"), QString());
    sell(db, QStringLiteral("20240301000001"), QStringLiteral("2024-03-01 10:00:00"), 9, 1);
    TFrmGoodsCode w(db);
    // Source row 0 holds item 5 and row 1 item 9, so the goods number picks the row.
    QVERIFY(w.DBGrid->setCurrentSourceRow(goodsNo == 5 ? 0 : 1));
    // The answer is queued before the click that asks.
    env_->dialogs().answer(yes ? MsgResult::Yes : MsgResult::No);
    w.btnDelete->click();
    // Exactly one dialog in every row: the sold message or the question, never both.
    QCOMPARE(env_->dialogs().shown().size(), size_t(1));
    QCOMPARE(lastText(*env_), shown);
    const qint64 count = ReadInt(db, QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE WHERE GDIDNO = %1").arg(goodsNo));
    QCOMPARE(count, left ? 1 : 0);
    // The grid follows the database, losing a row only after a delete.
    QCOMPARE(w.dtGoods->rowCount(), left ? 2 : 1);
}

void TstGoodsWindows::refusedSaveLeavesEditingWithTheMessage()
{
    // A database of its own, so the trigger that refuses every insert can't reach the other cases.
    FbTestDb db(SchemaScript());
    db.runScript(QStringLiteral("CREATE EXCEPTION E_CLOSED 'catalogue closed for stocktaking';"
                                  "SET TERM ^ ;"
                                  "CREATE TRIGGER TB_GOODSCODE_CLOSED FOR TB_GOODSCODE BEFORE INSERT AS BEGIN "
                                  "EXCEPTION E_CLOSED; END^"
                                  "SET TERM ; ^"));
    TFrmGoodsCode w(db.attachment());
    w.btnAdd->click();
    w.edtGoodsName->setText(QStringLiteral("화분"));
    w.btnOk->click();
    // The refused save ends editing, re-enables Add, shows a warning with the window's error title
    // and the database's exception text, and adds no row to the grid.
    QVERIFY(!w.Editing());
    QVERIFY(w.btnAdd->isEnabled());
    const ScriptedDialogs::Shown* shown = env_->dialogs().last();
    QVERIFY(shown);
    QCOMPARE(shown->title, QStringLiteral("오류 메세지"));
    QCOMPARE(shown->icon, MsgIcon::Warning);
    // QVERIFY2 prints the whole message when the expected text is missing.
    QVERIFY2(shown->text.contains(QStringLiteral("catalogue closed for stocktaking")), qPrintable(shown->text));
    QCOMPARE(w.dtGoods->rowCount(), 0);
}

void TstGoodsWindows::savesVisibleColumnsAsText()
{
    // One item with 4 pieces at 1000.
    addGoods(db_->attachment(), 1, QStringLiteral("장미"), QStringLiteral("8800000000015"), 4, 1000);
    TFrmGoodsCode w(db_->attachment());
    const QString file = env_->file(QStringLiteral("goods"));
    // Filter 2 is the csv choice, and the window appends the extension to the name given.
    env_->dialogs().answerSaveAs(file, 2);
    w.btnSave->click();
    QFile csv(file + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The byte order mark is removed and the text split on CRLF, leaving the header and the single
    // item's line.
    const QStringList lines = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("일련번호,상품명,바코드,규격,매입가,판매가1,판매가2,판매가3,사용안함"));
    // Only the leading columns, number, name and barcode, are compared.
    QVERIFY2(lines[1].startsWith(QStringLiteral("1,장미,8800000000015,")), qPrintable(lines[1]));
}

void TstGoodsWindows::stockSavesInFiveFormats_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("start");
    // The filter index picks format and extension, and each saved file is recognised by its first
    // bytes; text and csv start with a UTF-8 byte order mark.
    QTest::newRow("text") << 1 << "txt" << QByteArray("\xEF\xBB\xBF코드");
    QTest::newRow("csv") << 2 << "csv" << QByteArray("\xEF\xBB\xBF코드,");
    QTest::newRow("html") << 3 << "htm" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("rtf") << 4 << "rtf" << QByteArray("{\\rtf1");
    QTest::newRow("xls") << 5 << "xls" << QByteArray("\xD0\xCF\x11\xE0");
}

void TstGoodsWindows::stockSavesInFiveFormats()
{
    QFETCH(int, filter);
    QFETCH(QString, extension);
    QFETCH(QByteArray, start);
    addGoods(db_->attachment(), 1, QStringLiteral("장미"), QString(), 4, 1000);
    TFrmViewGoodsJaego w(db_->attachment());
    // Computes the stock first, since nothing is saved before a calculation.
    w.btnOpenClick();
    const QString file = env_->file(QStringLiteral("stock"));
    env_->dialogs().answerSaveAs(file, filter);
    w.btnSave->click();
    // The save dialog offers the shared grid export filter.
    QCOMPARE(env_->dialogs().last()->filter, kGridExportFilter);
    QFile saved(file + QLatin1Char('.') + extension);
    QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(saved.fileName()));
    QVERIFY(saved.readAll().startsWith(start));
}

// The title names the day the figures were computed for, even when the date box shows another day.
void TstGoodsWindows::printTitleShowsTheComputedDay()
{
    fb::Attachment& db = db_->attachment();
    // 5 pieces at 1000.
    addGoods(db, 1, QStringLiteral("장미"), QString(), 5, 1000);
    // The sale at 23:59:59 on the 10th counts for that day and the one at midnight on the 11th
    // doesn't, so the stock is 5 - 2 = 3 and its value 3 × 1000 shows as "3,000".
    sell(db, QStringLiteral("20240310000001"), QStringLiteral("2024-03-10 23:59:59"), 1, 2);
    sell(db, QStringLiteral("20240311000001"), QStringLiteral("2024-03-11 00:00:00"), 1, 1);
    TFrmViewGoodsJaego w(db);
    std::optional<GridPrintOptions> printed;
    // Replacing runPreview captures the print options instead of opening a preview.
    w.runPreview = [&](TFrmViewGoodsJaego&, const GridPrintOptions& o) { printed = o; };

    w.edtDate->setDate(QDate(2024, 3, 10));
    w.btnOpen->click();
    QCOMPARE(w.dtJaego->rowCount(), 1);
    QCOMPARE(w.dtJaego->value(0, QStringLiteral("JQTY")).toLongLong(), 3);
    QCOMPARE(w.dtJaego->displayText(0, w.dtJaego->columnIndex(QStringLiteral("JASAN"))), QStringLiteral("3,000"));
    // The date box moves to the 20th without a new calculation, yet the title must still name the
    // 10th.
    w.edtDate->setDate(QDate(2024, 3, 20));
    w.btnPrint->click();

    QVERIFY(printed);
    QCOMPARE(printed->title, QStringLiteral("상품 재고 현황  [기준 :2024-03-10]"));
    QCOMPARE(printed->jobName, QStringLiteral("상품 재고 현황"));
    QCOMPARE(printed->printedOnFormat, QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    QCOMPARE(printed->orientation, QPageLayout::Portrait);
}

void TstGoodsWindows::nothingToSaveOrPrintBeforeCalculating()
{
    addGoods(db_->attachment(), 1, QStringLiteral("장미"), QString());
    TFrmViewGoodsJaego w(db_->attachment());
    bool printed = false;
    w.runPreview = [&](TFrmViewGoodsJaego&, const GridPrintOptions&) { printed = true; };
    // Before any calculation both buttons do nothing: no dialog, no preview and an empty grid.
    w.btnSave->click();
    w.btnPrint->click();
    QVERIFY(!printed);
    QVERIFY(env_->dialogs().shown().empty());
    QCOMPARE(w.dtJaego->rowCount(), 0);
}

// QTEST_MAIN, since the windows need a widget application.
QTEST_MAIN(TstGoodsWindows)
#include "tst_goodswindows.moc"
