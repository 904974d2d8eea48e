#include "db/ScheduleData.h"

#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

namespace {
// Runs fn in its own transaction and commits, as the auto-committing data set does.
template <class Fn>
auto autoCommit(fb::Attachment& db, Fn&& fn)
{
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    if constexpr (std::is_void_v<decltype(fn(tr))>) {
        fn(tr);
        tr.commit();
    } else {
        auto result = fn(tr);
        tr.commit();
        return result;
    }
}
}

QVector<ScheduleRow> TScheduleData::ByDate(const QString& SDATE, const QString& EDATE)
{
    return autoCommit(db_, [&](fb::Transaction& tr) {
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

int TScheduleData::Insert(const QString& SDDATE, const QString& SDMEMO)
{
    return autoCommit(db_, [&](fb::Transaction& tr) {
        const int id = int(fb::genId(tr, QStringLiteral("GEN_TB_SCHEDULE_IDNO"), 1));
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_SCHEDULE (SDIDNO, SDDATE, SDMEMO) VALUES (:SDIDNO, :SDDATE, :SDMEMO)"));
        q.param(QStringLiteral("SDIDNO")).setInt(id);
        q.param(QStringLiteral("SDDATE")).setString(SDDATE);
        q.param(QStringLiteral("SDMEMO")).setString(SDMEMO);
        q.execute();
        return id;
    });
}

void TScheduleData::Update(int SDIDNO, const QString& SDMEMO)
{
    autoCommit(db_, [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("UPDATE TB_SCHEDULE SET SDMEMO = :SDMEMO WHERE SDIDNO = :SDIDNO"));
        q.param(QStringLiteral("SDIDNO")).setInt(SDIDNO);
        q.param(QStringLiteral("SDMEMO")).setString(SDMEMO);
        q.execute();
    });
}

void TScheduleData::Delete(int SDIDNO)
{
    autoCommit(db_, [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("DELETE FROM TB_SCHEDULE WHERE SDIDNO = :SDIDNO"));
        q.param(QStringLiteral("SDIDNO")).setInt(SDIDNO);
        q.execute();
    });
}
