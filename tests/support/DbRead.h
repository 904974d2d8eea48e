#pragma once
#include "db/fb/Attachment.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// Reads for checking what a test stored: one query in its own transaction, parameters bound by name
// (":NAME" → params["NAME"]), fields as fb::Field::toVariant gives them (NULL: an invalid QVariant).

// Runs one statement without parameters in a transaction of its own and commits it (a fixture row).
void Exec(fb::Attachment& db, const QString& sql);

// The first row, or nothing when the query finds none.
std::optional<QVariantList> ReadRow(fb::Attachment& db, const QString& sql, const QVariantMap& params = {});
// The first column of the first row; an invalid QVariant when there is no row.
QVariant ReadValue(fb::Attachment& db, const QString& sql, const QVariantMap& params = {});
// The first column of the first row as a whole number (fb::Field::toInt64); `missing` when there
// is no row.
qint64 ReadInt(fb::Attachment& db, const QString& sql, const QVariantMap& params = {}, qint64 missing = -1);
