// Large read-only lists read in pages: the first page at once, the rest as a view scrolls or when
// sorting, the filter row, footer sums, export or printing need every row; the list's own
// transaction and cursor end when they should, and a database error while scrolling keeps the rows.
#include "app/Dialogs.h"
#include "app/Money.h"
#include "controls/GridExport.h"
#include "controls/GridHeader.h"
#include "controls/GridModel.h"
#include "controls/GridPrint.h"
#include "controls/GridProxy.h"
#include "controls/GridView.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Row count of T_LIST. Pages of 500 or 2000 are a small share of it, and the same number serves as
// the expected final rowCount, the last ID and the guard bound of the scrolling loops.
constexpr int kRows = 200000;
// NAME is a text, SKEY a scattered distinct integer (so sorting really moves rows), AMOUNT exact money
// with decimals, signs and NULLs, LATE NULL in the first 1,500 rows (its type is known only from a
// later page).
const QString kList = QStringLiteral("SELECT ID, SKEY, NAME, AMOUNT, LATE FROM T_LIST");
// Tests that expect row r to hold ID r + 1 need this order, because kList alone has no ORDER BY.
const QString kListById = kList + QStringLiteral(" ORDER BY ID");

// Column indexes in the order of the SELECT list. They are used for the model, the proxy and
// listColumns alike.
enum Col { cId, cKey, cName, cAmount, cLate };

// Transactions of this attachment other than the one asking.
int otherTransactions(fb::Attachment& db)
{
    // Runs in its own read-committed transaction and leaves that transaction out through
    // CURRENT_TRANSACTION. The count is therefore only what other code on this attachment still
    // holds, such as a paged model's transaction, and 0 means the model has ended its own.
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                   "AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION"));
    q.fetchOne();
    const int n = q.field(0).toInt();
    tr.commit();
    return n;
}

// Starts a default transaction, runs fn and commits. A failing QVERIFY inside fn only returns from
// the lambda, so the commit still runs and the test is marked failed.
template <typename Fn>
void inTransaction(fb::Attachment& db, Fn fn)
{
    fb::Transaction tr(db);
    tr.start();
    fn(tr);
    tr.commit();
}

// Field names with display titles, one per Col entry in the same order, for tests that set columns
// before a load or without one.
QList<GridColumn> listColumns()
{
    return {GridColumn(QStringLiteral("ID"), QStringLiteral("번호")),
            GridColumn(QStringLiteral("SKEY"), QStringLiteral("키")),
            GridColumn(QStringLiteral("NAME"), QStringLiteral("이름")),
            GridColumn(QStringLiteral("AMOUNT"), QStringLiteral("금액")),
            GridColumn(QStringLiteral("LATE"), QStringLiteral("나중"))};
}

} // namespace

class TestGridPaging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPageOnly();
    void viewFetchesAsItScrolls_data();
    void viewFetchesAsItScrolls();
    void footerSumOverEveryRow_data();
    void footerSumOverEveryRow();
    void sortingSortsEveryRow_data();
    void sortingSortsEveryRow();
    void filterRowSeesEveryRow();
    void exportReadsEveryRow();
    void pagingEnds_data();
    void pagingEnds();
    void errorWhileScrollingKeepsRows_data();
    void errorWhileScrollingKeepsRows();
    void exportAndPrintRefuseAnIncompleteList();
    void loadErrorLeavesNothingOpen();

private:
    // Database shared by every test function; it is created in initTestCase and released in
    // cleanupTestCase. Tests that break a connection use attachAgain and leave this attachment
    // intact.
    std::unique_ptr<FbTestDb> db_;
    // Exact SUM(AMOUNT) as computed by the database, the reference for the footer sum. SUM skips
    // the NULL amounts, which fall on every ID divisible by 11.
    Money sum_;
};

