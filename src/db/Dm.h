#pragma once
#include "app/Money.h"
#include "db/DbInfo.h"
#include "db/ScheduleData.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <memory>

// The data module: created before any window, it fixes the process-wide formats and configuration
// paths, decides between single-PC and shared mode, resets the operator record, owns the one
// database connection and offers the services that several windows share (codes, card serial
// numbers, the own business record, a customer's balance and points, the shared query, the schedule).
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
    // Data-version check and the upgrade 0 -> 1; runs after every successful connect.
    void DatabaseAfterConnect();
    // The connection is gone: says so and ends the program.
    void DatabaseLostConnect();

    // Next sales / purchase code of the day ("yyyymmdd" + six-digit counter), or the empty string when
    // another PC holds the day's counter or the database fails; then nothing may be saved.
    QString CreateSalesCode(const QDate& YYYYMMDD);
    QString CreateBuyCode(const QDate& YYYYMMDD);
    // Next membership card serial number; 0 after showing the error.
    qint64 NewCardNo();
    // Reads the own business row into the shared record (kept as it is when there is none).
    void GetUserInfo();
    // The customer's unpaid balance and points as stored now; both unchanged when the customer does
    // not exist. False (after showing the database's message) on a database error.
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
    fb::Transaction Transaction{Database};
    fb::Transaction trQuery{Database, fb::TransactionOptions::readCommitted()};
    fb::Query Query{trQuery};
    fb::Transaction TrSalesCode{Database, fb::TransactionOptions::readCommitted(fb::TransactionOptions::kNoWait)};
    fb::Transaction trBuyCode{Database, fb::TransactionOptions::readCommitted(fb::TransactionOptions::kNoWait)};
    fb::Transaction TrCardNo{Database, fb::TransactionOptions::readCommitted()};
    TScheduleData DbSchedule{Database};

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
    bool destroyed_ = false;
    bool lostReported_ = false;
};

// The process-wide mode, fixed at data-module creation: true = single PC on the embedded engine
// ("단독"), false = shared database server ("공유").
bool SinglePcMode();
void SetSinglePcMode(bool single);

// The alias under which the database server knows the shop's database.
inline constexpr const char* kDatabaseAlias = "varenstd";
