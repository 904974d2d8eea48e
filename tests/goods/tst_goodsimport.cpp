// The goods import's writing half on a real database: every row checked before the first insert,
// batches that keep exactly the rows before a refused one, the index statistics afterwards.
#include "app/Changes.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/GoodsImport.h"
#include "goods/Workbook.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QString fixture(const QString& name)
{
    // The path is joined at compile time from VAREN_SOURCE_DIR, so the fixtures are read from the
    // source tree.
    return QStringLiteral(VAREN_SOURCE_DIR "/tests/goods/workbooks/") + name;
}

// A sheet as the reader gives it: row 1 the titles, then one row per entry of `rows`, every cell a text.
TWorkbookSheet sheetOf(const QVector<QStringList>& rows)
{
    TWorkbookSheet sheet;
    TWorkbookRow titles{1, {}};
    for (const QString& t : GoodsImportTitles())
        titles.cells.append({TWorkbookCell::Kind::Text, t});
    sheet.rows.append(titles);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Data rows are numbered from 2 because the title row is row 1; each row gets
        // kGoodsImportColumns cells, empty strings become Empty cells, and strings past the last
        // column are dropped.
        TWorkbookRow r{int(i) + 2, QVector<TWorkbookCell>(kGoodsImportColumns)};
        for (int c = 0; c < kGoodsImportColumns && c < rows[i].size(); ++c)
            r.cells[c] = {rows[i][c].isEmpty() ? TWorkbookCell::Kind::Empty : TWorkbookCell::Kind::Text, rows[i][c]};
        sheet.rows.append(r);
    }
    return sheet;
}

// `count` goods named 상품1, 상품2, ... (or another prefix) with the barcodes 8800000000001, ...
QVector<QStringList> goods(int count, const QString& prefix = QStringLiteral("상품"))
{
    QVector<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        // Columns: number, name, barcode, spec, purchase price, three selling prices, stock; the
        // barcode is "88000000" plus i padded to five digits, so i = 1 gives 8800000000001.
        rows.append({QString::number(i), prefix + QString::number(i), QStringLiteral("88000000%1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("1개"), QString::number(i * 100), QString::number(i * 150), QString::number(i * 140),
                     QString::number(i * 130), QString::number(i)});
    }
    return rows;
}

QStringList storedNames(fb::Attachment& db)
{
    QStringList names;
    // A read-committed transaction sees only what the import committed, and ordering by GDIDNO
    // gives insertion order.
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT GOODSNAME FROM TB_GOODSCODE ORDER BY GDIDNO"));
    q.execute();
    while (q.fetch())
        names << q.field(0).toString();
    tr.commit();
    return names;
}

// The expected stored names: the first count rows' names, in order.
QStringList namesOf(const QVector<QStringList>& rows, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << rows[i][1];
    return names;
}

} // namespace

class TstGoodsImport : public QObject {
    Q_OBJECT

    std::unique_ptr<FbTestDb> db_;

private Q_SLOTS:
    void initTestCase();
    void init();

    void storesEveryRowOfTheFixtures_data();
    void storesEveryRowOfTheFixtures();
    void badCellAnywhereAddsNothing_data();
    void badCellAnywhereAddsNothing();
    void titleRowAloneAddsNothing_data();
    void titleRowAloneAddsNothing();
    void refusedRowKeepsExactlyTheRowsBefore_data();
    void refusedRowKeepsExactlyTheRowsBefore();
    void refusedCommitIsReplayedRowByRow_data();
    void refusedCommitIsReplayedRowByRow();
    void statisticsAfterALargeImport_data();
    void statisticsAfterALargeImport();
};

// One database for the whole run, built from the schema script.
void TstGoodsImport::initTestCase() { db_ = std::make_unique<FbTestDb>(SchemaScript()); }

void TstGoodsImport::init()
{
    // Every case starts with an empty table and the generator back at 0, so the first id drawn is
    // 1.
    Exec(db_->attachment(), QStringLiteral("DELETE FROM TB_GOODSCODE"));
    Exec(db_->attachment(), QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH 0"));
}

void TstGoodsImport::storesEveryRowOfTheFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("batchRows");
    // 500 is more than the fixture's rows, so all of it goes in one batch; 1 commits every row by
    // itself.
    QTest::newRow("xls, one batch") << "goods_xlwt.xls" << 500;
    QTest::newRow("xls, a row per commit") << "goods_xlwt.xls" << 1;
    QTest::newRow("xlsx, batches of four") << "goods_openpyxl.xlsx" << 4;
}

