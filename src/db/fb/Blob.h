#pragma once
#include <QByteArray>
#include <cstdint>

namespace fb {

class Transaction;

// The engine's blob id, as stored in a blob column.
struct BlobId {
    std::int32_t high = 0;
    std::uint32_t low = 0;
};

// The whole contents of a blob, read segment by segment in the transaction.
QByteArray readBlob(Transaction& transaction, BlobId id);
// A new blob with these bytes (written in segments); the id goes into a blob column in the same
// transaction. Query parameters do this by themselves (Param::setBlob).
BlobId createBlob(Transaction& transaction, const QByteArray& data);

} // namespace fb
