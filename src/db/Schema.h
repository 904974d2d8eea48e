#pragma once
#include <QString>
#include <optional>

namespace fb {
class Attachment;
}

// The shop database's creation script (every table, generator, domain and index, data version 1).
QString SchemaScript();

// Creates a new database file through the embedded engine and runs the creation script on it.
// Throws fb::Error (or std::runtime_error) when the file exists or anything fails; a half-made file
// is removed.
void CreateShopDatabase(const QString& path, const QString& user = QStringLiteral("SYSDBA"),
                        const QString& password = QString());

// GEN_DATA_VERSION read with increment 0; nothing when the generator is missing or the read fails.
std::optional<qint64> ReadDataVersion(fb::Attachment& database);

// Gives this process's embedded engine a lock folder of its own user (FIREBIRD_LOCK) unless the
// environment names one; call before the first embedded attachment.
void PrepareEmbeddedEngine();