// The checked values go in as they are, each item under the generator's next number, in use and
// without an automatic barcode, and the catalogue hears of it once.
void TstGoodsImport::storesEveryRowOfTheFixtures()
{
    QFETCH(QString, file);
    QFETCH(int, batchRows);
    fb::Attachment& db = db_->attachment();
    // Restarting at 40 makes the first GDIDNO 41, which shows ids come from the generator and not
    // from the sheet's number column.
    Exec(db, QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH 40"));
    const TWorkbookResult read = ReadWorkbook(fixture(file));
    QVERIFY2(read.ok(), qPrintable(read.message));
    const TGoodsImportCheck check = CheckGoodsImportRows(read.sheet);
    QVERIFY(check.ok());

    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    QVector<int> progress;
    TGoodsImportOptions options;
    options.batchRows = batchRows;
    options.progress = [&](int done, int total) {
        // Every progress call must report the full row count as its total; of the done values,
        // only the last is checked.
        QCOMPARE(total, int(check.rows.size()));
        progress << done;
    };
    const TGoodsImportResult result = TGoodsImport(db).ImportSheet(read.sheet, options);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.added, int(check.rows.size()));
    QCOMPARE(result.total, int(check.rows.size()));
    QCOMPARE(progress.last(), int(check.rows.size()));
    // Several batches still give a single change notification, of kind Goods.
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().at(0).value<TChanges::Kind>(), TChanges::Kind::Goods);

    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT GDIDNO, GOODSNAME, GDBARCODE, GDSPEC, GDINPAY, GDOUTPAY1, GDOUTPAY2, GDOUTPAY3, "
                                   "GDINITQTY, GDUYN, AUTOBARCODE FROM TB_GOODSCODE ORDER BY GDIDNO"));
    q.execute();
    for (qsizetype i = 0; i < check.rows.size(); ++i) {
        QVERIFY(q.fetch());
        const TGoodsImportRow& want = check.rows[i];
        QCOMPARE(q.field(0).toInt(), 41 + int(i));
        QCOMPARE(q.field(1).toString(), want.goodsName);
        QCOMPARE(q.field(2).toString(), want.barcode);
        QCOMPARE(q.field(3).toString(), want.spec);
        QCOMPARE(q.field(4).toMoney(), want.inPay);
        QCOMPARE(q.field(5).toMoney(), want.outPay1);
        QCOMPARE(q.field(6).toMoney(), want.outPay2);
        QCOMPARE(q.field(7).toMoney(), want.outPay3);
        QCOMPARE(q.field(8).toInt(), want.initQty);
        QCOMPARE(q.field(9).toInt(), 0);
        QCOMPARE(q.field(10).toInt(), 0);
    }
    QVERIFY(!q.fetch());
    tr.commit();
}

void TstGoodsImport::badCellAnywhereAddsNothing_data()
{
    QTest::addColumn<int>("badRow");   // index into the rows
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // badRow is an index into the rows, so 29 is sheet row 31, and column is the zero-based cell.
    QTest::newRow("last row, purchase price") << 29 << 4 << "abc";
    QTest::newRow("last row, stock") << 29 << 8 << "3개";
    // Index 0 fails in the first row, before any batch would be written.
    QTest::newRow("first row, selling price 3") << 0 << 7 << "1,2345";
    QTest::newRow("middle row, a number beyond any amount") << 14 << 5 << "1e30";
}

