// varenadm import-goods: the goods import run in-process on a real database.
#include "app/Dialogs.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/Workbook.h"
#include "goods/WorkbookRows.h"
#include "support/AdmRun.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <memory>

namespace {

// Builds the path from the compile-time VAREN_SOURCE_DIR, so the workbooks are found whatever the
// working directory is. It does not check that the file exists, which lets the missing-file case
// below go through it too.
QString fixture(const QString& name)
{
    return QStringLiteral(VAREN_SOURCE_DIR "/tests/goods/workbooks/") + name;
}

} // namespace

// All test functions share one database and one environment made in initTestCase. init empties
// TB_GOODSCODE before each function, so every count starts from zero.
class TstAdmImportGoods : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // The database is made once from SchemaScript. Its path is handed to the command, which opens
    // its own connection.
    std::unique_ptr<FbTestDb> db_;

    // Counts through the test's own connection. It sees only what the command committed, so it
    // shows what a run really added.
    qint64 goodsCount() { return ReadInt(db_->attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE")); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void printsTheNumberAdded_data();
    void printsTheNumberAdded();
    void titleRowAloneAddsNothingAndSaysSo();
    void badFileFailsAndAddsNothing_data();
    void badFileFailsAndAddsNothing();
    void refusedRowFailsAfterTheRowsBefore();
    void wrongArguments_data();
    void wrongArguments();
    void missingDatabaseFails();
};

// The environment and its deploy.conf are made before the database and before any command runs.
void TstAdmImportGoods::initTestCase()
{
    env_ = std::make_unique<TestEnv>();
    env_->writeDeployConf();
    db_ = std::make_unique<FbTestDb>(SchemaScript());
}

// Tears down in the reverse order of initTestCase: the database goes before the environment it was
// made in.
void TstAdmImportGoods::cleanupTestCase()
{
    // The command attached and detached on its own; nothing of it may be left to close.
    db_.reset();
    env_.reset();
}

// Runs before every test function. Without it, the 699 rows left by
// refusedRowFailsAfterTheRowsBefore would be counted in the tests that follow.
void TstAdmImportGoods::init()
{
    // The command attaches a connection of its own, which sees what this one committed.
    Exec(db_->attachment(), QStringLiteral("DELETE FROM TB_GOODSCODE"));
}

// Covers both the .xls and the .xlsx readers, plus a large sheet. The expected count is not
// written here; printsTheNumberAdded works it out.
void TstAdmImportGoods::printsTheNumberAdded_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "goods_xlwt.xls";
    QTest::newRow("xlsx") << "goods_handmade.xlsx";
    QTest::newRow("a thousand rows") << "many_rows.xlsx";
}

void TstAdmImportGoods::printsTheNumberAdded()
{
    QFETCH(QString, file);
    // The test reads the workbook with the same functions the import uses, so a fixture can change
    // without this test changing. The QVERIFY stops a pass where both sides would be zero.
    const TWorkbookResult read = ReadWorkbook(fixture(file));
    const int rows = int(CheckGoodsImportRows(read.sheet).rows.size());
    QVERIFY(rows > 0);
    const AdmResult r = RunAdm({QStringLiteral("import-goods"), db_->path(), fixture(file)});
    // err is compared first, so a failed run reports the command's own error text rather than only
    // a wrong status.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // Standard output is just the count and a line break. For a sheet of 3 goods rows it is "3\n".
    QCOMPARE(r.out, QString::number(rows) + u'\n');
    QCOMPARE(goodsCount(), rows);
    // Every added row must have both GDUYN and AUTOBARCODE at 0, not just most of them.
    QCOMPARE(ReadInt(db_->attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE WHERE GDUYN = 0 AND AUTOBARCODE = 0")), rows);
    QVERIFY(env_->dialogs().shown().empty());
}

void TstAdmImportGoods::titleRowAloneAddsNothingAndSaysSo()
{
    // A sheet with only its title row is not a failure: status 0, "0" on standard output, and the
    // note on standard error, so standard output stays a bare number.
    const AdmResult r = RunAdm({QStringLiteral("import-goods"), db_->path(), fixture(QStringLiteral("header_only.xls"))});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("0\n"));
    QVERIFY2(r.err.contains(QStringLiteral("추가할 데이터가 없습니다")), qPrintable(r.err));
    QCOMPARE(goodsCount(), 0);
}

// The four failures of the whole file take their text from WorkbookFailureMessage, so they follow
// that table. The two cell-level cases match a fragment only; "2행 E열" names sheet row 2, column E.
void TstAdmImportGoods::badFileFailsAndAddsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a workbook") << "not_workbook.xls" << WorkbookFailureMessage(TWorkbookFailure::NotWorkbook);
    QTest::newRow("damaged") << "damaged.xls" << WorkbookFailureMessage(TWorkbookFailure::Damaged);
    QTest::newRow("password") << "password.xlsx" << WorkbookFailureMessage(TWorkbookFailure::Encrypted);
    QTest::newRow("missing") << "no_such_file.xlsx" << WorkbookFailureMessage(TWorkbookFailure::Unreadable);
    QTest::newRow("an error value in a price column") << "bool_error.xlsx" << "2행 E열";
    QTest::newRow("formula without its result") << "formula_no_value.xlsx" << "수식 결과가 파일에 저장되어 있지 않습니다";
}

