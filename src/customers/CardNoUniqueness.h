#pragma once
#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// One card number, one customer: a unique index over the non-empty card numbers (dormant customers
// included), so that two PCs saving the same new card at the same moment cannot both succeed.

// The index's name; a save refused by it is a duplicate card.
QString CardNoIndexName();

// Card numbers that more than one customer holds, each as "number (customers)", by number.
QStringList DuplicateCardNumbers(fb::Transaction& tr);

// The schema part of the data-version step that adds the index. When customers already share a card
// number nothing is created and the step fails with a message naming the numbers, so the shop can
// correct them and the next connect tries again. Does nothing when the index exists.
void AddCardNoUniqueness(fb::Transaction& tr);
