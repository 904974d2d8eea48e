#include "goods/StockTotals.h"

#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

namespace {

// The triggers of the sale and purchase tables differ only in their names.
struct LineTables {
    const char* header;
    const char* headerCode;
    const char* headerDate;
    const char* lines;
    const char* lineCode;
    const char* lineGoods;
    const char* lineQty;
    const char* sign;   // "-" for sales: they take stock away
};

constexpr LineTables kSales{"TB_SALES", "SALECODE", "SDATETIME", "TB_SALES_DETAIL", "SDCODE", "SDGDCODE", "SDQTY", "-"};
constexpr LineTables kBuys{"TB_BUY", "BCODE", "BDATE", "TB_BUY_DETAIL", "BDCODE", "BDGDCODE", "BDQTY", ""};

QString fill(QString text, const LineTables& t)
{
    return text.replace(QLatin1String("$HEADER"), QLatin1String(t.header))
        .replace(QLatin1String("$HCODE"), QLatin1String(t.headerCode))
        .replace(QLatin1String("$HDATE"), QLatin1String(t.headerDate))
        .replace(QLatin1String("$LINES"), QLatin1String(t.lines))
        .replace(QLatin1String("$LCODE"), QLatin1String(t.lineCode))
        .replace(QLatin1String("$LGOODS"), QLatin1String(t.lineGoods))
        .replace(QLatin1String("$LQTY"), QLatin1String(t.lineQty))
        .replace(QLatin1String("$SIGN"), QLatin1String(t.sign));
}

// A line moves its quantity to its header's date; without a header, or with a header without a
// date, it counts nowhere. An update that changes none of code, goods and quantity writes nothing.
QString lineTrigger(const LineTables& t)
{
    return fill(QStringLiteral(
        "CREATE TRIGGER TR_$LINES_STOCK FOR $LINES\n"
        "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0\n"
        "AS\n"
        "DECLARE T TIMESTAMP;\n"
        "BEGIN\n"
        "    IF (UPDATING) THEN\n"
        "        IF (NEW.$LCODE = OLD.$LCODE AND NEW.$LGOODS IS NOT DISTINCT FROM OLD.$LGOODS AND NEW.$LQTY = OLD.$LQTY) THEN\n"
        "            EXIT;\n"
        "    IF (NOT INSERTING AND OLD.$LGOODS IS NOT NULL AND OLD.$LQTY <> 0) THEN\n"
        "    BEGIN\n"
        "        T = NULL;\n"
        "        SELECT $HDATE FROM $HEADER WHERE $HCODE = OLD.$LCODE INTO :T;\n"
        "        EXECUTE PROCEDURE SP_STOCKSUM_MOVE (OLD.$LGOODS, :T, NULL, $SIGNCAST(OLD.$LQTY AS BIGINT));\n"
        "    END\n"
        "    IF (NOT DELETING AND NEW.$LGOODS IS NOT NULL AND NEW.$LQTY <> 0) THEN\n"
        "    BEGIN\n"
        "        T = NULL;\n"
        "        SELECT $HDATE FROM $HEADER WHERE $HCODE = NEW.$LCODE INTO :T;\n"
        "        EXECUTE PROCEDURE SP_STOCKSUM_MOVE (NEW.$LGOODS, NULL, :T, $SIGNCAST(NEW.$LQTY AS BIGINT));\n"
        "    END\n"
        "END"), t);
}

// A header takes its lines along when its date moves to another day; when its code changes, the
// lines of the old code stop counting and those of the new one start.
QString headerTrigger(const LineTables& t)
{
    return fill(QStringLiteral(
        "CREATE TRIGGER TR_$HEADER_STOCK FOR $HEADER\n"
        "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0\n"
        "AS\n"
        "DECLARE G INTEGER;\n"
        "DECLARE Q BIGINT;\n"
        "BEGIN\n"
        "    IF (UPDATING) THEN\n"
        "    BEGIN\n"
        "        IF (NEW.$HCODE = OLD.$HCODE) THEN\n"
        "        BEGIN\n"
        "            IF (CAST(NEW.$HDATE AS DATE) IS NOT DISTINCT FROM CAST(OLD.$HDATE AS DATE)) THEN\n"
        "                EXIT;\n"
        "            FOR SELECT $LGOODS, SUM($LQTY) FROM $LINES WHERE $LCODE = NEW.$HCODE AND $LGOODS IS NOT NULL\n"
        "                GROUP BY $LGOODS INTO :G, :Q DO\n"
        "                EXECUTE PROCEDURE SP_STOCKSUM_MOVE (:G, OLD.$HDATE, NEW.$HDATE, $SIGN:Q);\n"
        "            EXIT;\n"
        "        END\n"
        "    END\n"
        "    IF (NOT INSERTING AND OLD.$HDATE IS NOT NULL) THEN\n"
        "        FOR SELECT $LGOODS, SUM($LQTY) FROM $LINES WHERE $LCODE = OLD.$HCODE AND $LGOODS IS NOT NULL\n"
        "            GROUP BY $LGOODS INTO :G, :Q DO\n"
        "            EXECUTE PROCEDURE SP_STOCKSUM_MOVE (:G, OLD.$HDATE, NULL, $SIGN:Q);\n"
        "    IF (NOT DELETING AND NEW.$HDATE IS NOT NULL) THEN\n"
        "        FOR SELECT $LGOODS, SUM($LQTY) FROM $LINES WHERE $LCODE = NEW.$HCODE AND $LGOODS IS NOT NULL\n"
        "            GROUP BY $LGOODS INTO :G, :Q DO\n"
        "            EXECUTE PROCEDURE SP_STOCKSUM_MOVE (:G, NULL, NEW.$HDATE, $SIGN:Q);\n"
        "END"), t);
}

// The lines of both tables as stock changes per goods item and day.
QString dayLines()
{
    return fill(QStringLiteral("SELECT $LGOODS AS G, CAST($HDATE AS DATE) AS D, $SIGNCAST($LQTY AS BIGINT) AS Q "
                               "FROM $HEADER INNER JOIN $LINES ON $LCODE = $HCODE "
                               "WHERE $HDATE IS NOT NULL AND $LGOODS IS NOT NULL"), kSales)
        + QStringLiteral(" UNION ALL ")
        + fill(QStringLiteral("SELECT $LGOODS, CAST($HDATE AS DATE), $SIGNCAST($LQTY AS BIGINT) "
                              "FROM $HEADER INNER JOIN $LINES ON $LCODE = $HCODE "
                              "WHERE $HDATE IS NOT NULL AND $LGOODS IS NOT NULL"), kBuys);
}

bool exists(fb::Transaction& tr, const QString& sql, const QString& name)
{
    fb::Query q(tr, sql);
    q.param(QStringLiteral("NAME")).setString(name);
    return q.fetchOne();
}

} // namespace

