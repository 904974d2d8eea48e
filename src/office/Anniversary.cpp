#include "office/Anniversary.h"

#include "db/Dm.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "office/SolarLunar.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>
#include <array>
#include <exception>
#include <memory>
#include <vector>

Reckoning ReckoningOf(const QString& text)
{
    return text.trimmed() == QString::fromUtf16(kLunarMark) ? Reckoning::Lunar : Reckoning::Solar;
}

QDate ThisYearsDate(const QDate& stored, Reckoning reckoning, int thisYear, QString* error)
{
    if (error)
        error->clear();
    if (!stored.isValid())
        return {};
    if (reckoning == Reckoning::Solar)
        return QDate(thisYear, stored.month(), stored.day());   // invalid for 29 February in a common year

    QDate solar;
    QString message;
    if (SolarLunar::LunarToSolar(thisYear, stored.month(), stored.day(), false, solar, message)
        && solar.year() != thisYear) {
        // Late lunar months fall into the next solar year; last year's lunar date is this year's.
        SolarLunar::LunarToSolar(thisYear - 1, stored.month(), stored.day(), false, solar, message);
    }
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        return {};
    }
    return solar;
}

int AgeOn(const QDate& birthday, const QDate& today)
{
    // days / 365.25 in whole numbers (towards zero), without floating point.
    const qint64 days = birthday.daysTo(today);
    return int(days * 4 / 1461) + 1;
}

namespace {

struct CustomerDates {
    qint32 id = 0;
    QDate birthday;
    QDate marryday;
    Reckoning bsl = Reckoning::Solar;
    Reckoning msl = Reckoning::Solar;
};

enum Column { kYBirthday = 1, kNai = 2, kYMarryday = 4 };

QString updateSql(int columns)
{
    QStringList sets;
    if (columns & kYBirthday)
        sets << QStringLiteral("YBIRTHDAY = :YBIRTHDAY");
    if (columns & kNai)
        sets << QStringLiteral("NAI = :NAI");
    if (columns & kYMarryday)
        sets << QStringLiteral("YMARRYDAY = :YMARRYDAY");
    return QStringLiteral("UPDATE TB_CUSTOMER SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" WHERE CUSTOMERIDNO = :CUSTOMERIDNO");
}

QDateTime midnight(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

std::vector<CustomerDates> readCustomers(fb::Attachment& database)
{
    return fb::inTransaction(database, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
        std::vector<CustomerDates> rows;
        fb::Query q(tr, QStringLiteral("SELECT CUSTOMERIDNO, BIRTHDAY, MARRYDAY, BSL, MSL, YBIRTHDAY, YMARRYDAY, NAI "
                                       "FROM TB_CUSTOMER ORDER BY CUSTOMERIDNO"));
        q.execute();
        while (q.fetch()) {
            CustomerDates c;
            c.id = q.field(0).toInt();
            if (!q.field(1).isNull())
                c.birthday = q.field(1).toDateTime().date();
            if (!q.field(2).isNull())
                c.marryday = q.field(2).toDateTime().date();
            c.bsl = ReckoningOf(q.field(3).toString());
            c.msl = ReckoningOf(q.field(4).toString());
            rows.push_back(c);
        }
        return rows;
    });
}

} // namespace

RecalcResult RecalculateDays(fb::Attachment& database, const QDate& today, const RecalcProgress& progress,
                             const RecalcRefused& refused)
{
    RecalcResult result;
    const std::vector<CustomerDates> customers = readCustomers(database);
    result.rows = int(customers.size());

    // Rows are committed in short runs rather than one by one: a commit waits for the disk (several
    // milliseconds), which for a whole customer table would take many minutes. A run is committed after
    // kCommitRows rows or kCommitMs milliseconds, so no customer row stays locked for longer than that,
    // and a failing row still leaves every row before it committed.
    constexpr int kCommitRows = 1000;
    constexpr qint64 kCommitMs = 200;
    // A customer row held by another PC stops the run after the same bound as any customer save
    // (the rows before it stay written); the run is never tried again from the start.
    fb::Transaction tr(database, fb::TransactionOptions::readCommitted(kCustomerLockTimeout * kCustomerAttempts));
    // One prepared statement per set of columns written, kept across the transactions.
    std::array<std::unique_ptr<fb::Query>, 8> updates;
    const int year = today.year();
    size_t next = 0;
    std::exception_ptr failure;

    while (next < customers.size() && !failure) {
        fb::inTransaction(tr, [&](fb::Transaction&) {
            QElapsedTimer sinceStart;
            sinceStart.start();
            int pending = 0;
            try {
                while (next < customers.size()) {
                    const CustomerDates& c = customers[next++];
                    if (progress)
                        progress(int(next), result.rows);

                    int columns = 0;
                    QDate yBirthday, yMarryday;
                    QString error;
                    auto thisYears = [&](const QDate& stored, Reckoning reckoning, int column, QDate& out) {
                        out = ThisYearsDate(stored, reckoning, year, &error);
                        if (out.isValid()) {
                            columns |= column;
                            return;
                        }
                        ++result.refused;
                        if (!error.isEmpty() && refused)
                            refused(error);
                    };
                    if (c.birthday.isValid()) {
                        columns |= kNai;
                        thisYears(c.birthday, c.bsl, kYBirthday, yBirthday);
                    }
                    if (c.marryday.isValid())
                        thisYears(c.marryday, c.msl, kYMarryday, yMarryday);
                    if (columns == 0)
                        continue;

                    std::unique_ptr<fb::Query>& q = updates[size_t(columns)];
                    if (!q)
                        q = std::make_unique<fb::Query>(tr, updateSql(columns));
                    if (columns & kYBirthday)
                        q->param(QStringLiteral("YBIRTHDAY")).setDateTime(midnight(yBirthday));
                    if (columns & kNai)
                        q->param(QStringLiteral("NAI")).setInt(AgeOn(c.birthday, today));
                    if (columns & kYMarryday)
                        q->param(QStringLiteral("YMARRYDAY")).setDateTime(midnight(yMarryday));
                    q->param(QStringLiteral("CUSTOMERIDNO")).setInt(c.id);
                    q->execute();
                    ++pending;
                    if (pending >= kCommitRows || sinceStart.elapsed() >= kCommitMs)
                        break;
                }
            } catch (...) {
                // The failed statement has undone its own change; the rows before it are committed and
                // the error is reported after that.
                failure = std::current_exception();
            }
            result.updated += pending;
        });
    }
    if (failure)
        std::rethrow_exception(failure);
    return result;
}