void TestGridPaging::initTestCase()
{
    db_ = std::make_unique<FbTestDb>();
    db_->runScript(QStringLiteral(
        "CREATE TABLE T_LIST (ID INTEGER NOT NULL PRIMARY KEY, SKEY INTEGER, NAME VARCHAR(40), "
        "AMOUNT NUMERIC(18,4), LATE INTEGER);"));
    // Fills the table on the server in one statement. For I = 1, SKEY is 7919 and AMOUNT is 1 *
    // 1.2345 * (1 - 3) = -2.469; for I = 3 the factor is 0, for I = 11 AMOUNT is NULL, and LATE is
    // NULL up to I = 1500 and 1501 at I = 1501.
    inTransaction(db_->attachment(), [](fb::Transaction& tr) {
        fb::executeImmediate(tr, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
            "WHILE (I <= %1) DO BEGIN "
            "INSERT INTO T_LIST (ID, SKEY, NAME, AMOUNT, LATE) VALUES (:I, MOD(:I * 7919, 200003), '고객 ' || :I, "
            "IIF(MOD(:I, 11) = 0, NULL, :I * 1.2345 * (MOD(:I, 7) - 3)), IIF(:I > 1500, :I, NULL)); "
            "I = I + 1; END END").arg(kRows));
    });
    // Runs after the insert has committed, so the sum sees every row.
    inTransaction(db_->attachment(), [this](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT SUM(AMOUNT) FROM T_LIST"));
        QVERIFY(q.fetchOne());
        sum_ = q.field(0).toMoney();
    });
    // A zero reference would let a footer that summed nothing still match.
    QVERIFY(!sum_.isZero());
}

void TestGridPaging::cleanupTestCase()
{
    db_.reset();
}

void TestGridPaging::firstPageOnly()
{
    GridModel m;
    // The binder lambda sets :FROM to 1000 before the first fetch. With a page of 500, the model
    // holds IDs 1001 to 1500 and reports that more rows remain.
    const int read = m.loadPaged(db_->attachment(), kList + QStringLiteral(" WHERE ID > :FROM ORDER BY ID"),
                                 [](fb::Query& q) { q.param(QStringLiteral("FROM")).setInt(1000); }, 500);
    QCOMPARE(read, 500);
    QCOMPARE(m.rowCount(), 500);
    QVERIFY(m.hasMoreRows());
    QVERIFY(m.canFetchMore({}));
    QCOMPARE(m.value(0, cId).toInt(), 1001);
    QCOMPARE(m.value(499, cId).toInt(), 1500);
    // NUMERIC(18,4) comes out as the Money grid type.
    QCOMPARE(m.columnType(cAmount), GridType::Money);

    // The list's own transaction: read-only, read committed with record versions.
    {
        // The paged model keeps its transaction open after loadPaged. It is the only other
        // transaction on this attachment, so excluding the current one finds exactly that one.
        fb::Transaction tr(db_->attachment(), fb::TransactionOptions::readCommitted());
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT MON$READ_ONLY, MON$ISOLATION_MODE FROM MON$TRANSACTIONS "
                                       "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                       "AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION"));
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(0).toInt(), 1);
        QCOMPARE(q.field(1).toInt(), 2);
        tr.commit();
    }

    // Attached after the first load, so the spy counts only what fetchMore inserts.
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    m.fetchMore({});
    QCOMPARE(m.rowCount(), 1000);
    QCOMPARE(inserted.count(), 1);  // one insertion per page
    // rowsInserted carries parent, first and last: rows 500 to 999, the second page of 500, which
    // holds IDs 1501 to 2000.
    QCOMPARE(inserted.first().at(1).toInt(), 500);
    QCOMPARE(inserted.first().at(2).toInt(), 999);
    QCOMPARE(m.value(999, cId).toInt(), 2000);
    QCOMPARE(m.approximateBytes() > 0, true);
}

void TestGridPaging::viewFetchesAsItScrolls_data()
{
    QTest::addColumn<bool>("gridView");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("table view on the model") << false << 2000;
    QTest::newRow("grid view through its proxy") << true << 2000;
}

