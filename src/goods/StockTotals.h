#pragma once
#include "db/Upgrade.h"

#include <QStringList>

namespace fb {
class Attachment;
class Transaction;
}

// Stock changes summed per goods item and day, month and year of their header's date (TB_STOCKSUM,
// SSKIND 1, 2 and 3; SSDAY the period's first day), so that the stock of a day adds whole years,
// whole months and the days of its own month instead of reading every line. Triggers on the four
// sale and purchase tables add one row per change at its day through SP_STOCKSUM_MOVE (SSFRESH = 1:
// inserts only, so two PCs selling the same goods never wait for each other); compacting adds the
// fresh rows to the sums of their day, month and year. Until then a fresh row counts at its day.

// The table, its indexes and the four triggers, one statement each, as the creation script has them.
QStringList StockTotalsDdl();
// The names of the four triggers, for a bulk load that switches them off and sums afterwards.
QStringList StockTotalsTriggers();
// Creates what is missing of them (an upgrade that failed after its schema part runs again).
void AddStockTotals(fb::Transaction& tr);
// Sums every sale and purchase line into the table anew, in one snapshot: moves saved by other PCs
// meanwhile keep the rows their triggers wrote.
void FillStockTotals(fb::Attachment& db, const UpgradeProgress& progress = {});
// Adds the fresh rows to the summed rows of their day, month and year. Another PC compacting at the
// same moment wins: this one then leaves the rows as they are (the stock is right either way).
void CompactStockTotals(fb::Attachment& db);
