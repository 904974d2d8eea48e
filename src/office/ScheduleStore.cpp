/*
 * Reads and changes the rows of TB_SCHEDULE through the attachment given at construction, each
 * call running its SQL in a transaction of its own from fb::inTransaction. Reads use a read-only
 * transaction and writes a read-committed one. Each write, once inTransaction has returned,
 * announces the touched key through TChanges.
 */
#include "office/ScheduleStore.h"

#include "app/Changes.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

QVector<ScheduleRow> TScheduleStore::ByDate(const QString& SDATE, const QString& EDATE)
{
    // Both bounds are inclusive, and rows come back ordered by date and then by key, so notes of
    // one day appear in key order.
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT SDIDNO, SDDATE, SDMEMO FROM TB_SCHEDULE "
                                       "WHERE (SDDATE >= :SDATE) AND (SDDATE <= :EDATE) ORDER BY SDDATE, SDIDNO"));
        q.param(QStringLiteral("SDATE")).setString(SDATE);
        q.param(QStringLiteral("EDATE")).setString(EDATE);
        q.execute();
        QVector<ScheduleRow> rows;
        while (q.fetch())
            rows.push_back({q.field(0).toInt(), q.field(1).toString(), q.field(2).toString()});
        return rows;
    });
}

int TScheduleStore::Insert(const QString& SDDATE, const QString& SDMEMO)
{
    const int id = fb::inTransaction(db_, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        // The key is drawn from the generator in the same transaction as the insert, and the
        // lambda's return value becomes the result of inTransaction.
        const int key = int(fb::genId(tr, QStringLiteral("GEN_TB_SCHEDULE_IDNO"), 1));
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_SCHEDULE (SDIDNO, SDDATE, SDMEMO) VALUES (:SDIDNO, :SDDATE, :SDMEMO)"));
        q.param(QStringLiteral("SDIDNO")).setInt(key);
        q.param(QStringLiteral("SDDATE")).setString(SDDATE);
        q.param(QStringLiteral("SDMEMO")).setString(SDMEMO);
        q.execute();
        return key;
    });
    // Announce runs only after inTransaction has returned, so an exception escaping from it
    // announces nothing.
    TChanges::Announce(TChanges::Kind::Schedule, id);
    return id;
}

void TScheduleStore::Update(int SDIDNO, const QString& SDMEMO)
{
    fb::inTransaction(db_, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("UPDATE TB_SCHEDULE SET SDMEMO = :SDMEMO WHERE SDIDNO = :SDIDNO"));
        q.param(QStringLiteral("SDIDNO")).setInt(SDIDNO);
        q.param(QStringLiteral("SDMEMO")).setString(SDMEMO);
        q.execute();
    });
    // The change is announced whether or not a row with this key existed, since the affected row
    // count is not looked at.
    TChanges::Announce(TChanges::Kind::Schedule, SDIDNO);
}

void TScheduleStore::Delete(int SDIDNO)
{
    fb::inTransaction(db_, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("DELETE FROM TB_SCHEDULE WHERE SDIDNO = :SDIDNO"));
        q.param(QStringLiteral("SDIDNO")).setInt(SDIDNO);
        q.execute();
    });
    // As with Update, the key is announced even when no row was deleted.
    TChanges::Announce(TChanges::Kind::Schedule, SDIDNO);
}
