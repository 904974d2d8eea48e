/*
 * Keeps a side table of four-digit phone pieces for each customer, so customers can be looked up
 * by parts of a number through an index. The CUSTOMER_TELPIECES procedure cuts a customer's three
 * numbers into every distinct run of four consecutive digits. The trigger keeps the table in step
 * with TB_CUSTOMER, and CustomerPhonePieces performs the same cut in C++. AddPhonePieces creates
 * whichever objects are missing, and FillPhonePieces fills the table for existing customers in
 * batches, adding the key last.
 */
#include "customers/PhonePieces.h"

#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <algorithm>

namespace {

// Every SQL text and name in this file is ASCII, so the Latin-1 conversion keeps it unchanged.
QString S(const char* s) { return QString::fromLatin1(s); }

// Kept as version 4 made them: the creation script holds the same text, and an upgraded database
// must end up with exactly the objects of a new one. The table gets its key after the fill: one sorted
// build of the index instead of millions of inserts at random places of it.
const char* const kTable =
    "CREATE TABLE TB_CUSTOMER_TELPIECE (\n"
    "    PIECE         SMALLINT NOT NULL,\n"
    "    CUSTOMERIDNO  INTEGER NOT NULL\n"
    ")";
const char* const kKey =
    "ALTER TABLE TB_CUSTOMER_TELPIECE ADD CONSTRAINT PK_TB_CUSTOMER_TELPIECE PRIMARY KEY (PIECE, CUSTOMERIDNO)";

// Yields each distinct run of four digits across the three numbers. SEEN is shared by all three,
// so a run found in two numbers comes out only once. For example, "02-765-4321" gives the digits
// 027654321 and the pieces 0276, 2765, 7654, 6543, 5432 and 4321, with the first cast to 276.
const char* const kProcedure =
    "CREATE PROCEDURE CUSTOMER_TELPIECES (TEL1 VARCHAR(20), TEL2 VARCHAR(20), TEL3 VARCHAR(20))\n"
    "RETURNS (PIECE SMALLINT)\n"
    "AS\n"
    "DECLARE VARIABLE N INTEGER = 1;\n"
    "DECLARE VARIABLE I INTEGER;\n"
    "DECLARE VARIABLE TEL VARCHAR(20);\n"
    "DECLARE VARIABLE C VARCHAR(1);\n"
    "DECLARE VARIABLE DIGITS VARCHAR(20);\n"
    "DECLARE VARIABLE SEEN VARCHAR(300) = '';\n"
    "BEGIN\n"
    "    WHILE (N <= 3) DO\n"
    "    BEGIN\n"
    "        TEL = DECODE(N, 1, TEL1, 2, TEL2, TEL3);\n"
    "        DIGITS = '';\n"
    "        I = 1;\n"
    "        WHILE (I <= CHAR_LENGTH(TEL)) DO\n"
    "        BEGIN\n"
    "            C = SUBSTRING(TEL FROM I FOR 1);\n"
    "            IF (C >= '0' AND C <= '9') THEN\n"
    "                DIGITS = DIGITS || C;\n"
    "            I = I + 1;\n"
    "        END\n"
    "        I = 1;\n"
    "        WHILE (I <= CHAR_LENGTH(DIGITS) - 3) DO\n"
    "        BEGIN\n"
    "            IF (POSITION('|' || SUBSTRING(DIGITS FROM I FOR 4) IN SEEN) = 0) THEN\n"
    "            BEGIN\n"
    "                SEEN = SEEN || '|' || SUBSTRING(DIGITS FROM I FOR 4);\n"
    "                PIECE = CAST(SUBSTRING(DIGITS FROM I FOR 4) AS SMALLINT);\n"
    "                SUSPEND;\n"
    "            END\n"
    "            I = I + 1;\n"
    "        END\n"
    "        N = N + 1;\n"
    "    END\n"
    "END";

// Acts only when the id or one of the three numbers changed: it removes the old pieces and adds
// the new ones. The NOT EXISTS keeps out a piece that is already present, such as one the fill put
// in.
const char* const kTrigger =
    "CREATE TRIGGER TB_CUSTOMER_TELPIECE FOR TB_CUSTOMER\n"
    "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0\n"
    "AS\n"
    "DECLARE VARIABLE P SMALLINT;\n"
    "BEGIN\n"
    "    IF (UPDATING) THEN\n"
    "        IF (NEW.CUSTOMERIDNO = OLD.CUSTOMERIDNO AND NEW.HOMETEL IS NOT DISTINCT FROM OLD.HOMETEL\n"
    "            AND NEW.HP IS NOT DISTINCT FROM OLD.HP AND NEW.OFFICETEL IS NOT DISTINCT FROM OLD.OFFICETEL) THEN\n"
    "            EXIT;\n"
    "    IF (NOT INSERTING) THEN\n"
    "        FOR SELECT PIECE FROM CUSTOMER_TELPIECES(OLD.HOMETEL, OLD.HP, OLD.OFFICETEL) INTO :P DO\n"
    "            DELETE FROM TB_CUSTOMER_TELPIECE WHERE PIECE = :P AND CUSTOMERIDNO = OLD.CUSTOMERIDNO;\n"
    "    IF (NOT DELETING) THEN\n"
    "        FOR SELECT PIECE FROM CUSTOMER_TELPIECES(NEW.HOMETEL, NEW.HP, NEW.OFFICETEL) INTO :P DO\n"
    "            IF (NOT EXISTS (SELECT 1 FROM TB_CUSTOMER_TELPIECE WHERE PIECE = :P AND CUSTOMERIDNO = "
    "NEW.CUSTOMERIDNO)) THEN\n"
    "                INSERT INTO TB_CUSTOMER_TELPIECE (PIECE, CUSTOMERIDNO) VALUES (:P, NEW.CUSTOMERIDNO);\n"
    "END";

// Customers per fill transaction: short enough to keep the transaction small at a million customers.
constexpr qint64 kFillBatch = 20000;

// Looks up a system-table row by name, with the name passed as a parameter.
bool exists(fb::Transaction& tr, const char* sql, const char* name)
{
    fb::Query q(tr, S(sql));
    q.param(S("NAME")).setString(S(name));
    return q.fetchOne();
}

void executePsql(fb::Transaction& tr, const char* sql)
{
    fb::Query q(tr, S(sql));
    // The procedure and trigger bodies refer to variables as :P and the like, which
    // named-parameter parsing would take for parameters.
    q.setNamedParams(false);
    q.execute();
}

} // namespace