void TestGridPaging::viewFetchesAsItScrolls()
{
    QFETCH(bool, gridView);
    QFETCH(int, pageSize);
    GridModel m;
    // An empty binder, since kListById has no parameters.
    QCOMPARE(m.loadPaged(db_->attachment(), kListById, {}, pageSize), pageSize);

    std::unique_ptr<QTableView> view;
    // A GridView takes the model through setGridModel, and its model() is then the proxy.
    // view->model() below therefore checks that the proxy followed each page.
    if (gridView) {
        auto* g = new GridView;
        g->setGridModel(&m);
        view.reset(g);
    } else {
        view = std::make_unique<QTableView>();
        view->setModel(&m);
    }
    view->resize(600, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Lets the view lay out. A 300-pixel-high view shows far fewer than 2000 rows, so it asks for
    // nothing more.
    QCoreApplication::processEvents();
    QCOMPARE(m.rowCount(), pageSize);  // one screen needs no more

    // Scrolling to the last loaded row makes the view fetch exactly one more page.
    view->scrollToBottom();
    QCoreApplication::processEvents();
    QCOMPARE(m.rowCount(), 2 * pageSize);
    QCOMPARE(view->model()->rowCount(), 2 * pageSize);

    // Each pass should add one page, 200000 / 2000 = 100 pages in all. The kRows bound only stops
    // an endless loop if paging stalled.
    for (int guard = 0; m.hasMoreRows() && guard < kRows; ++guard) {
        view->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QVERIFY(!m.hasMoreRows());
    QCOMPARE(m.rowCount(), kRows);
    QCOMPARE(view->model()->rowCount(), kRows);
    QCOMPARE(m.value(kRows - 1, cId).toInt(), kRows);
    // A column that was NULL on the first pages got its type from a later one.
    QCOMPARE(m.columnType(cLate), GridType::Integer);
    // Index 1499 is ID 1500, the last NULL in LATE; index 1500 is ID 1501.
    QVERIFY(m.isNull(1499, cLate));
    QCOMPARE(m.value(1500, cLate).toInt(), 1501);
    QCOMPARE(m.value(kRows - 1, cLate).toInt(), kRows);
    // Index 77776 is ID 77777, which checks that text built on the server arrives intact on a late
    // page.
    QCOMPARE(m.value(77776, cName).toString(), QStringLiteral("고객 77777"));
    QCOMPARE(otherTransactions(db_->attachment()), 0);  // ended with the last row
}

void TestGridPaging::footerSumOverEveryRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("footer set after the load") << "after";
    QTest::newRow("footer declared before the load") << "declared";
    QTest::newRow("proxy attached after the load") << "attached";
    QTest::newRow("model read to the end by fetchAll") << "fetchAll";
}

void TestGridPaging::footerSumOverEveryRow()
{
    QFETCH(QString, how);
    GridModel m;
    GridProxy proxy;
    // In this case the footers are part of the columns before any load, so loadPaged must keep
    // them and honour them.
    if (how == QLatin1String("declared")) {
        QList<GridColumn> columns = listColumns();
        columns[cAmount].footer = GridFooter::Sum;
        columns[cName].footer = GridFooter::Count;
        m.setColumns(columns);
    }
    // In every case except attached, the proxy watches the model before the load.
    if (how != QLatin1String("attached"))
        proxy.setGridModel(&m);
    const int read = m.loadPaged(db_->attachment(), kListById, {}, 1000);
    if (how == QLatin1String("after")) {
        QCOMPARE(read, 1000);
        // Setting the footers after only 1000 rows must make the model read the rest, which the
        // rowCount check below confirms.
        m.setColumnFooter(cAmount, GridFooter::Sum);
        m.setColumnFooter(cName, GridFooter::Count);
    } else if (how == QLatin1String("attached")) {
        m.setColumnFooter(cAmount, GridFooter::Sum);
        m.setColumnFooter(cName, GridFooter::Count);
        // A footer on a model with no proxy attached reads nothing more; attaching the proxy then
        // reads every row.
        QCOMPARE(m.rowCount(), 1000);  // nothing shows it yet
        proxy.setGridModel(&m);
    } else if (how == QLatin1String("fetchAll")) {
        m.fetchAll();
        QVERIFY(!m.hasMoreRows());
        m.setColumnFooter(cAmount, GridFooter::Sum);
        m.setColumnFooter(cName, GridFooter::Count);
    }
    // Whatever the order of steps, the sum and the count cover all 200000 rows and no transaction
    // stays open.
    QCOMPARE(m.rowCount(), kRows);
    QCOMPARE(proxy.footerValue(cAmount).value<Money>(), sum_);
    // NAME is never NULL here, so the count equals the row count.
    QCOMPARE(proxy.footerValue(cName).toLongLong(), qlonglong(kRows));
    QCOMPARE(otherTransactions(db_->attachment()), 0);
}

void TestGridPaging::sortingSortsEveryRow_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("a click on the title") << false;
    QTest::newRow("sort kept across a paged reload") << true;
}