// Phase one sees every row before phase two writes one: a bad cell, wherever it is, leaves the
// catalogue and the generator as they were.
void TstGoodsImport::badCellAnywhereAddsNothing()
{
    QFETCH(int, badRow);
    QFETCH(int, column);
    QFETCH(QString, text);
    fb::Attachment& db = db_->attachment();
    QVector<QStringList> rows = goods(30);
    rows[badRow][column] = text;
    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    TGoodsImportOptions options;
    options.batchRows = 4;
    const TGoodsImportResult result = TGoodsImport(db).ImportSheet(sheetOf(rows), options);
    QCOMPARE(result.status, TGoodsImportResult::Status::Invalid);
    QCOMPARE(result.added, 0);
    // The error names the sheet row, index plus 2 for the title row and one-based numbering.
    QCOMPARE(result.row, badRow + 2);
    QCOMPARE(result.column, column);
    QVERIFY2(result.message.contains(QStringLiteral("%1행").arg(badRow + 2)), qPrintable(result.message));
    QVERIFY2(result.message.contains(QStringLiteral("아무것도 추가하지 않았습니다")), qPrintable(result.message));
    QCOMPARE(ReadInt(db, QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE")), 0);
    // GEN_ID with step 0 reads the generator without advancing it; 0 shows that not a single id
    // was drawn.
    QCOMPARE(ReadInt(db, QStringLiteral("SELECT GEN_ID(GEN_TB_GOODSCODE_IDNO, 0) FROM RDB$DATABASE")), 0);
    QCOMPARE(announced.size(), 0);
}

void TstGoodsImport::titleRowAloneAddsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "header_only.xls";
    QTest::newRow("xlsx") << "header_only.xlsx";
}

void TstGoodsImport::titleRowAloneAddsNothing()
{
    QFETCH(QString, file);
    const TWorkbookResult read = ReadWorkbook(fixture(file));
    QVERIFY(read.ok());
    // Default options throughout.
    const TGoodsImportResult result = TGoodsImport(db_->attachment()).ImportSheet(read.sheet);
    QCOMPARE(result.status, TGoodsImportResult::Status::NothingToAdd);
    QCOMPARE(result.added, 0);
    QVERIFY2(result.message.contains(QStringLiteral("추가할 데이터가 없습니다")), qPrintable(result.message));
    QCOMPARE(ReadInt(db_->attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE")), 0);
}

void TstGoodsImport::refusedRowKeepsExactlyTheRowsBefore_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("batchRows");
    QTest::addColumn<int>("refused");   // index of the refused row
    // A trigger that raises after its row was written: the row itself must not stay.
    QTest::newRow("trigger, middle of the second batch") << "trigger" << 5 << 7;
    QTest::newRow("trigger, first row of a batch") << "trigger" << 5 << 5;
    QTest::newRow("trigger, last row of a batch") << "trigger" << 5 << 9;
    QTest::newRow("trigger, a row per commit") << "trigger" << 1 << 7;
    QTest::newRow("trigger, one batch for all") << "trigger" << 500 << 7;
    // Index 0 refused, so nothing stays and no notification is sent.
    QTest::newRow("trigger, the first row") << "trigger" << 500 << 0;
    QTest::newRow("duplicate barcode, middle of a batch") << "unique" << 4 << 6;
}

void TstGoodsImport::refusedRowKeepsExactlyTheRowsBefore()
{
    QFETCH(QString, refusal);
    QFETCH(int, batchRows);
    QFETCH(int, refused);
    fb::Attachment& db = db_->attachment();
    QVector<QStringList> rows = goods(12);
    if (refusal == QLatin1String("trigger")) {
        Exec(db, QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'goods refused by the test'"));
        Exec(db, QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR TB_GOODSCODE AFTER INSERT AS BEGIN "
                                "IF (NEW.GOODSNAME = '거부') THEN EXCEPTION E_TEST_REFUSED; END"));
        // The trigger raises after the insert whenever the name is 거부.
        rows[refused][1] = QStringLiteral("거부");
    } else {
        Exec(db, QStringLiteral("CREATE UNIQUE INDEX UX_TEST_GDBARCODE ON TB_GOODSCODE (GDBARCODE)"));
        // Copying row 1's barcode into a later row makes the unique index refuse that row once row
        // 1 is already stored.
        rows[refused][2] = rows[1][2];
    }
    // The guard drops the trigger, exception or index even when a QCOMPARE below returns early, so
    // later cases start without them.
    const auto dropFixture = qScopeGuard([&] {
        if (refusal == QLatin1String("trigger")) {
            Exec(db, QStringLiteral("DROP TRIGGER T_TEST_REFUSE"));
            Exec(db, QStringLiteral("DROP EXCEPTION E_TEST_REFUSED"));
        } else {
            Exec(db, QStringLiteral("DROP INDEX UX_TEST_GDBARCODE"));
        }
    });

    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    TGoodsImportOptions options;
    options.batchRows = batchRows;
    const TGoodsImportResult result = TGoodsImport(db).ImportSheet(sheetOf(rows), options);
    QCOMPARE(result.status, TGoodsImportResult::Status::DatabaseError);
    // Rows 0 up to refused minus 1 stay, so the added count equals the refused index.
    QCOMPARE(result.added, refused);
    QCOMPARE(result.row, refused + 2);
    QCOMPARE(result.total, 12);
    QCOMPARE(storedNames(db), namesOf(rows, refused));
    QVERIFY2(result.message.contains(QStringLiteral("%1행").arg(refused + 2)), qPrintable(result.message));
    if (refusal == QLatin1String("trigger"))
        QVERIFY2(result.message.contains(QStringLiteral("goods refused by the test")), qPrintable(result.message));
    QVERIFY2(result.message.contains(refused > 0 ? QStringLiteral("%1개 상품은 추가되었습니다").arg(refused)
                                                 : QStringLiteral("아무것도 추가하지 않았습니다")),
             qPrintable(result.message));
    // A notification is sent only when at least one row stayed.
    QCOMPARE(announced.size(), refused > 0 ? 1 : 0);
}

void TstGoodsImport::refusedCommitIsReplayedRowByRow_data()
{
    QTest::addColumn<int>("batchRows");
    QTest::addColumn<int>("refused");
    QTest::newRow("middle of the second batch") << 5 << 7;
    QTest::newRow("first row of a batch") << 5 << 5;
    QTest::newRow("one batch for all") << 500 << 10;
}

// A refusal that comes only with the commit (a commit trigger) takes the whole batch with it; the
// batch is then written row by row, so that again exactly the rows before the refused one stay.
void TstGoodsImport::refusedCommitIsReplayedRowByRow()
{
    QFETCH(int, batchRows);
    QFETCH(int, refused);
    fb::Attachment& db = db_->attachment();
    QVector<QStringList> rows = goods(12);
    rows[refused][1] = QStringLiteral("커밋거부");
    Exec(db, QStringLiteral("CREATE EXCEPTION E_TEST_COMMIT 'commit refused by the test'"));
    // The commit trigger checks the whole table, so the error appears only at the commit of the
    // batch holding that row; with 500 rows per batch, all 12 go in one batch, and the row-by-row
    // replay keeps the first 10.
    Exec(db, QStringLiteral("CREATE TRIGGER T_TEST_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
                            "IF (EXISTS (SELECT 1 FROM TB_GOODSCODE WHERE GOODSNAME = '커밋거부')) "
                            "THEN EXCEPTION E_TEST_COMMIT; END"));
    const auto dropFixture = qScopeGuard([&] {
        Exec(db, QStringLiteral("DROP TRIGGER T_TEST_COMMIT"));
        Exec(db, QStringLiteral("DROP EXCEPTION E_TEST_COMMIT"));
    });

    TGoodsImportOptions options;
    options.batchRows = batchRows;
    const TGoodsImportResult result = TGoodsImport(db).ImportSheet(sheetOf(rows), options);
    QCOMPARE(result.status, TGoodsImportResult::Status::DatabaseError);
    QCOMPARE(result.added, refused);
    QCOMPARE(result.row, refused + 2);
    QCOMPARE(storedNames(db), namesOf(rows, refused));
    QVERIFY2(result.message.contains(QStringLiteral("commit refused by the test")), qPrintable(result.message));
}

void TstGoodsImport::statisticsAfterALargeImport_data()
{
    QTest::addColumn<int>("statisticsFrom");
    QTest::addColumn<bool>("computed");
    // 40 rows are imported, so a threshold of 40 is reached and computes statistics, while 41 is
    // not reached.
    QTest::newRow("large") << 40 << true;
    QTest::newRow("small") << 41 << false;
}

void TstGoodsImport::statisticsAfterALargeImport()
{
    QFETCH(int, statisticsFrom);
    QFETCH(bool, computed);
    fb::Attachment& db = db_->attachment();
    // Statistics of an empty table first, so that the import's are told apart.
    QVERIFY(TGoodsImport(db).ComputeStatistics());
    const QString selectivity = QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_TB_GOODSCODE_GOODSNAME'");
    const double before = ReadValue(db, selectivity).toDouble();

    TGoodsImportOptions options;
    options.statisticsFrom = statisticsFrom;
    // The data tag prefixes the names, for example large1 up to large40, so the two rows of this
    // test insert different names.
    const TGoodsImportResult result = TGoodsImport(db).ImportSheet(sheetOf(goods(40, QString::fromLatin1(QTest::currentDataTag()))), options);
    QVERIFY(result.ok());
    QCOMPARE(result.statisticsComputed, computed);
    const double after = ReadValue(db, selectivity).toDouble();
    if (computed) {
        // Forty new names (and perhaps the keys of earlier cases not yet collected).
        QVERIFY2(after > 0 && after <= 1.0 / 40 + 1e-9, qPrintable(QString::number(after)));
        QVERIFY(after != before);
    } else {
        QCOMPARE(after, before);
    }
}

QTEST_GUILESS_MAIN(TstGoodsImport)
#include "tst_goodsimport.moc"