void TstAdmImportGoods::badFileFailsAndAddsNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    const AdmResult r = RunAdm({QStringLiteral("import-goods"), db_->path(), fixture(file)});
    // Status 1 means a run that failed, as distinct from 2 for wrong arguments. Standard output
    // stays empty, so no partial count is printed.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QStringLiteral("varenadm: ")), qPrintable(r.err));
    // The expected message is turned to LF line breaks before matching, because the command's
    // error output may hold no CR at all (checked next).
    QVERIFY2(r.err.contains(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))), qPrintable(r.err));
    QVERIFY2(!r.err.contains(u'\r'), qPrintable(r.err));
    // A bad file is refused before any row is written.
    QCOMPARE(goodsCount(), 0);
}

// The rows before the refused one stay and are counted; the status says the import did not finish.
void TstAdmImportGoods::refusedRowFailsAfterTheRowsBefore()
{
    // The trigger raises E_TEST_REFUSED for the goods named '상품 700'. The expected output of 699
    // and the error naming row 701 place it as the 700th data row, on sheet row 701 after the
    // title row.
    fb::Attachment& db = db_->attachment();
    Exec(db, QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'goods refused by the test'"));
    Exec(db, QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR TB_GOODSCODE BEFORE INSERT AS BEGIN "
                            "IF (NEW.GOODSNAME = '상품 700') THEN EXCEPTION E_TEST_REFUSED; END"));
    // The scope guard drops the trigger even when a QCOMPARE returns early, so later functions can
    // insert freely. The trigger goes first because it still uses the exception.
    const auto dropFixture = qScopeGuard([&] {
        Exec(db, QStringLiteral("DROP TRIGGER T_TEST_REFUSE"));
        Exec(db, QStringLiteral("DROP EXCEPTION E_TEST_REFUSED"));
    });
    const AdmResult r = RunAdm({QStringLiteral("import-goods"), db_->path(), fixture(QStringLiteral("many_rows.xls"))});
    QCOMPARE(r.status, 1);
    // Status 1 together with "699": the rows before the refused one were committed and are
    // reported.
    QCOMPARE(r.out, QStringLiteral("699\n"));
    QVERIFY2(r.err.contains(QStringLiteral("701행")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("goods refused by the test")), qPrintable(r.err));
    QCOMPARE(goodsCount(), 699);
}

// "shop.fdb" is never opened, because the arguments are refused first. An empty string counts as a
// missing argument.
void TstAdmImportGoods::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no file") << QStringList{"import-goods", "shop.fdb"};
    QTest::newRow("nothing") << QStringList{"import-goods"};
    QTest::newRow("one too many") << QStringList{"import-goods", "shop.fdb", "goods.xls", "extra"};
    QTest::newRow("empty file name") << QStringList{"import-goods", "shop.fdb", ""};
    QTest::newRow("empty database") << QStringList{"import-goods", "", "goods.xls"};
    QTest::newRow("unknown option") << QStringList{"import-goods", "shop.fdb", "goods.xls", "--batch"};
}

void TstAdmImportGoods::wrongArguments()
{
    QFETCH(QStringList, args);
    const AdmResult r = RunAdm(args);
    // Status 2 is kept for usage errors; standard error carries the usage line of this command.
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("Usage: varenadm import-goods DATABASE FILE")), qPrintable(r.err));
}

void TstAdmImportGoods::missingDatabaseFails()
{
    // The path lies inside the test environment but is never created. The arguments are well
    // formed, so the status is 1, not 2.
    const AdmResult r = RunAdm({QStringLiteral("import-goods"), env_->file(QStringLiteral("none.fdb")),
                                fixture(QStringLiteral("goods_xlwt.xls"))});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("no such database file")), qPrintable(r.err));
}

// Runs with a core application object, without any GUI.
QTEST_GUILESS_MAIN(TstAdmImportGoods)
#include "tst_admimportgoods.moc"
