#include "customers/CustomerStore.h"

#include "db/fb/Query.h"
#include "db/fb/Work.h"

bool TCustomerStore::NameExists(const QString& name)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT CUSTOMERIDNO FROM  TB_CUSTOMER WHERE CUSTNAME=:CUSTNAME"));
        q.param(QStringLiteral("CUSTNAME")).setString(name);
        return q.fetchOne();
    });
}
