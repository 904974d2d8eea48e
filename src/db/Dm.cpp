#include "db/Dm.h"

#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"
#include "app/Formats.h"
#include "app/Session.h"
#include "app/SharedRecords.h"
#include "db/Schema.h"
#include "db/Upgrade.h"
#include "db/fb/Error.h"
#include "db/fb/Work.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {
TDm* g_dm = nullptr;
bool g_singlePc = true;

QString appTitle() { return QString::fromUtf16(kAppTitle); }

void pause10ms() { QThread::msleep(10); }

// Another PC took the day's counter row at the same moment: it holds the row (lock or update
// conflict) or has just inserted the day's first row (duplicate key).
bool otherPcHasCounter(const std::exception& e)
{
    const auto* fe = dynamic_cast<const fb::Error*>(&e);
    if (!fe)
        return false;
    const fb::ErrorKind k = fe->kind();
    return k == fb::ErrorKind::LockConflict || k == fb::ErrorKind::UpdateConflict || k == fb::ErrorKind::DuplicateKey;
}

// Before the next try of a code: growing with the tries, so that the tries spread over the retry
// window and outlast another PC's code even when that PC is slow, with a random part so that two PCs
// that met do not meet again at once. The five pauses add up to at most 230 ms.
int codePauseMs(int failedAttempt)
{
    static constexpr int kBase[] = {10, 20, 30, 50, 70};
    const int i = std::clamp(failedAttempt, 1, int(std::size(kBase))) - 1;
    return kBase[i] + int(QRandomGenerator::global()->bounded(11));
}
}

fb::WorkOptions CustomerSaveOptions()
{
    return fb::WorkOptions::concurrency(kCustomerLockTimeout, kCustomerAttempts);
}

bool IsCustomerBusy(const std::exception& e)
{
    const auto* fe = dynamic_cast<const fb::Error*>(&e);
    if (!fe)
        return false;
    const fb::ErrorKind k = fe->kind();
    return k == fb::ErrorKind::LockConflict || k == fb::ErrorKind::UpdateConflict;
}

QString CustomerBusyText()
{
    return QStringLiteral("다른 컴퓨터에서 이 고객의 정보를 수정하고 있습니다.\r\n잠시 후 다시 시도하세요.");
}

TRefusal CustomerBusyRefusal(const QString& title)
{
    return TRefusal(title, CustomerBusyText(), MsgIcon::Warning);
}

bool SinglePcMode() { return g_singlePc; }
void SetSinglePcMode(bool single) { g_singlePc = single; }

TDm::TDm(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Dm"));
    g_dm = this;
    Database.setLostConnectionHandler([this](const fb::Error&) {
        // Reported after the failing call has unwound to the event loop, never inside it.
        QTimer::singleShot(0, this, &TDm::DatabaseLostConnect);
    });
}

TDm::~TDm()
{
    DataModuleDestroy();
    if (g_dm == this)
        g_dm = nullptr;
}

TDm* TDm::instance() { return g_dm; }

void TDm::DataModuleCreate()
{
    SetProcessFormats();
    ConfigFiles::setProgramFolder(AppPaths::programFolder());
    DecideMode();
    TSession::instance().Reset();

    dbInfo_ = TDbInfo();
    if (!SinglePcMode()) {
        dbInfo_.GetDatabaseInfo();
        if (dbInfo_.Ip.isEmpty()) {
            dbInfo_.SetDatabaseInfo();
            QThread::sleep(1);
            dbInfo_.GetDatabaseInfo();
        }
    }
    ConnectDatabase();
}

void TDm::DataModuleDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    try {
        if (Database.isConnected()) {
            Query.close();
            salesCodes_.clear();
            buyCodes_.clear();
            Database.rollbackAll();
            Database.detach();
        }
    } catch (const std::exception&) {
        // Ending anyway; a connection that fails to close is gone with the process.
    }
}

void TDm::DecideMode()
{
    const int type = VarenConf::appType();
    if (type == -1) {
        const bool single = dialogs().question(appTitle(), QStringLiteral("프로그램을 단독(1대)으로 사용하시겠습니까? "));
        VarenConf::setAppType(single ? 1 : 0);
        SetSinglePcMode(single);
    } else {
        SetSinglePcMode(type != 0);
    }
}

bool TDm::Connected() const { return Database.isConnected() && !Database.isLost(); }

void TDm::ConnectDatabase()
{
    try {
        if (Database.isConnected())
            Database.detach();
    } catch (const std::exception&) {
    }

    fb::ConnectParams p;
    p.role.clear();
    p.charset = QStringLiteral("UTF8");
    if (SinglePcMode()) {
        PrepareEmbeddedEngine();
        p.database = AppPaths::localDatabaseFile();
        p.user = QStringLiteral("SYSDBA");
        p.password = DeployConfig::current().embeddedDbPassword;
    } else {
        p.database = dbInfo_.Ip + QLatin1Char('/') + dbInfo_.Port + QLatin1Char(':') + QLatin1String(kDatabaseAlias);
        p.user = dbInfo_.UserId;
        p.password = dbInfo_.UserPassword;
    }
    databaseName_ = p.database;

    try {
        // A file that is not there would be created by nobody; the engine's own message for it is
        // no clearer than ours.
        Database.attach(p);
    } catch (const std::exception&) {
        dialogs().warning(QStringLiteral("DB 접속 오류"),
                          QLatin1Char('"') + databaseName_ + QStringLiteral("\" 에 연결 할 수가 없습니다."));
        try {
            if (Database.isConnected())
                Database.detach();
        } catch (const std::exception&) {
        }
        if (!SinglePcMode())
            dbInfo_.SetDatabaseInfo();
        dialogs().warning(QStringLiteral("프로그램 종료"), QStringLiteral("프로그램을 종료합니다.\r\n\r\n다시 실행하세요."));
        Application::Terminate();
        return;
    }
    DatabaseAfterConnect();
}

