/*
 * Maps BlobId to and from the engine's ISC_QUAD and runs the detail blob routines on the
 * transaction's connection and its active engine transaction.
 */
#include "db/fb/Blob.h"

#include "db/fb/Internal.h"
#include "db/fb/Transaction.h"

namespace fb {

QByteArray readBlob(Transaction& transaction, BlobId id)
{
    auto& core = *transaction.core();
    ISC_QUAD quad;
    quad.gds_quad_high = id.high;
    quad.gds_quad_low = id.low;
    // Throws first when the transaction is not active.
    return detail::readBlob(*core.att, core.require(), quad);
}

BlobId createBlob(Transaction& transaction, const QByteArray& data)
{
    auto& core = *transaction.core();
    const ISC_QUAD quad = detail::writeBlob(*core.att, core.require(), data);
    return BlobId{quad.gds_quad_high, quad.gds_quad_low};
}

} // namespace fb