void TestGridPaging::sortingSortsEveryRow()
{
    QFETCH(bool, reload);
    GridModel m;
    GridView view;
    view.setGridModel(&m);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Loaded after the view is shown, so the view is already watching when the first page arrives.
    QCOMPARE(m.loadPaged(db_->attachment(), kListById, {}, 500), 500);
    QCoreApplication::processEvents();

    // Two clicks on the key's title: descending over every row, not over the first page.
    GridHeader* h = view.gridHeader();
    // Click point: the horizontal middle of the key's section, vertically in the middle of the
    // title row below the header's band.
    const QPoint title(h->sectionViewportPosition(cKey) + h->sectionSize(cKey) / 2,
                       h->bandHeight() + h->rowHeight() / 2);
    // The expected sort keys show that two clicks end in a descending sort on the key.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(view.proxy()->sortKeys(), (QList<GridSortKey>{{cKey, Qt::DescendingOrder}}));
    if (reload) {
        // The sort stays in force, so the load reads every row.
        QCOMPARE(m.loadPaged(db_->attachment(), kListById, {}, 500), kRows);
        QCOMPARE(view.proxy()->sortKeys(), (QList<GridSortKey>{{cKey, Qt::DescendingOrder}}));
    }
    // Sorting made the model read to the end, so paging is over.
    QVERIFY(!m.hasMoreRows());
    QCOMPARE(view.model()->rowCount(), kRows);

    qint64 maxKey = 0;
    qint64 minKey = 0;
    inTransaction(db_->attachment(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT MAX(SKEY), MIN(SKEY) FROM T_LIST"));
        QVERIFY(q.fetchOne());
        maxKey = q.field(0).toInt64();
        minKey = q.field(1).toInt64();
    });
    // sourceRow maps a view row through the proxy to a model row. The top must hold the largest
    // key and the bottom the smallest.
    QCOMPARE(m.value(view.sourceRow(0), cKey).toLongLong(), maxKey);
    QCOMPARE(m.value(view.sourceRow(kRows - 1), cKey).toLongLong(), minKey);
    // Starting one above the maximum lets the first row pass the strict check. Any equal or rising
    // key then fails, which also relies on SKEY values being distinct.
    qint64 previous = maxKey + 1;
    for (int r = 0; r < kRows; ++r) {
        const qint64 key = m.value(view.sourceRow(r), cKey).toLongLong();
        if (key >= previous)
            QFAIL(qPrintable(QStringLiteral("row %1 out of order").arg(r)));
        previous = key;
    }
}

void TestGridPaging::filterRowSeesEveryRow()
{
    GridModel m;
    GridProxy proxy;
    proxy.setGridModel(&m);
    QCOMPARE(m.loadPaged(db_->attachment(), kListById, {}, 500), 500);
    // The filter is set when only 500 rows are loaded, so the proxy must make the model read every
    // row.
    proxy.setColumnFilter(cName, QStringLiteral("777"));
    qint64 expected = 0;
    inTransaction(db_->attachment(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM T_LIST WHERE NAME CONTAINING '777'"));
        QVERIFY(q.fetchOne());
        expected = q.field(0).toInt64();
    });
    // More matches than a whole page holds, so a filter over the first page alone could never
    // reach the expected count.
    QVERIFY(expected > 500);
    QCOMPARE(qint64(proxy.rowCount()), expected);
    QCOMPARE(m.rowCount(), kRows);
}

