/*
 * Every read goes through firstRow, which runs the query in a read-only concurrency transaction,
 * binds the named parameters and hands only the first fetched row to a callback. ReadRow,
 * ReadValue and ReadInt differ only in what that callback copies out. Exec instead runs one
 * statement in a default transaction and commits it.
 */
#include "support/DbRead.h"

#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

#include <functional>

namespace {

// Runs sql read-only and hands its first row to `read`; false when there is none.
bool firstRow(fb::Attachment& db, const QString& sql, const QVariantMap& params, const std::function<void(fb::Query&)>& read)
{
    fb::TransactionOptions options = fb::TransactionOptions::concurrency();
    options.readOnly = true;
    fb::Transaction tr(db, options);
    tr.start();
    bool found = false;
    {
        fb::Query q(tr, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.param(it.key()).setValue(it.value());
        if (q.fetchOne()) {
            found = true;
            read(q);
        }
    }
    tr.commit();
    return found;
}

} // namespace

std::optional<QVariantList> ReadRow(fb::Attachment& db, const QString& sql, const QVariantMap& params)
{
    QVariantList row;
    // The lambda fills row only when a row was fetched, so an empty optional means no row, and an
    // empty list means a row with no fields.
    if (!firstRow(db, sql, params, [&](fb::Query& q) {
            for (int i = 0; i < q.fieldCount(); ++i)
                row.append(q.field(i).toVariant());
        }))
        return std::nullopt;
    return row;
}

QVariant ReadValue(fb::Attachment& db, const QString& sql, const QVariantMap& params)
{
    QVariant value;
    firstRow(db, sql, params, [&](fb::Query& q) { value = q.field(0).toVariant(); });
    return value;
}

qint64 ReadInt(fb::Attachment& db, const QString& sql, const QVariantMap& params, qint64 missing)
{
    qint64 value = missing;
    firstRow(db, sql, params, [&](fb::Query& q) { value = q.field(0).toInt64(); });
    return value;
}

void Exec(fb::Attachment& db, const QString& sql)
{
    fb::Transaction tr(db);
    tr.start();
    fb::executeImmediate(tr, sql);
    tr.commit();
}
