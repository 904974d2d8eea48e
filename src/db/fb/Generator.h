#pragma once
#include <QString>
#include <QStringView>

namespace fb {

class Transaction;

// A regular (unquoted) SQL identifier: a letter, then letters, digits, "_" or "$", at most 31
// characters. Only such names are ever put into SQL text by this layer.
bool isPlainIdentifier(QStringView name);

// GEN_ID(generator, step): the generator's new value (step 0 reads it unchanged). Generators are
// outside transaction control; the transaction only carries the statement. Throws fb::Error for a
// name that is not a plain identifier, before anything reaches the database.
qint64 genId(Transaction& transaction, const QString& generator, qint64 step = 1);

} // namespace fb