QStringList StockTotalsDdl()
{
    return {
        QStringLiteral("CREATE TABLE TB_STOCKSUM (\n"
                       "    SSGDIDNO  INTEGER NOT NULL,\n"
                       "    SSKIND    SMALLINT NOT NULL,\n"
                       "    SSDAY     DATE NOT NULL,\n"
                       "    SSQTY     BIGINT NOT NULL,\n"
                       "    SSFRESH   SMALLINT\n"
                       ")"),
        // Ranges of periods and of fresh days for the stock of a day, one period of one item for
        // compacting. No index starts with the goods number, so the sums are grouped by a sort, not
        // read in goods order.
        QStringLiteral("CREATE INDEX IX_TB_STOCKSUM_PERIOD ON TB_STOCKSUM (SSKIND, SSDAY, SSGDIDNO)"),
        QStringLiteral("CREATE INDEX IX_TB_STOCKSUM_FRESH ON TB_STOCKSUM (SSFRESH, SSDAY)"),
        QStringLiteral(
            "CREATE PROCEDURE SP_STOCKSUM_MOVE (GOODS INTEGER, FROMTIME TIMESTAMP, TOTIME TIMESTAMP, QTY BIGINT)\n"
            "AS\n"
            "BEGIN\n"
            "    IF (GOODS IS NULL OR QTY = 0 OR CAST(FROMTIME AS DATE) IS NOT DISTINCT FROM CAST(TOTIME AS DATE)) THEN\n"
            "        EXIT;\n"
            "    IF (FROMTIME IS NOT NULL) THEN\n"
            "        INSERT INTO TB_STOCKSUM (SSGDIDNO, SSKIND, SSDAY, SSQTY, SSFRESH)\n"
            "        VALUES (:GOODS, 1, CAST(:FROMTIME AS DATE), -:QTY, 1);\n"
            "    IF (TOTIME IS NOT NULL) THEN\n"
            "        INSERT INTO TB_STOCKSUM (SSGDIDNO, SSKIND, SSDAY, SSQTY, SSFRESH)\n"
            "        VALUES (:GOODS, 1, CAST(:TOTIME AS DATE), :QTY, 1);\n"
            "END"),
        lineTrigger(kSales),
        headerTrigger(kSales),
        lineTrigger(kBuys),
        headerTrigger(kBuys),
    };
}

QStringList StockTotalsTriggers()
{
    QStringList names;
    for (const LineTables* t : {&kSales, &kBuys})
        names << fill(QStringLiteral("TR_$LINES_STOCK"), *t) << fill(QStringLiteral("TR_$HEADER_STOCK"), *t);
    return names;
}

