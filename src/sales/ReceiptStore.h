#pragma once
#include "app/SharedRecords.h"
#include "sales/Receipt.h"

#include <QString>
#include <optional>

namespace fb {
class Attachment;
}

// A stored entry's receipt as it is printed again for a shop that asks for a copy.
struct TStoredReceipt {
    TUserInfo shop;                                // the business record (TUserInfo) as it is now
    TPrnInfo info;
    std::optional<QVector<TReceiptLine>> lines;    // a sale with goods lines; none for the other kinds
};

// The receipt of the history row `code` (a sale, quick sale, payment or deposit): its stored date and
// time, operator and amounts; the goods lines in their order with the names the catalogue has now
// (empty for goods typed in without a code and for goods removed since); the customer's card number,
// name, points and unpaid balance as they are now (a walk-in buyer or a removed customer: empty name,
// zeros). Nothing when no row has that code. One read-only transaction; throws fb::Error. The shop
// comes from the business row through the shared record TUserInfo (GetUserInfo), which it refreshes.
std::optional<TStoredReceipt> ReadStoredReceipt(fb::Attachment& db, const QString& code);