// Keeps only the ASCII digits 0-9 and drops dashes, blanks and anything else.
QString PhoneDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// Returns the last run of kPhonePieceLength digits and the run before it, with no overlap. With
// four-digit pieces, "010-2468-1357" gives 1357 and 2468. Fewer digits than one piece gives none.
QVector<int> PhoneSearchPieces(const QString& text)
{
    const QString digits = PhoneDigits(text);
    QVector<int> pieces;
    const auto n = digits.size();
    if (n < kPhonePieceLength)
        return pieces;
    // toInt drops leading zeros, just as the procedure's SMALLINT cast does, so both sides compare
    // equal.
    pieces << digits.mid(n - kPhonePieceLength).toInt();
    if (n >= 2 * kPhonePieceLength)
        pieces << digits.mid(n - 2 * kPhonePieceLength, kPhonePieceLength).toInt();
    return pieces;
}

// Produces every run in each number, ordered by first appearance, with each value appearing once.
QVector<int> CustomerPhonePieces(const QString& homeTel, const QString& hp, const QString& officeTel)
{
    QVector<int> pieces;
    for (const QString& tel : {homeTel, hp, officeTel}) {
        const QString digits = PhoneDigits(tel);
        for (qsizetype i = 0; i + kPhonePieceLength <= digits.size(); ++i) {
            const int piece = digits.mid(i, kPhonePieceLength).toInt();
            if (!pieces.contains(piece))
                pieces << piece;
        }
    }
    return pieces;
}

