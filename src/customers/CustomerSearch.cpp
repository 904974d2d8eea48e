#include "customers/CustomerSearch.h"

#include "customers/PhonePieces.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

namespace {

QString S(const char* s) { return QString::fromLatin1(s); }

// Longer than any searched column; a longer text can match nothing.
constexpr qsizetype kMaxText = 400;

const char* columnOf(TFindBy by)
{
    switch (by) {
    case TFindBy::Name: return "C.CUSTNAME";
    case TFindBy::Office: return "C.OFFICENAME";
    case TFindBy::Car: return "C.CARNUMBER";
    case TFindBy::Tel: break;
    }
    return nullptr;
}

// The text as a LIKE pattern that matches it anywhere, its own "%", "_" and "\" taken literally.
QString containsPattern(const QString& text)
{
    QString p;
    p.reserve(text.size() + 2);
    p += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            p += QLatin1Char('\\');
        p += c;
    }
    p += QLatin1Char('%');
    return p;
}

const QString kColumns = QStringLiteral(
    "SELECT C.CUSTOMERIDNO, C.CUSTNAME, C.HOMETEL, C.HP, C.BIRTHDAY, C.CARNUMBER, C.OFFICENAME, C.OFFICETEL, "
    "COALESCE(C.HOMEJUSO1, '') || COALESCE(C.HOMEJUSO2, '') AS HOMEJUSO, "
    "COALESCE(C.OFFICEJUSO1, '') || COALESCE(C.OFFICEJUSO2, '') AS OFFICEJUSO ");

// The pattern goes in as a long text: typed after the column, the parameter would take the column's
// length and refuse a pattern longer than it.
const QString kLike = QStringLiteral(" LIKE CAST(:PAT AS VARCHAR(1000)) ESCAPE '\\'");

QString telMatch()
{
    return S("(C.HOMETEL") + kLike + S(" OR C.HP") + kLike + S(" OR C.OFFICETEL") + kLike + S(")");
}

} // namespace

TCustomerSearchQuery CustomerSearchQuery(TFindBy by, const QString& text)
{
    TCustomerSearchQuery q;
    if (text.size() > kMaxText) {
        q.sql = kColumns + S("FROM TB_CUSTOMER C WHERE 1 = 0");
        q.bind = [](fb::Query&) {};
        return q;
    }
    const QString pattern = containsPattern(text);
    const QVector<int> pieces = by == TFindBy::Tel ? PhoneSearchPieces(text) : QVector<int>();
    if (!pieces.isEmpty()) {
        // Every number that contains the text holds the text's pieces: read the customers of the last
        // piece (in customer order, straight from its index), keep those that also hold the other
        // piece, then check the text itself on the numbers. The plan names the table's key, which an
        // upgrade adds only once every customer's pieces are in: before that the search fails openly
        // instead of missing customers.
        q.sql = kColumns +
                S("FROM TB_CUSTOMER_TELPIECE T JOIN TB_CUSTOMER C ON C.CUSTOMERIDNO = T.CUSTOMERIDNO "
                  "WHERE T.PIECE = :P1 ");
        if (pieces.size() > 1)
            q.sql += S("AND EXISTS (SELECT 1 FROM TB_CUSTOMER_TELPIECE T2 "
                       "WHERE T2.PIECE = :P2 AND T2.CUSTOMERIDNO = T.CUSTOMERIDNO) ");
        q.sql += S("AND C.DORMANCY = 0 AND ") + telMatch() +
                 S(" PLAN JOIN (T ORDER PK_TB_CUSTOMER_TELPIECE, C INDEX (PK_TB_CUSTOMER))"
                   " ORDER BY T.PIECE, T.CUSTOMERIDNO");
        q.bind = [pattern, pieces](fb::Query& query) {
            query.param(S("PAT")).setString(pattern);
            query.param(S("P1")).setInt(pieces[0]);
            if (pieces.size() > 1)
                query.param(S("P2")).setInt(pieces[1]);
        };
        return q;
    }
    // One pass over the customers in customer order, so the first screen of a large result comes at once.
    q.sql = kColumns + S("FROM TB_CUSTOMER C WHERE C.DORMANCY = 0 AND ") +
            (by == TFindBy::Tel ? telMatch() : S(columnOf(by)) + kLike) + S(" ORDER BY C.CUSTOMERIDNO");
    q.bind = [pattern](fb::Query& query) { query.param(S("PAT")).setString(pattern); };
    return q;
}

QVector<TFoundCustomer> FindCustomers(fb::Attachment& db, TFindBy by, const QString& text)
{
    const TCustomerSearchQuery search = CustomerSearchQuery(by, text);
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        QVector<TFoundCustomer> found;
        fb::Query q(tr, search.sql);
        search.bind(q);
        q.execute();
        while (q.fetch())
            found.push_back({q.field(0).toInt(), q.field(1).toString()});
        return found;
    });
}
