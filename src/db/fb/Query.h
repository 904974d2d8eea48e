#pragma once
#include "app/Money.h"
#include "db/fb/Error.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>

namespace fb {

class Transaction;
class Query;

enum class StatementKind { Select, Insert, Update, Delete, Ddl, ExecProcedure, Other };

// SQL text with named parameters ":NAME" turned into the engine's "?" placeholders. Names are
// letters, digits, "_" and "$" after a letter or "_", matched without regard to case (kept in upper
// case here); a name may appear several times. Text inside string literals ('...', q'{...}'), quoted
// identifiers and comments is left as it is. A bare "?" in the text becomes a slot with an empty
// name, which a Query refuses.
struct ParsedSql {
    QString sql;         // the text for the engine
    QStringList slotNames;   // the name of every "?" in order
    QStringList names;   // distinct names in order of first appearance
};
ParsedSql parseNamedParams(const QString& sql);

// A parameter of a Query, by name. Setting it sets every place where the name appears; the value
// stays until it is set again or the text changes. Each setter sends the value in its own type
// and the engine converts it to the type the statement expects (a text for an integer column is
// converted by the engine or refused with its conversion error), except where noted.
class Param {
public:
    Param& setNull();
    Param& setInt(qint32 value);
    Param& setInt64(qint64 value);
    // Empty text is '' and not NULL. To a blob parameter the text goes as a new blob (UTF-8).
    Param& setString(const QString& value);
    // Exact: sent as a scaled integer with four decimals.
    Param& setMoney(Money value);
    // An invalid date is NULL.
    Param& setDate(const QDate& value);
    // The date and time as given (no time-zone conversion), to 1/10,000 second; invalid is NULL.
    Param& setDateTime(const QDateTime& value);
    // 1 or 0 for the SMALLINT flags; true/false when the statement expects a BOOLEAN.
    Param& setBool(bool value);
    Param& setDouble(double value);
    // Bytes: a new blob for a blob parameter, otherwise binary text (OCTETS).
    Param& setBlob(const QByteArray& value);
    // By the variant's type (bool, integers, double, QString, QDate, QDateTime, QByteArray as a
    // blob, Money); an invalid or null variant is NULL. Throws fb::Error for other types.
    Param& setValue(const QVariant& value);

private:
    friend class Query;
    Param(Query* query, int index) : query_(query), index_(index) {}
    Query* query_;
    int index_;
};

// A column of the current row. Reading a NULL gives 0, the empty text, an invalid date or an empty
// byte array; isNull() tells it apart. A value that cannot become the asked type throws fb::Error.
class Field {
public:
    QString name() const;
    bool isNull() const;
    // Texts as stored (CHAR columns without their trailing blanks); exact numerics with the digits
    // they need ("12.5"); dates "yyyy-MM-dd", times "hh:mm:ss", timestamps "yyyy-MM-dd hh:mm:ss";
    // text blobs decoded as UTF-8.
    QString toString() const;
    // Exact numerics with decimals are rounded to a whole number, halves away from zero.
    qint32 toInt() const;
    qint64 toInt64() const;
    // Exact from any scale; a finer scale than four decimals rounds halves away from zero;
    // floating values round to the nearest 1/10,000, ties to even; texts must be plain decimals.
    Money toMoney() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    QTime toTime() const;
    double toDouble() const;
    bool toBool() const;
    // Blob contents (read now, in the query's transaction), or the bytes of a text column.
    QByteArray toBlob() const;
    // Natural type: int / qlonglong, Money for exact numerics with decimals, double, QString,
    // QDate, QTime, QDateTime, bool, QString for text blobs and QByteArray for other blobs;
    // NULL gives an invalid QVariant.
    QVariant toVariant() const;

private:
    friend class Query;
    Field(const Query* query, int index) : query_(query), index_(index) {}
    const Query* query_;
    int index_;
};

// One SQL statement on a transaction: named parameters, execution, rows. Prepared at the first
// execute and kept prepared across executes and transaction restarts until the text changes.
//
//   fb::Query q(tr, "SELECT MISUPAY FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID");
//   q.param("ID").setInt(7);
//   if (q.fetchOne()) misupay = q.field("MISUPAY").toMoney();
class Query {
public:
    explicit Query(Transaction& transaction, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Closes, unprepares and forgets the parameter values.
    void setSql(const QString& sql);
    const QString& sql() const;
    // Off: the text goes to the engine unchanged (PSQL bodies, where ":name" is a variable).
    void setNamedParams(bool on);
    void setTransaction(Transaction& transaction);

    bool hasParam(const QString& name) const;
    QStringList paramNames() const;
    // Throws fb::Error for a name the text does not have.
    Param param(const QString& name);
    // Every parameter becomes unset; executing with an unset parameter throws.
    void clearParams();

    // Prepares now (the transaction must be active); execute() does it when needed.
    void prepare();
    // What the prepared statement is; prepares when needed.
    StatementKind kind();
    // A SELECT opens its cursor (fetch() gives the rows); other statements run at once, and their
    // RETURNING / output values are the current row right away.
    void execute();
    // Next row; false at the end (the cursor is then closed). After a statement with output
    // values, true once for that row.
    bool fetch();
    // execute(), then the first row only; false when there is none. The cursor is closed, the row
    // stays readable.
    bool fetchOne();
    void close();
    bool isOpen() const;   // a cursor is open
    bool hasRow() const;   // a current row can be read

    int fieldCount() const;   // needs a prepared statement
    QString fieldName(int index) const;
    // -1 when absent; case-insensitive.
    int fieldIndex(const QString& name) const;
    // Throws fb::Error for an unknown name or index, or when there is no current row.
    Field field(const QString& name) const;
    Field field(int index) const;

    // Rows inserted, updated and deleted by the last execute; for a SELECT, rows fetched so far.
    qint64 rowsAffected() const;

private:
    friend class Param;
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Runs one statement with no parameters and no result rows (DDL, fixed updates).
void executeImmediate(Transaction& transaction, const QString& sql);

} // namespace fb