void TDm::UseQuery(const QString& sql, const std::function<void(fb::Query&)>& use)
{
    try {
        fb::inTransaction(trQuery, [&](fb::Transaction&) {
            Query.close();
            // The same text stays prepared; its parameters are set anew by every use.
            if (Query.sql() != sql)
                Query.setSql(sql);
            else
                Query.clearParams();
            use(Query);
            Query.close();
        });
    } catch (...) {
        Query.close();
        throw;
    }
}

void TDm::DatabaseAfterConnect()
{
    // A progress bar only for the steps that fill data; it goes when the fill ends.
    std::shared_ptr<ProgressBox> box;
    const UpgradeOutcome out = UpgradeDatabase(Database, DataUpgradeSteps(), [&box](const QString& text) {
        box = dialogs().progress(appTitle(), text);
        return [b = box](qint64 done, qint64 total) { b->setProgress(done, total); };
    });
    box.reset();
    if (out.failedAt)
        // The database's message says what to mend (for instance the card numbers that clash).
        dialogs().information(appTitle(), out.error.isEmpty() ? UpgradeFailureText(*out.failedAt)
                                                               : UpgradeFailureText(*out.failedAt) + QStringLiteral("\r\n") + out.error);
}

void TDm::DatabaseLostConnect()
{
    if (lostReported_)
        return;
    lostReported_ = true;
    dialogs().information(appTitle(), QStringLiteral("서버와의 연결이 끊겠습니다.\r프로그램을 종료합니다."));
    Application::Terminate();
}

QString TDm::CreateCode(CodeCounter& c, const QDate& day)
{
    // The counter row is taken without waiting for another PC; instead the whole transaction is
    // tried again after a short pause, a few times within a short window.
    QElapsedTimer clock;
    clock.start();
    codeAttempts_ = 0;
    int pauseMs = 0;
    fb::WorkOptions options{c.tr->options(), 1 + kCodeRetries, {}, {}};
    options.retryIf = [&](const std::exception& e, int failed) {
        pauseMs = codePauseMs(failed);
        return otherPcHasCounter(e) && clock.elapsed() + pauseMs <= kCodeRetryWindowMs;
    };
    options.pause = [&](int failed) {
        if (codePause_)
            codePause_(failed, pauseMs);
        else
            QThread::msleep(ulong(pauseMs));
    };
    try {
        const int n = fb::inTransaction(*c.tr, options, [&](fb::Transaction& tr) {
            ++codeAttempts_;
            // Prepared once and kept: codes are taken for every sale. Table and column names are our
            // own constants, never outside input.
            if (!c.lock) {
                c.lock = std::make_unique<fb::Query>(
                    tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :D WITH LOCK").arg(c.count, c.table, c.date));
                c.update = std::make_unique<fb::Query>(
                    tr, QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = :D RETURNING %2").arg(c.table, c.count, c.date));
                c.insert = std::make_unique<fb::Query>(
                    tr, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:D, 1)").arg(c.table, c.date, c.count));
            }
            c.lock->param(QStringLiteral("D")).setDate(day);
            if (c.lock->fetchOne()) {
                c.update->param(QStringLiteral("D")).setDate(day);
                c.update->execute();
                return c.update->field(0).toInt();
            }
            c.insert->param(QStringLiteral("D")).setDate(day);
            c.insert->execute();
            return 1;
        });
        return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    } catch (const std::exception&) {
        pause10ms();
        return {};
    }
}

QString TDm::CreateSalesCode(const QDate& YYYYMMDD)
{
    return CreateCode(salesCodes_, YYYYMMDD);
}

QString TDm::CreateBuyCode(const QDate& YYYYMMDD)
{
    return CreateCode(buyCodes_, YYYYMMDD);
}

qint64 TDm::NextCardNo()
{
    return fb::inTransaction(TrCardNo, [](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT GEN_ID(GEN_CARDNO_IDNO, 1) as SEQ  FROM RDB$DATABASE "));
        return q.fetchOne() ? q.field(QStringLiteral("SEQ")).toInt64() : qint64(0);
    });
}

qint64 TDm::NewCardNo()
{
    try {
        return NextCardNo();
    } catch (const std::exception&) {
        dialogs().error(QStringLiteral("카드 번호 생성 오류"), QStringLiteral("카드 일련 번호를 만들 수 없습니다."));
        return 0;
    }
}

void TDm::ReadCustPointAndMisupay(int Custid, Money& BonusPoint, Money& misupay)
{
    UseQuery(QStringLiteral("SELECT  MISUPAY,  BONUSPOINT FROM  TB_CUSTOMER WHERE  CUSTOMERIDNO = :p0"),
             [&](fb::Query& q) {
                 q.param(QStringLiteral("p0")).setInt(Custid);
                 if (q.fetchOne()) {
                     misupay = q.field(QStringLiteral("MISUPAY")).toMoney();
                     BonusPoint = q.field(QStringLiteral("BONUSPOINT")).toMoney();
                 }
             });
}

bool TDm::GetCustPointAndMisupay(int Custid, Money& BonusPoint, Money& misupay)
{
    try {
        ReadCustPointAndMisupay(Custid, BonusPoint, misupay);
        return true;
    } catch (const std::exception& e) {
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        dialogs().error(QStringLiteral("오류 메세지"), fe ? fe->message() : QString::fromUtf8(e.what()));
        return false;
    }
}