void AddPhonePieces(fb::Transaction& tr)
{
    // Each object is created only when the system tables lack it, so the call can run again on a
    // partly upgraded database. The key is not created here.
    if (!exists(tr, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME", "TB_CUSTOMER_TELPIECE"))
        executePsql(tr, kTable);
    if (!exists(tr, "SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :NAME", "CUSTOMER_TELPIECES"))
        executePsql(tr, kProcedure);
    if (!exists(tr, "SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :NAME", "TB_CUSTOMER_TELPIECE"))
        executePsql(tr, kTrigger);
}

void FillPhonePieces(fb::Attachment& db, const std::function<void(qint64 done, qint64 total)>& progress)
{
    // high = -1 keeps the batch loop from running when TB_CUSTOMER is empty and MIN returns NULL.
    qint64 low = 0, high = -1, total = 0;
    bool keyed = false;
    fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
        keyed = exists(tr, "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :NAME",
                       "PK_TB_CUSTOMER_TELPIECE");
        // Without its key the table holds what a failed try left, and nothing finds those rows
        // quickly: start again from none.
        if (!keyed)
            fb::executeImmediate(tr, S("DELETE FROM TB_CUSTOMER_TELPIECE"));
        fb::Query q(tr, S("SELECT MIN(CUSTOMERIDNO), MAX(CUSTOMERIDNO), COUNT(*) FROM TB_CUSTOMER"));
        if (q.fetchOne() && !q.field(0).isNull()) {
            low = q.field(0).toInt64();
            high = q.field(1).toInt64();
            total = q.field(2).toInt64();
        }
    });
    if (progress)
        progress(0, total);
    qint64 done = 0;
    // Batches cover ranges of ids rather than counts of customers. For example, ids 1 to 45000
    // make three units: 1-20000, 20001-40000 and 40001-45000. Gaps in the ids only make a batch
    // smaller.
    for (qint64 from = low; from <= high; from += kFillBatch) {
        const qint64 to = std::min(high, from + kFillBatch - 1);
        fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
            // With the key only the missing pieces go in. Without it, a piece the trigger added
            // meanwhile for a changed customer may go in twice: the key then refuses, the step fails
            // and the next start fills again from none.
            fb::Query fill(tr, S("INSERT INTO TB_CUSTOMER_TELPIECE (PIECE, CUSTOMERIDNO) "
                                 "SELECT P.PIECE, C.CUSTOMERIDNO FROM TB_CUSTOMER C "
                                 "CROSS JOIN CUSTOMER_TELPIECES(C.HOMETEL, C.HP, C.OFFICETEL) P "
                                 "WHERE C.CUSTOMERIDNO BETWEEN :LO AND :HI") +
                                   (keyed ? S(" AND NOT EXISTS (SELECT 1 FROM TB_CUSTOMER_TELPIECE T "
                                              "WHERE T.PIECE = P.PIECE AND T.CUSTOMERIDNO = C.CUSTOMERIDNO)")
                                          : QString()));
            fill.param(S("LO")).setInt64(from);
            fill.param(S("HI")).setInt64(to);
            fill.execute();
            fb::Query count(tr, S("SELECT COUNT(*) FROM TB_CUSTOMER WHERE CUSTOMERIDNO BETWEEN :LO AND :HI"));
            count.param(S("LO")).setInt64(from);
            count.param(S("HI")).setInt64(to);
            count.fetchOne();
            // done counts the customers the batch saw in its range. It can pass total when
            // customers were added after the first count, which is why the progress call clamps
            // it.
            done += count.field(0).toInt64();
        });
        if (progress)
            progress(std::min(done, total), total);
    }
    // The key is built only now, and only when it was missing at the start; a table that was
    // already keyed is left as it is.
    if (!keyed)
        fb::inTransaction(db, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) { executePsql(tr, kKey); });
}
