/*
 * Asks in one read-only transaction whether a supplier with exactly this business name exists,
 * returning what fetchOne reports.
 */
#include "goods/CompanyStore.h"

#include "db/fb/Query.h"
#include "db/fb/Work.h"

bool TCompanyStore::NameExists(const QString& sangho)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT COMPANYIDNO FROM    TB_COMPANY WHERE SANGHO=:SANGHO"));
        q.param(QStringLiteral("SANGHO")).setString(sangho);
        return q.fetchOne();
    });
}
