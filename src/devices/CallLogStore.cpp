/*
 * Reads and writes the call list with one transaction per call. Loading runs read only; inserting
 * runs read committed and, once the insert has committed, announces the change.
 */
#include "devices/CallLogStore.h"

#include "app/Changes.h"
#include "controls/GridModel.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

int TCallLogStore::LoadRecent(GridModel& model)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT CALLIDNO, CALLTIME, TEL FROM TB_CALLLIST ORDER BY CALLTIME DESC ROWS 1 TO 100"));
        return model.loadFromQuery(q, GridModel::ExtraFields::Skip);
    });
}

void TCallLogStore::Insert(const QDateTime& when, const QString& tel)
{
    fb::inTransaction(db_, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_CALLLIST (CALLIDNO, CALLTIME, TEL) "
                                       "VALUES (GEN_ID(GEN_TB_CALLLIST_IDNO, 1), :CALLTIME, :TEL)"));
        q.param(QStringLiteral("CALLTIME")).setDateTime(when);
        q.param(QStringLiteral("TEL")).setString(tel);
        q.execute();
    });
    // Reached only after inTransaction has returned, so a failed insert throws before anyone is
    // told of a new call.
    TChanges::Announce(TChanges::Kind::CallLog);
}
