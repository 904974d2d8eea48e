#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace fb {
class Attachment;
class Transaction;
}

// Reports how far a data fill is: rows done of total.
using UpgradeProgress = std::function<void(qint64 done, qint64 total)>;

// One step of the data version: from `from` to from + 1.
//
// - `schema` runs in one transaction (DDL and small data changes).
// - `fill`, when there is one, runs after it with the attachment (in transactions of its own, short
//   ones for large tables) and reports its progress; the version moves on in a transaction of its own
//   after the fill. Without a fill the version moves on inside the schema transaction.
// - `tidy`, when there is one, runs after the version moved in a transaction of its own; its errors
//   are rolled back and not reported.
// A step whose schema or fill fails leaves the version where it was, so it runs again at the next
// connect: a step with a fill must therefore be able to run again over what a failed try left
// (create only what is missing, fill only rows not yet filled).
struct UpgradeStep {
    qint64 from = 0;
    std::function<void(fb::Transaction&)> schema;
    std::function<void(fb::Attachment&, const UpgradeProgress&)> fill;
    std::function<void(fb::Transaction&)> tidy;
    // The progress bar's text while the fill runs.
    QString fillText;
};

// The steps of the shop database, in order; the creation script makes the last version.
const std::vector<UpgradeStep>& DataUpgradeSteps();
// The data version a new database has: one past the last step.
qint64 LatestDataVersion();

struct UpgradeOutcome {
    qint64 version = -1;             // the data version now; -1 when it could not be read
    std::optional<qint64> failedAt;  // the version whose step failed (nothing more was tried)
    QString error;                   // the database's message of that failure
    bool ok() const { return !failedAt; }
};

// Reads GEN_DATA_VERSION and runs every step from that version on, in order. An unreadable version
// (no generator) changes nothing. `progress`, when given, is called to make a progress reporter for a
// step with a fill (its text), and is kept only while that fill runs.
using UpgradeProgressFactory = std::function<UpgradeProgress(const QString& text)>;
UpgradeOutcome UpgradeDatabase(fb::Attachment& db, const std::vector<UpgradeStep>& steps,
                               const UpgradeProgressFactory& progress = {});

// The message shown when the step from `version` fails.
QString UpgradeFailureText(qint64 version);