void AddStockTotals(fb::Transaction& tr)
{
    // The DDL of one transaction is all there or all missing.
    if (exists(tr, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
               QStringLiteral("TB_STOCKSUM")))
        return;
    for (const QString& statement : StockTotalsDdl())
        fb::executeImmediate(tr, statement);
}

void FillStockTotals(fb::Attachment& db, const UpgradeProgress& progress)
{
    if (progress)
        progress(0, 3);
    fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
        // Only the rows this snapshot sees go, as only the lines it sees are summed.
        fb::executeImmediate(tr, QStringLiteral("DELETE FROM TB_STOCKSUM"));
        fb::executeImmediate(tr, QStringLiteral("INSERT INTO TB_STOCKSUM (SSGDIDNO, SSKIND, SSDAY, SSQTY) "
                                                "SELECT G, 1, D, SUM(Q) FROM (%1) GROUP BY G, D HAVING SUM(Q) <> 0")
                                     .arg(dayLines()));
        if (progress)
            progress(1, 3);
        // Months and years from the days: the same sums, a hundredth of the rows to read.
        fb::executeImmediate(tr, QStringLiteral(
            "INSERT INTO TB_STOCKSUM (SSGDIDNO, SSKIND, SSDAY, SSQTY) "
            "SELECT SSGDIDNO, 2, M, SUM(SSQTY) FROM (SELECT SSGDIDNO, SSQTY, "
            "DATEADD(1 - EXTRACT(DAY FROM SSDAY) DAY TO SSDAY) AS M FROM TB_STOCKSUM WHERE SSKIND = 1) "
            "GROUP BY SSGDIDNO, M HAVING SUM(SSQTY) <> 0"));
        if (progress)
            progress(2, 3);
        fb::executeImmediate(tr, QStringLiteral(
            "INSERT INTO TB_STOCKSUM (SSGDIDNO, SSKIND, SSDAY, SSQTY) "
            "SELECT SSGDIDNO, 3, Y, SUM(SSQTY) FROM (SELECT SSGDIDNO, SSQTY, "
            "DATEADD(-EXTRACT(YEARDAY FROM SSDAY) DAY TO SSDAY) AS Y FROM TB_STOCKSUM WHERE SSKIND = 2) "
            "GROUP BY SSGDIDNO, Y HAVING SUM(SSQTY) <> 0"));
    });
    if (progress)
        progress(3, 3);
}

void CompactStockTotals(fb::Attachment& db)
{
    // A snapshot deletes only the fresh rows it added to the sums; rows written meanwhile stay fresh
    // for next time. Only compacting writes summed rows, and two at once clash on the fresh rows they
    // both delete, so each period has one summed row.
    fb::WorkOptions options = fb::WorkOptions::concurrency(fb::TransactionOptions::kNoWait);
    try {
        fb::inTransaction(db, options, [](fb::Transaction& tr) {
            fb::executeImmediate(tr, QStringLiteral(
                "EXECUTE BLOCK AS\n"
                "DECLARE G INTEGER;\n"
                "DECLARE D DATE;\n"
                "DECLARE Q BIGINT;\n"
                "DECLARE K SMALLINT;\n"
                "DECLARE P DATE;\n"
                "BEGIN\n"
                "    FOR SELECT SSGDIDNO, SSDAY, SUM(SSQTY) FROM TB_STOCKSUM WHERE SSFRESH = 1\n"
                "        GROUP BY SSGDIDNO, SSDAY HAVING SUM(SSQTY) <> 0 INTO :G, :D, :Q DO\n"
                "    BEGIN\n"
                "        K = 1;\n"
                "        WHILE (K <= 3) DO\n"
                "        BEGIN\n"
                "            P = CASE K WHEN 1 THEN D WHEN 2 THEN DATEADD(1 - EXTRACT(DAY FROM D) DAY TO D)\n"
                "                ELSE DATEADD(-EXTRACT(YEARDAY FROM D) DAY TO D) END;\n"
                "            UPDATE TB_STOCKSUM SET SSQTY = SSQTY + :Q\n"
                "            WHERE SSKIND = :K AND SSDAY = :P AND SSGDIDNO = :G AND SSFRESH IS NULL;\n"
                "            IF (ROW_COUNT = 0) THEN\n"
                "                INSERT INTO TB_STOCKSUM (SSGDIDNO, SSKIND, SSDAY, SSQTY) VALUES (:G, :K, :P, :Q);\n"
                "            K = K + 1;\n"
                "        END\n"
                "    END\n"
                "    DELETE FROM TB_STOCKSUM WHERE SSFRESH = 1;\n"
                "END"));
        });
    } catch (const fb::Error& e) {
        if (e.kind() != fb::ErrorKind::LockConflict && e.kind() != fb::ErrorKind::UpdateConflict)
            throw;
    }
}