void TestGridPaging::exportReadsEveryRow()
{
    // Supplies file paths and records the dialogs that would have been shown.
    TestEnv env;
    GridModel m;
    GridView view;
    view.setGridModel(&m);
    // Limited to 20000 rows, which is still 40 pages of 500.
    QCOMPARE(m.loadPaged(db_->attachment(), kList + QStringLiteral(" WHERE ID <= 20000 ORDER BY ID"), {}, 500), 500);
    // Building the table from the view reads the remaining pages: 20000 rows, with 20000 in the
    // first cell of the last row.
    const GridTable table = GridTableFromView(view);
    QCOMPARE(table.rows.size(), 20000);
    QCOMPARE(table.rows.last().first().text, QStringLiteral("20000"));

    // The reload starts paging over again, so the export itself must also read past the first
    // page.
    QVERIFY(m.loadPaged(db_->attachment(), kList + QStringLiteral(" WHERE ID <= 20000 ORDER BY ID"), {}, 500) == 500);
    const QString path = ExportGrid(view, GridExportFormat::Csv, env.file(QStringLiteral("list")));
    QVERIFY(!path.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // trimmed drops the final newline, so 20001 lines leave 20000 newlines.
    QCOMPARE(f.readAll().trimmed().count('\n'), 20000);  // the titles and every row
    // A complete read is exported without any dialog.
    QVERIFY(env.dialogs().shown().empty());
}

void TestGridPaging::pagingEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("last row read") << "last";
    QTest::newRow("page ending on the last row, then fetchMore") << "exact";
    QTest::newRow("clear") << "clear";
    QTest::newRow("clearAll") << "clearAll";
    QTest::newRow("new columns") << "setColumns";
    QTest::newRow("another paged load") << "loadPaged";
    QTest::newRow("a whole load") << "loadFromQuery";
    QTest::newRow("model destroyed") << "destroy";
}

// Once the list's transaction and statement are gone, nothing holds the table: it can be dropped.
void TestGridPaging::pagingEnds()
{
    QFETCH(QString, how);
    fb::Attachment& db = db_->attachment();
    // This table is created for each data row and dropped at the end.
    db_->runScript(QStringLiteral("CREATE TABLE T_SMALL (ID INTEGER);"));
    inTransaction(db, [](fb::Transaction& tr) {
        // Copies the first 50 IDs of T_LIST.
        fb::executeImmediate(tr, QStringLiteral("INSERT INTO T_SMALL SELECT FIRST 50 ID FROM T_LIST"));
    });

    auto m = std::make_unique<GridModel>();
    const QString small = QStringLiteral("SELECT ID FROM T_SMALL");
    if (how == QLatin1String("last")) {
        // A page of 100 is larger than the 50 rows, so the first page reaches the cursor's end and
        // paging ends at once.
        QCOMPARE(m->loadPaged(db, small, {}, 100), 50);  // a page that holds them all
        QVERIFY(!m->hasMoreRows());
    } else if (how == QLatin1String("exact")) {
        // Only the cursor's end tells that the last row was read.
        QCOMPARE(m->loadPaged(db, small, {}, 25), 25);
        m->fetchMore({});
        QCOMPARE(m->rowCount(), 50);
        // After exactly 50 rows with pages of 25, the model has not yet seen the cursor's end, so
        // it still reports more.
        QVERIFY(m->hasMoreRows());
        QSignalSpy inserted(m.get(), &QAbstractItemModel::rowsInserted);
        // This fetch finds no rows: no insertion is signalled and paging ends.
        m->fetchMore({});
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(m->rowCount(), 50);
    } else {
        // The other cases stop after 10 of the 50 rows, with the model's transaction as the one
        // other transaction.
        QCOMPARE(m->loadPaged(db, small, {}, 10), 10);
        QVERIFY(m->hasMoreRows());
        QCOMPARE(otherTransactions(db), 1);
    }
    if (how == QLatin1String("clear")) {
        m->clear();
    } else if (how == QLatin1String("clearAll")) {
        m->clearAll();
    } else if (how == QLatin1String("setColumns")) {
        m->setColumns(listColumns());
    } else if (how == QLatin1String("loadPaged")) {
        // A second load on a one-row query replaces the unfinished paging, and its own paging ends
        // with its single row.
        QCOMPARE(m->loadPaged(db, QStringLiteral("SELECT 1 AS ID FROM RDB$DATABASE")), 1);
        QCOMPARE(m->value(0, 0).toInt(), 1);
    } else if (how == QLatin1String("loadFromQuery")) {
        fb::Transaction tr(db);
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT 2 AS ID FROM RDB$DATABASE"));
        // loadFromQuery reads from the caller's query in the caller's transaction. The model's
        // earlier paging transaction must be gone all the same.
        QCOMPARE(m->loadFromQuery(q), 1);
        tr.commit();
    } else if (how == QLatin1String("destroy")) {
        m.reset();
    }
    if (m) {
        QVERIFY(!m->hasMoreRows());
        QVERIFY(!m->canFetchMore({}));
        m->fetchMore({});  // nothing to read: no effect
    }
    // Zero means every way of ending released the model's transaction, and the DROP below depends
    // on that.
    QCOMPARE(otherTransactions(db), 0);
    db_->runScript(QStringLiteral("DROP TABLE T_SMALL;"));
}

