#pragma once
#include "app/Money.h"
#include "app/Refusal.h"
#include "db/DbInfo.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QDate>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>

// The data module: created before any window, it fixes the process-wide formats and configuration
// paths, decides between single-PC and shared mode, resets the operator record, owns the one
// database connection, upgrades the data version and offers what several windows share: codes,
// card serial numbers, a customer's balance and points, and the shared query. Table families have
// stores of their own in their work areas.
class TDm : public QObject {
    Q_OBJECT
public:
    explicit TDm(QObject* parent = nullptr);
    ~TDm() override;

    // The creation sequence, run once at start-up.
    void DataModuleCreate();
    // Rolls back every active transaction, then disconnects; safe to call twice.
    void DataModuleDestroy();

    // Builds the connection parameters for the mode and opens the connection; on failure shows the
    // connection messages and asks the program to end.
    void ConnectDatabase();
    // Data-version check and the upgrade steps from that version on (with a progress bar where a
    // step fills data); runs after every successful connect. A failed step says which version failed
    // and leaves the rest for the next start.
    void DatabaseAfterConnect();
    // The connection is gone: says so and ends the program.
    void DatabaseLostConnect();

    // Next sales / purchase code of the day ("yyyymmdd" + six-digit counter), or the empty string when
    // the database fails or another PC kept the day's counter through every try; then nothing may be
    // saved. The counter row is taken without waiting; when another PC has it (it takes a code at
    // the same moment), the code is tried again after a short pause, at most kCodeRetries times and
    // within kCodeRetryWindowMs.
    QString CreateSalesCode(const QDate& YYYYMMDD);
    QString CreateBuyCode(const QDate& YYYYMMDD);
    static constexpr int kCodeRetries = 5;
    static constexpr int kCodeRetryWindowMs = 250;
    // Transactions the last code creation tried (1 when the first one gave the code).
    int CodeAttempts() const { return codeAttempts_; }
    // The pause between two tries of a code, given the try that failed and the milliseconds meant;
    // by default a sleep. Tests act in between (release the row); nullptr restores the sleep.
    void setCodePause(std::function<void(int failedAttempt, int ms)> pause) { codePause_ = std::move(pause); }
    // Next membership card serial number; throws fb::Error.
    qint64 NextCardNo();
    // The same for the windows: 0 after showing the error box.
    qint64 NewCardNo();
    // The customer's unpaid balance and points as stored now; both unchanged when the customer does
    // not exist. Throws fb::Error.
    void ReadCustPointAndMisupay(int Custid, Money& BonusPoint, Money& misupay);
    // The same for the windows: false after showing the database's message.
    bool GetCustPointAndMisupay(int Custid, Money& BonusPoint, Money& misupay);

    // One use of the shared general-purpose query: starts trQuery, gives the query with the SQL set to
    // `use` (which sets parameters, executes and reads), commits. On any error the transaction is
    // rolled back and the error is thrown on, for the caller's own reaction.
    void UseQuery(const QString& sql, const std::function<void(fb::Query&)>& use);

    bool Connected() const;
    TDbInfo& DbInfo() { return dbInfo_; }
    // The connection string used (file path or "host/port:varenstd").
    QString DatabaseName() const { return databaseName_; }

    // Components, named as the windows know them.
    fb::Attachment Database;
    fb::Transaction trQuery{Database, fb::TransactionOptions::readCommitted()};
    fb::Query Query{trQuery};
    fb::Transaction TrSalesCode{Database, fb::TransactionOptions::readCommitted(fb::TransactionOptions::kNoWait)};
    fb::Transaction trBuyCode{Database, fb::TransactionOptions::readCommitted(fb::TransactionOptions::kNoWait)};
    fb::Transaction TrCardNo{Database, fb::TransactionOptions::readCommitted()};

    static TDm* instance();

private:
    // One per-day counter table with its transaction and its statements, prepared at first use.
    struct CodeCounter {
        fb::Transaction* tr;
        QString table, date, count;
        std::unique_ptr<fb::Query> lock, update, insert;
        void clear()
        {
            lock.reset();
            update.reset();
            insert.reset();
        }
    };

    void DecideMode();
    QString CreateCode(CodeCounter& counter, const QDate& day);

    TDbInfo dbInfo_;
    QString databaseName_;
    CodeCounter salesCodes_{&TrSalesCode, QStringLiteral("TB_SALESCODE"), QStringLiteral("SYMDCODE"), QStringLiteral("SQTY"), {}, {}, {}};
    CodeCounter buyCodes_{&trBuyCode, QStringLiteral("TB_BUYCODE"), QStringLiteral("BYMDCODE"), QStringLiteral("BQTY"), {}, {}, {}};
    std::function<void(int, int)> codePause_;
    int codeAttempts_ = 0;
    bool destroyed_ = false;
    bool lostReported_ = false;
};

// Saves that change a customer's row (TB_CUSTOMER: a sale, a payment, a correction, the record
// itself). Another PC may be saving to the same customer at that moment: each try waits at most
// kCustomerLockTimeout seconds for the row and the whole transaction is tried kCustomerAttempts
// times, so that the operator waits at most about four seconds in all (never more than five), and
// is then told that another PC is changing the customer.
inline constexpr int kCustomerLockTimeout = 1;
inline constexpr int kCustomerAttempts = 4;
fb::WorkOptions CustomerSaveOptions();
// The error says that the row stayed held or changed under the transaction (lock or update
// conflict) through every try.
bool IsCustomerBusy(const std::exception& e);
// What the window shows then: the operation's title with "another PC is changing this customer, try
// again in a moment".
TRefusal CustomerBusyRefusal(const QString& title);
QString CustomerBusyText();

// The process-wide mode, fixed at data-module creation: true = single PC on the embedded engine
// ("단독"), false = shared database server ("공유").
bool SinglePcMode();
void SetSinglePcMode(bool single);

// The alias under which the database server knows the shop's database.
inline constexpr const char* kDatabaseAlias = "varenstd";
