#pragma once
#include "app/Money.h"
#include "app/Refusal.h"
#include "customers/CustInfo.h"
#include "db/fb/Work.h"
#include "sales/SalesRules.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class TDm;
namespace fb {
class Attachment;
class Error;
class Transaction;
}

// History kinds (SGJONG) and how an entry is stored.
enum class EntryKind {
    Sale,        // "판매" with goods lines (SITEMS = number of lines)
    QuickSale,   // "판매" as one amount (SITEMS = 0), also the walk-in quick sale
    Payment,     // "입금": a payment of the unpaid balance
    Prepaid,     // "선불": a prepaid deposit
};
QString EntryKindText(EntryKind kind);

// One entry as an entry window hands it over.
struct TPostingEntry {
    EntryKind Kind = EntryKind::Sale;
    QDate Date;         // the entry date; SDATETIME gets the current time of day
    QString Memo;       // SBIGO
    QString Damdang;    // operator name, SDAMDANG
    TPayInfo Pay;
    QVector<TSaleLine> Lines;   // EntryKind::Sale only
    bool NewCardIn = false;     // the card service's PetNewcardIN: the card write counter rises
};

struct TPostingResult {
    enum class Status {
        Saved,
        NoCode,   // no sales code could be made; nothing stored
        Gone,     // the history row no longer exists (deleted on another PC); nothing changed
        Failed,   // database error; everything rolled back
    };
    Status status = Status::Failed;
    QString salesCode;
    // What an entry window shows when the entry was not saved: title, text (the database's message
    // when failed) and icon. Empty when saved.
    QString title;
    QString message;
    MsgIcon icon = MsgIcon::Error;
    int attempts = 0;   // transactions tried
    bool ok() const { return status == Status::Saved; }
    // The box to show, for ShowError.
    TRefusal refusal() const { return TRefusal(title, message, icon); }
};

// Stores sales, quick and walk-in sales, payments and prepaid deposits, corrects and deletes them.
// Each call is one transaction: the history row, its goods lines and the relative update of the
// customer's running figures commit together or not at all. The customer's changes are taken from
// the whole-won values written to (or read back from) the history row inside that transaction, so
// that TOTAMOUNT, MISUPAY and BONUSPOINT always equal the sums over the customer's history. A write
// conflict with another PC retries the whole transaction (same sales code) within the bound of every
// customer save (CustomerSaveOptions); a customer that another PC keeps busy longer gives the
// "another PC is changing this customer" refusal and nothing is stored. A corrected sale keeps exactly
// the goods lines its history row counts. Nothing is shown: a failure comes back in the result with
// the title and text the entry windows show. A saved entry is announced (TChanges: the customer and
// the customer's sales).
class TSalesPosting {
public:
    // Gives a new sales code for a day, or "" when none can be made.
    using CodeSource = std::function<QString(const QDate&)>;

    TSalesPosting(fb::Attachment& db, CodeSource codes);
    // The program's form: the data module's connection and its CreateSalesCode.
    explicit TSalesPosting(TDm& dm);
    ~TSalesPosting();
    TSalesPosting(const TSalesPosting&) = delete;
    TSalesPosting& operator=(const TSalesPosting&) = delete;

    // A new entry for `cust` (CustNo < 1: walk-in, no customer row touched). Sets
    // entry.Pay.SALESCODE; raises cust.PetIssueCnt after the commit when the card counter rose.
    TPostingResult InsertEntry(TCustInfo& cust, TPostingEntry& entry);
    // Corrects the history row `code` with the values of `entry` (its kind decides which columns
    // and whether lines are rewritten); the differences go to the customer the row belongs to.
    TPostingResult UpdateEntry(TCustInfo& cust, const QString& code, const TPostingEntry& entry);
    // Deletes the history row `code` and its lines and takes its amounts back from its customer
    // (ORDCNT only for a sale with goods lines). A row already gone changes nothing (Status::Gone).
    TPostingResult DeleteEntry(const QString& code);

    // Transactions tried on write conflicts before giving up (at least 1; default kCustomerAttempts).
    void setMaxAttempts(int attempts) { options_.attempts = attempts < 1 ? 1 : attempts; }
    // Seconds a statement waits for a row another PC is writing (default kCustomerLockTimeout).
    void setLockTimeout(int seconds) { options_.transaction.lockTimeout = seconds; }

private:
    TPostingResult run(const QString& errorTitle, MsgIcon icon, const std::function<bool(fb::Transaction&)>& body);

    fb::Attachment& db_;
    CodeSource codes_;
    fb::WorkOptions options_;
};