void TestGridPaging::errorWhileScrollingKeepsRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("attachment detached") << "detach";
    QTest::newRow("attachment object destroyed") << "destroy";
    QTest::newRow("connection killed from another attachment") << "kill";
    QTest::newRow("all work of the attachment rolled back") << "rollbackAll";
}

void TestGridPaging::errorWhileScrollingKeepsRows()
{
    QFETCH(QString, how);
    // A second attachment that can be broken without touching the fixture's shared one.
    std::unique_ptr<fb::Attachment> own = db_->attachAgain();
    int lost = 0;
    // Counts how often the attachment reports a lost connection; only the kill case checks the
    // count.
    own->setLostConnectionHandler([&lost](const fb::Error&) { ++lost; });
    auto m = std::make_unique<GridModel>();
    QSignalSpy failed(m.get(), &GridModel::fetchFailed);
    QCOMPARE(m->loadPaged(*own, kListById, {}, 500), 500);
    QTableView view;
    view.setModel(m.get());
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.scrollToBottom();
    QCoreApplication::processEvents();
    // The first scroll to the bottom fetched a second page of 500.
    QCOMPARE(m->rowCount(), 1000);

    if (how == QLatin1String("detach")) {
        own->detach();
    } else if (how == QLatin1String("destroy")) {
        own.reset();
    } else if (how == QLatin1String("rollbackAll")) {
        own->rollbackAll();
    } else {
        // Deleting from MON$ATTACHMENTS through the shared attachment ends every other non-system
        // attachment, own among them.
        inTransaction(db_->attachment(), [](fb::Transaction& tr) {
            fb::executeImmediate(tr, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                                    "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
        });
    }
    // Qt calls fetchMore from the view: nothing may be thrown through it.
    for (int guard = 0; m->hasMoreRows() && guard < kRows; ++guard) {
        view.scrollToBottom();
        QCoreApplication::processEvents();
    }
    // Exactly one fetchFailed despite repeated scrolls: after the error the model stops paging, so
    // the loop ends early.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QCOMPARE(m->fetchError(), failed.first().first().toString());
    QVERIFY(!m->hasMoreRows());
    QVERIFY(!m->canFetchMore({}));
    // Some pages may have been read before the break, so only a range is checked.
    QVERIFY(m->rowCount() >= 1000 && m->rowCount() < kRows);
    for (int r = 0; r < m->rowCount(); ++r) {
        // Every kept row still holds ID r + 1: the rows read before the error stay complete and in
        // order.
        if (m->value(r, cId).toInt() != r + 1)
            QFAIL(qPrintable(QStringLiteral("row %1 lost").arg(r)));
    }
    if (how == QLatin1String("kill"))
        QCOMPARE(lost, 1);

    // The rows stay usable; a new load works again once there is a connection.
    m->fetchMore({});
    // A further fetchMore after the error does not try again, so no second signal is sent.
    QCOMPARE(failed.count(), 1);
    // The view lets go of the model before the model is destroyed below.
    view.setModel(nullptr);
    if (own) {
        // A killed connection is detached first. Each surviving attachment object is then attached
        // again if it is not connected.
        if (how == QLatin1String("kill"))
            own->detach();
        if (!own->isConnected())
            own->attach(db_->params());
        QCOMPARE(m->loadPaged(*own, kListById, {}, 500), 500);
        // A successful load clears the earlier fetch error.
        QVERIFY(m->fetchError().isEmpty());
        m.reset();   // with the cursor open
        own->detach();
    } else {
        m.reset();   // after its attachment object
    }
    // Neither destruction order leaves a transaction open on the shared attachment.
    QCOMPARE(otherTransactions(db_->attachment()), 0);
}

void TestGridPaging::exportAndPrintRefuseAnIncompleteList()
{
    TestEnv env;
    std::unique_ptr<fb::Attachment> own = db_->attachAgain();
    GridModel m;
    QSignalSpy failed(&m, &GridModel::fetchFailed);
    GridView view;
    view.setGridModel(&m);
    QCOMPARE(m.loadPaged(*own, kListById, {}, 500), 500);
    // After this, 500 rows are loaded and the cursor can no longer read the rest.
    own->detach();

    const QString file = env.file(QStringLiteral("list.csv"));
    // The export tries to read the remaining rows and fails. It reports this in one dialog whose
    // text carries the fetch error, writes no file and returns an empty path.
    QCOMPARE(ExportGrid(view, GridExportFormat::Csv, file), QString());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(failed.count(), 1);
    QVERIFY(env.dialogs().last());
    QCOMPARE(env.dialogs().last()->title, QStringLiteral("저장 오류"));
    QVERIFY(env.dialogs().last()->text.contains(m.fetchError()));
    QCOMPARE(m.rowCount(), 500);

    // Asked again, the operator gets the rows that were read.
    QCOMPARE(ExportGrid(view, GridExportFormat::Csv, file), file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // 500 newlines after trimming: the title line plus the 500 rows that were read.
    QCOMPARE(f.readAll().trimmed().count('\n'), 500);

    // Printing: no preview of a list cut short.
    env.dialogs().clear();
    // A fresh attachment for a new paged load, detached again straight after it.
    std::unique_ptr<fb::Attachment> other = db_->attachAgain();
    QCOMPARE(m.loadPaged(*other, kListById, {}, 500), 500);
    other->detach();
    // The preview tries to read the rest and fails with a second fetchFailed. Only an error dialog
    // is shown, no preview.
    ShowGridPrintPreview(view, GridPrintOptions{});
    QCOMPARE(failed.count(), 2);
    QCOMPARE(env.dialogs().shown().size(), size_t(1));
    QCOMPARE(env.dialogs().last()->title, QStringLiteral("출력 오류"));
}

void TestGridPaging::loadErrorLeavesNothingOpen()
{
    GridModel m;
    m.setColumns(listColumns());
    // An unknown column fails when the statement is prepared. loadPaged throws instead of
    // signalling, and nothing is loaded.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m.loadPaged(db_->attachment(), QStringLiteral("SELECT NOPE FROM T_LIST")));
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(!m.hasMoreRows());
    // With no binder, :FROM is never set, and the load throws.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m.loadPaged(db_->attachment(), kList + QStringLiteral(" WHERE ID > :FROM")));
    QVERIFY(!m.hasMoreRows());
    // An error while the first page is read ends the load: the model is empty again.
    const QString failsOnRow1000 = QStringLiteral("SELECT 1 / (1000 - ID) FROM T_LIST ORDER BY ID");
    // Division by zero at ID 1000, inside the first page of 5000. The load throws and drops the
    // 999 rows it had already read.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m.loadPaged(db_->attachment(), failsOnRow1000, {}, 5000));
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(!m.hasMoreRows());
    // No failed load left a transaction open.
    QCOMPARE(otherTransactions(db_->attachment()), 0);
    // Default-constructed and never attached, so loading from it throws.
    fb::Attachment detached;
    QVERIFY_THROWS_EXCEPTION(fb::Error, m.loadPaged(detached, kListById));
    QVERIFY(!m.hasMoreRows());
}

QTEST_MAIN(TestGridPaging)
#include "tst_gridpaging.moc"
