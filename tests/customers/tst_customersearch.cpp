// The customer search on a real database: the four conditions taken literally, dormant customers never,
// each customer once; the phone pieces kept by the trigger through inserts, changes and deletes, and
// the rows always those of the literal contains-match; the upgrade that fills the pieces of the
// customers already there.
#include "customers/CustomerSearch.h"
#include "customers/PhonePieces.h"
#include "db/Schema.h"
#include "db/Upgrade.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

// Turns UTF-8 literals, Korean text included, into QString.
QString S(const char* s) { return QString::fromUtf8(s); }

// Runs one statement with named parameters in a transaction of its own; used for changes the
// search must then see.
void exec(fb::Attachment& db, const QString& sql, const QVariantMap& params = {})
{
    fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
        fb::Query q(tr, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.param(it.key()).setValue(it.value());
        q.execute();
    });
}

// qFatal ends the whole test run, not just the current test, when a schema file cannot be read.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

// Keeps the order of the search result, so the comparisons also check that ids come in ascending
// order.
QList<qint32> ids(const QVector<TFoundCustomer>& found)
{
    QList<qint32> out;
    for (const TFoundCustomer& c : found)
        out << c.CustomerIdNo;
    return out;
}

// Names with wildcards and quotes, numbers that hold 5678 at the end, in the middle, only across a
// dash, twice, and a dormant customer who matches everything the first one does.
const char* kShop = R"(
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER, HOMEJUSO1, HOMEJUSO2)
  VALUES (1, '김철수', '02-555-5678', '010-1234-5678', '한빛상사', NULL, '12가3456', '서울 종로구', NULL);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER, OFFICEJUSO1, OFFICEJUSO2)
  VALUES (2, '김_수', NULL, '010-5678-0000', 'O''Neil 상사', NULL, '서울34나5678', '부산', ' 해운대구');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER)
  VALUES (3, '이영희', NULL, '011-9567-8123', '100% 정직', '031-123-4567', NULL);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER)
  VALUES (4, '박100%', NULL, '010-2222-3333', '1000상회', '02-5678-1111', '34나1000');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER, DORMANCY)
  VALUES (5, '김철수', '02-555-5678', '010-1234-5678', '한빛상사', NULL, '12가3456', 1);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER)
  VALUES (6, '최\백', NULL, NULL, NULL, NULL, NULL);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER)
  VALUES (7, 'O''Brien', NULL, '010-9999-5678', NULL, NULL, NULL);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER)
  VALUES (8, '박1000', NULL, '010-7777-8888', NULL, NULL, NULL);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER)
  VALUES (9, NULL, NULL, '010-4444-4444', NULL, '02-4444-5555', NULL);
)";

// Optional fields keep NULL apart from an empty string: the literal match treats NULL as no value,
// while the pieces helper takes both as empty.
struct Customer {
    std::optional<QString> name, home, hp, office, officeName, car;
    bool dormant = false;
};

// Every customer as stored, by number.
std::map<qint32, Customer> readAll(fb::Attachment& db)
{
    // Read-only, so it sees what other transactions committed; the map is ordered by customer
    // number, which gives literal() its ascending ids.
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
        std::map<qint32, Customer> out;
        fb::Query q(tr, QStringLiteral("SELECT CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICETEL, OFFICENAME, CARNUMBER, "
                                       "DORMANCY FROM TB_CUSTOMER"));
        q.execute();
        const auto text = [&](int i) {
            return q.field(i).isNull() ? std::nullopt : std::optional<QString>(q.field(i).toString());
        };
        while (q.fetch())
            out[q.field(0).toInt()] = {text(1), text(2), text(3), text(4), text(5), text(6), q.field(7).toInt() == 1};
        return out;
    });
}

// The literal contains-match, worked out here from the stored values.
QList<qint32> literal(const std::map<qint32, Customer>& all, TFindBy by, const QString& text)
{
    // NULL never matches, and an empty text matches every value that is not NULL; each customer is
    // added at most once, however many of its numbers match.
    const auto has = [&](const std::optional<QString>& v) { return v && v->contains(text); };
    QList<qint32> out;
    for (const auto& [id, c] : all) {
        if (c.dormant)
            continue;
        bool match = false;
        switch (by) {
        case TFindBy::Name: match = has(c.name); break;
        // The phone search covers the home, mobile and office numbers, but not the office name.
        case TFindBy::Tel: match = has(c.home) || has(c.hp) || has(c.office); break;
        case TFindBy::Office: match = has(c.officeName); break;
        case TFindBy::Car: match = has(c.car); break;
        }
        if (match)
            out << id;
    }
    return out;
}

// The pieces table by customer, sorted, and the same worked out from the numbers.
std::map<qint32, QList<int>> storedPieces(fb::Attachment& db)
{
    // ORDER BY 1, 2 sorts each customer's pieces in ascending order, like expectedPieces does;
    // customers without pieces get no entry.
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
        std::map<qint32, QList<int>> out;
        fb::Query q(tr, QStringLiteral("SELECT CUSTOMERIDNO, PIECE FROM TB_CUSTOMER_TELPIECE ORDER BY 1, 2"));
        q.execute();
        while (q.fetch())
            out[q.field(0).toInt()] << q.field(1).toInt();
        return out;
    });
}
std::map<qint32, QList<int>> expectedPieces(const std::map<qint32, Customer>& all)
{
    std::map<qint32, QList<int>> out;
    for (const auto& [id, c] : all) {
        // NULL numbers are passed as empty strings; the list is sorted and an empty one is left
        // out, so this map has the same shape as storedPieces.
        QList<int> p = CustomerPhonePieces(c.home.value_or(QString()), c.hp.value_or(QString()),
                                           c.office.value_or(QString()));
        std::sort(p.begin(), p.end());
        if (!p.isEmpty())
            out[id] = p;
    }
    return out;
}

// The name, type, sequence and inactive flag of every user procedure and trigger, with its source,
// sorted so the objects of two databases can be compared as lists.
QStringList sources(fb::Attachment& db)
{
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
        QStringList out;
        fb::Query q(tr, QStringLiteral(
            "SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 UNION ALL "
            "SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) || ' ' || RDB$TRIGGER_TYPE || ' ' || RDB$TRIGGER_SEQUENCE "
            "|| ' ' || RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
            "ORDER BY 1"));
        q.execute();
        while (q.fetch())
            out << q.field(0).toString() + QLatin1Char('\n') + q.field(1).toString();
        return out;
    });
}

// A random phone number in a few shapes, or none; digits from a small set so that pieces repeat.
std::optional<QString> randomTel(QRandomGenerator& r)
{
    // One case in eight gives NULL, one an empty string, and one up to seven characters from a
    // small set with no shape. The remaining five give a shaped number: a 0, one or two digits, a
    // dash (or one time in six a parenthesis), three or four digits, a dash and four digits, e.g.
    // 021-012-2201.
    switch (r.bounded(8)) {
    case 0: return std::nullopt;
    case 1: return QString();
    case 2: {
        QString s;
        for (int i = r.bounded(1, 8); i > 0; --i)
            s += QChar(u"0125-"[r.bounded(5)]);
        return s;
    }
    default: {
        const auto digits = [&](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += QChar(u'0' + r.bounded(r.bounded(2) ? 3 : 10));
            return s;
        };
        QString sep = r.bounded(6) == 0 ? S(")") : S("-");
        return QStringLiteral("0%1%2%3-%4").arg(digits(r.bounded(1, 3)), sep, digits(r.bounded(3, 5)), digits(4));
    }
    }
}

// nullopt binds as SQL NULL; any string, including an empty one, binds as text.
QVariant v(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

} // namespace

class TstCustomerSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<FbTestDb> shop_;   // kShop, read only

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void findsLiterally_data();
    void findsLiterally();
    void searchRowsAndColumns();
    void longTextsFindNothingWithoutError();
    void piecesOfATextAndANumber_data();
    void piecesOfATextAndANumber();
    void procedureCutsAsTheProgramDoes();
    void randomChangesKeepTheLiteralMatch();
    void upgradeFillsThePiecesOfExistingCustomers();
    void fillRunsAgainOverAPartialFill();
};

void TstCustomerSearch::initTestCase()
{
    // The shared shop is built once for the tests that only search it; the tests that change many
    // rows make their own database.
    shop_ = std::make_unique<FbTestDb>(SchemaScript());
    shop_->runScript(S(kShop));
}

// Releases the shared database when all tests are done.
void TstCustomerSearch::cleanupTestCase() { shop_.reset(); }

void TstCustomerSearch::findsLiterally_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint32>>("expected");
    // The search kind travels through the test data as an int and is cast back in the test.
    const auto row = [](const char* name, TFindBy by, const char* text, QList<qint32> expected) {
        QTest::newRow(name) << int(by) << QString::fromUtf8(text) << expected;
    };
    row("name: Korean part", TFindBy::Name, "김", {1, 2});
    row("name: whole", TFindBy::Name, "김철수", {1});
    // As a LIKE pattern, 김_ would also match customer 1's name; taken literally, only customer 2
    // matches.
    row("name: underscore is itself", TFindBy::Name, "김_", {2});
    row("name: percent is itself", TFindBy::Name, "100%", {4});
    row("name: apostrophe", TFindBy::Name, "'", {7});
    row("name: backslash", TFindBy::Name, "\\", {6});
    // Customer 9 has no name and customer 5 is dormant, so both are left out.
    row("name: empty finds every named active customer", TFindBy::Name, "", {1, 2, 3, 4, 6, 7, 8});
    // 5678 is in both customer 1's home and mobile numbers, yet 1 is listed once. Customer 2 has
    // it in the middle, 4 in the office number and 7 at the end; dormant 5 is left out, and 3's
    // 9567-8123 holds it only across a dash.
    row("tel: four digits anywhere in any number, each customer once", TFindBy::Tel, "5678", {1, 2, 4, 7});
    row("tel: only across a dash", TFindBy::Tel, "567-8", {3});
    row("tel: more digits than a piece", TFindBy::Tel, "5678-0", {2});
    row("tel: whole number", TFindBy::Tel, "010-1234-5678", {1});
    // The stored numbers keep their dashes, and the match is against the stored text.
    row("tel: the digits without the dashes are not the number", TFindBy::Tel, "01012345678", {});
    row("tel: two pieces in one number", TFindBy::Tel, "4444-5555", {9});
    // Two digits make no four-digit piece; customer 1's 02-555-5678 and customer 9's 02-4444-5555
    // both hold 55.
    row("tel: short text scans", TFindBy::Tel, "55", {1, 9});
    row("tel: dash only", TFindBy::Tel, "-", {1, 2, 3, 4, 7, 8, 9});
    row("tel: empty finds every active customer with a number", TFindBy::Tel, "", {1, 2, 3, 4, 7, 8, 9});
    // As wildcards, 5_78 and 5%8 would match 5678; taken literally, nothing does.
    row("tel: underscore is itself", TFindBy::Tel, "5_78", {});
    row("tel: percent is itself", TFindBy::Tel, "5%8", {});
    row("tel: apostrophe", TFindBy::Tel, "'5678", {});
    row("office: apostrophe", TFindBy::Office, "O'Neil", {2});
    row("office: percent is itself", TFindBy::Office, "100%", {3});
    // Matches 100% and 1000 in the office names of customers 3 and 4.
    row("office: digits", TFindBy::Office, "100", {3, 4});
    row("office: Korean", TFindBy::Office, "상사", {1, 2});
    row("car: number in the middle", TFindBy::Car, "5678", {2});
    row("car: Korean", TFindBy::Car, "나", {2, 4});
    // 12가3456 holds 34, which 3_ would match as a pattern.
    row("car: underscore is itself", TFindBy::Car, "3_", {});
}

void TstCustomerSearch::findsLiterally()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QList<qint32>, expected);
    // Each data row is checked against the search and against the literal match worked out from
    // the stored values, so the row itself is also shown to be literal.
    QCOMPARE(ids(FindCustomers(shop_->attachment(), TFindBy(by), text)), expected);
    QCOMPARE(literal(readAll(shop_->attachment()), TFindBy(by), text), expected);
}

// The grid's query: its columns in the grid's order, the addresses joined with a missing part as
// empty, and the names as stored.
void TstCustomerSearch::searchRowsAndColumns()
{
    FbTestDb& db = *shop_;
    exec(db.attachment(), QStringLiteral("UPDATE TB_CUSTOMER SET BIRTHDAY = '1980-05-04' WHERE CUSTOMERIDNO = 2"));
    for (const TFindBy by : {TFindBy::Name, TFindBy::Tel}) {
        // Both searches find customers 1 and 2 first, so the same row checks apply to either.
        const TCustomerSearchQuery search = CustomerSearchQuery(by, by == TFindBy::Name ? S("김") : S("5678"));
        fb::inTransaction(db.attachment(), fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
            fb::Query q(tr, search.sql);
            // bind fills the query's parameters for this kind and text.
            search.bind(q);
            q.execute();
            QStringList names;
            for (int i = 0; i < q.fieldCount(); ++i)
                names << q.fieldName(i);
            QCOMPARE(names, QStringList({"CUSTOMERIDNO", "CUSTNAME", "HOMETEL", "HP", "BIRTHDAY", "CARNUMBER",
                                         "OFFICENAME", "OFFICETEL", "HOMEJUSO", "OFFICEJUSO"}));
            QVERIFY(q.fetch());
            QCOMPARE(q.field(0).toInt(), 1);
            // Customer 1 has HOMEJUSO2 NULL, yet the home address shows its first part; the office
            // address, with both parts NULL, comes back empty.
            QCOMPARE(q.field(8).toString(), S("서울 종로구"));
            QCOMPARE(q.field(9).toString(), QString());
            QVERIFY(q.fetch());
            QCOMPARE(q.field(0).toInt(), 2);
            QCOMPARE(q.field(1).toString(), S("김_수"));
            QCOMPARE(q.field(4).toDate(), QDate(1980, 5, 4));
            QCOMPARE(q.field(8).toString(), QString());
            // 부산 and " 해운대구" (with its leading blank) give 부산 해운대구: the parts are joined as
            // stored, with nothing put between them.
            QCOMPARE(q.field(9).toString(), S("부산 해운대구"));
        });
    }
}

void TstCustomerSearch::longTextsFindNothingWithoutError()
{
    FbTestDb& db = *shop_;
    for (const TFindBy by : {TFindBy::Name, TFindBy::Tel, TFindBy::Office, TFindBy::Car}) {
        for (const int length : {21, 60, 300, 5000}) {
            // A whole number followed by 21 to 5000 percent signs, longer than any stored value,
            // is tried for every kind of search; each must give an empty result.
            const QString text = S("010-1234-5678") + QString(length, QLatin1Char('%'));
            QCOMPARE(FindCustomers(db.attachment(), by, text), QVector<TFoundCustomer>());
        }
    }
}

void TstCustomerSearch::piecesOfATextAndANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<int>>("pieces");
    // Non-digits are skipped and the digits are cut into fours from the end, with a leftover under
    // four dropped. 010-1234-5678 has the digits 01012345678, giving 5678 and 1234 with 010
    // dropped; 123-45-67 gives only 4567.
    QTest::newRow("three digits") << S("5-67") << QVector<int>();
    QTest::newRow("letters only") << S("김철수") << QVector<int>();
    QTest::newRow("four digits") << S("5678") << QVector<int>{5678};
    // A piece is a number, so 0101 becomes 101.
    QTest::newRow("leading zero") << S("0101") << QVector<int>{101};
    QTest::newRow("seven digits, dashes") << S("123-45-67") << QVector<int>{4567};
    QTest::newRow("eight digits") << S("1234-5678") << QVector<int>{5678, 1234};
    QTest::newRow("a whole number") << S("010-1234-5678") << QVector<int>{5678, 1234};
    QTest::newRow("full-width digits are no digits") << S("５６７８") << QVector<int>();
}

void TstCustomerSearch::piecesOfATextAndANumber()
{
    QFETCH(QString, text);
    QFETCH(QVector<int>, pieces);
    QCOMPARE(PhoneSearchPieces(text), pieces);
}

// The database's procedure and the program cut the same pieces, Korean and odd characters included.
void TstCustomerSearch::procedureCutsAsTheProgramDoes()
{
    FbTestDb& db = *shop_;
    // Home, mobile and office numbers for the procedure, with Korean text, an x among the digits,
    // full-width digits and runs of zeros.
    const QList<QStringList> cases = {
        {S("010-1234-5678"), S("02-555-5678"), QString()},
        {S("02)0101-2x3"), S("집 1234 내선 56"), S("12341234")},
        {S("123"), QString(), S("1-2-3-4")},
        {S("00000000000000000000"), S("９９９９"), S("0-0-0-0")},
    };
    for (const QStringList& c : cases) {
        QVector<int> stored = fb::inTransaction(db.attachment(), fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
            QVector<int> out;
            // CUSTOMER_TELPIECES is the database's own cutter; the QVector comparison checks order
            // and repeats as well as values.
            fb::Query q(tr, QStringLiteral("SELECT PIECE FROM CUSTOMER_TELPIECES(:A, :B, :C)"));
            q.param(S("A")).setString(c[0]);
            q.param(S("B")).setString(c[1]);
            q.param(S("C")).setString(c[2]);
            q.execute();
            while (q.fetch())
                out << q.field(0).toInt();
            return out;
        });
        QCOMPARE(stored, CustomerPhonePieces(c[0], c[1], c[2]));
    }
    // Stored pieces are every run of four consecutive digits, not fours from the end: the digits
    // 02010123 give 0201, 2010, 0101, 1012 and 0123, kept as the numbers 201, 2010, 101, 1012 and
    // 123.
    QCOMPARE(CustomerPhonePieces(S("02)0101-2x3"), QString(), QString()), QVector<int>({201, 2010, 101, 1012, 123}));
}

// Inserts, number changes (to other numbers, empty and NULL), changes of other columns, dormancy and
// deletes in random order: the pieces stay exactly those of the numbers, and every search gives the
// rows of the literal match.
void TstCustomerSearch::randomChangesKeepTheLiteralMatch()
{
    FbTestDb db(SchemaScript());
    fb::Attachment& att = db.attachment();
    // A fixed seed, so each run makes the same changes and a failure repeats.
    QRandomGenerator r(20261217);
    const QStringList columns = {S("HOMETEL"), S("HP"), S("OFFICETEL")};
    qint32 next = 1;
    // 300 customers are inserted in one transaction, about one in ten of them dormant.
    fb::inTransaction(att, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICETEL, "
                                       "DORMANCY) VALUES (:ID, :NAME, :H, :P, :O, :D)"));
        for (; next <= 300; ++next) {
            q.param(S("ID")).setInt(next);
            q.param(S("NAME")).setString(S("고객%1").arg(next));
            q.param(S("H")).setValue(v(randomTel(r)));
            q.param(S("P")).setValue(v(randomTel(r)));
            q.param(S("O")).setValue(v(randomTel(r)));
            q.param(S("D")).setInt(r.bounded(10) == 0 ? 1 : 0);
            q.execute();
        }
    });
    for (int i = 0; i < 400; ++i) {
        // An id between 1 and the last one given out; it may already be deleted, and then the
        // statement changes nothing.
        const qint32 id = qint32(r.bounded(1, next));
        switch (r.bounded(6)) {
        case 0:
            exec(att, QStringLiteral("DELETE FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID"), {{S("ID"), id}});
            break;
        case 1:
            // A new customer under the next key, with no name and no home number.
            exec(att, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, HP, OFFICETEL) VALUES (:ID, :P, :O)"),
                 {{S("ID"), next++}, {S("P"), v(randomTel(r))}, {S("O"), v(randomTel(r))}});
            break;
        case 2:
            // Changes only columns other than the numbers, so the pieces must stay; dormancy
            // changes only which customers the search may find.
            exec(att, QStringLiteral("UPDATE TB_CUSTOMER SET MISUPAY = MISUPAY + 1, DORMANCY = :D WHERE CUSTOMERIDNO = :ID"),
                 {{S("ID"), id}, {S("D"), r.bounded(4) == 0 ? 1 : 0}});
            break;
        case 3:
            exec(att, QStringLiteral("UPDATE TB_CUSTOMER SET HOMETEL = :H, HP = :P, OFFICETEL = :O WHERE CUSTOMERIDNO = :ID"),
                 {{S("ID"), id}, {S("H"), v(randomTel(r))}, {S("P"), v(randomTel(r))}, {S("O"), v(randomTel(r))}});
            break;
        // Cases 4 and 5 change a single number column, chosen at random.
        default:
            exec(att, QStringLiteral("UPDATE TB_CUSTOMER SET %1 = :T WHERE CUSTOMERIDNO = :ID").arg(columns[r.bounded(3)]),
                 {{S("ID"), id}, {S("T"), v(randomTel(r))}});
            break;
        }
    }
    // A customer number that changes takes its pieces along.
    exec(att, QStringLiteral("UPDATE TB_CUSTOMER SET CUSTOMERIDNO = 9000 WHERE CUSTOMERIDNO = "
                             "(SELECT MIN(CUSTOMERIDNO) FROM TB_CUSTOMER WHERE HP <> '')"));

    const std::map<qint32, Customer> all = readAll(att);
    // After all the changes, the stored pieces equal those cut from the numbers now stored.
    QCOMPARE(storedPieces(att), expectedPieces(all));

    // Fixed texts that cover the empty search, a lone dash, pieces that repeat and texts that span
    // a dash.
    QStringList texts = {S(""), S("-"), S("0000"), S("1111"), S("0-0"), S("00-0"), S("2222-")};
    for (int i = 0; i < 150; ++i) {
        // Parts of stored numbers (found) and random digits (mostly not).
        auto it = all.begin();
        std::advance(it, r.bounded(int(all.size())));
        // The mobile number, or the office number when the mobile is NULL.
        const std::optional<QString> tel = it->second.hp ? it->second.hp : it->second.office;
        if (tel && !tel->isEmpty() && r.bounded(3) != 0) {
            // A random substring of at least one character: with tel 010-12, from = 2 and a length
            // of 3 give 0-1.
            const int from = r.bounded(int(tel->size()));
            texts << tel->mid(from, r.bounded(1, int(tel->size()) - from + 1));
        } else {
            QString s;
            for (int n = r.bounded(1, 11); n > 0; --n)
                s += QChar(u"0123456789-)"[r.bounded(12)]);
            texts << s;
        }
    }
    int nonEmpty = 0;
    for (const QString& text : texts) {
        const QList<qint32> expected = literal(all, TFindBy::Tel, text);
        nonEmpty += expected.isEmpty() ? 0 : 1;
        QCOMPARE(ids(FindCustomers(att, TFindBy::Tel, text)), expected);
    }
    QVERIFY(nonEmpty > 50);   // the comparison is not one of empty lists
}

// A version-3 database with customers, upgraded: the pieces of every customer are there, the fill
// reported its progress to the end, the search finds what the literal match finds, and the table,
// procedure and trigger are exactly those of a new database of that version.
void TstCustomerSearch::upgradeFillsThePiecesOfExistingCustomers()
{
    // A database made from the version-3 schema file, before the pieces table existed.
    FbTestDb old(readFile(QStringLiteral(VAREN_SOURCE_DIR "/src/db/schema_v3.sql")));
    fb::Attachment& att = old.attachment();
    old.runScript(S(kShop));
    // 25,000 more customers, a block of them per statement.
    for (qint32 from = 100; from < 25100; from += 5000) {
        fb::inTransaction(att, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
            // Each block inserts 5000 customers. I = 100 gets mobile 010-1900-0100 (100 × 7919 =
            // 791900, of which 1900 is kept) and, since 100 is not a multiple of 3, home
            // 02-100-5678; a multiple of 3 gets a NULL home number.
            fb::Query q(tr, S("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN "
                              "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HP, HOMETEL) VALUES (:I, '고객', "
                              "'010-' || LPAD(MOD(:I * 7919, 10000), 4, '0') || '-' || LPAD(MOD(:I, 10000), 4, '0'), "
                              "IIF(MOD(:I, 3) = 0, NULL, '02-' || MOD(:I, 997) || '-5678')); I = I + 1; END END")
                                .arg(from)
                                .arg(from + 5000));
            q.setNamedParams(false);
            q.execute();
        });
    }
    // 9 shop customers plus 5 blocks of 5000.
    QCOMPARE(ReadInt(att, S("SELECT COUNT(*) FROM TB_CUSTOMER")), 25009);
    QCOMPARE(ReadInt(att, S("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TB_CUSTOMER_TELPIECE'")), 0);

    // Up to this step's version; later steps have tests of their own.
    std::vector<UpgradeStep> toFour;
    // Only the steps that start below version 4, so the upgrade ends at version 4.
    for (const UpgradeStep& step : DataUpgradeSteps()) {
        if (step.from < 4)
            toFour.push_back(step);
    }
    QStringList texts;
    QList<QPair<qint64, qint64>> reported;
    // The callback gets each step's text and returns the progress callback for that step.
    const UpgradeOutcome out = UpgradeDatabase(att, toFour, [&](const QString& text) {
        texts << text;
        return [&](qint64 done, qint64 total) { reported.append({done, total}); };
    });
    QVERIFY2(out.ok(), qPrintable(out.error));
    QCOMPARE(out.version, 4);
    QCOMPARE(texts, QStringList{S("전화번호 검색을 준비하고 있습니다.")});
    // At least a start, a middle and an end; progress runs from 0 to the 25009 customers and never
    // goes back.
    QVERIFY(reported.size() >= 3);
    QCOMPARE(reported.first(), qMakePair(qint64(0), qint64(25009)));
    QCOMPARE(reported.last(), qMakePair(qint64(25009), qint64(25009)));
    for (qsizetype i = 1; i < reported.size(); ++i)
        QVERIFY(reported[i].first >= reported[i - 1].first);

    const std::map<qint32, Customer> all = readAll(att);
    QCOMPARE(storedPieces(att), expectedPieces(all));
    for (const char* text : {"5678", "0101", "-0042", "010-1234-5678", "1234-5678", "7919", "02-5"})
        QCOMPARE(ids(FindCustomers(att, TFindBy::Tel, S(text))), literal(all, TFindBy::Tel, S(text)));
    // Two customers in three have a home number ending in 5678.
    QVERIFY(FindCustomers(att, TFindBy::Tel, S("5678")).size() > 5000);

    FbTestDb fresh(readFile(QStringLiteral(VAREN_SOURCE_DIR "/src/db/schema_v4.sql")));
    // After the upgrade, the procedures and triggers match those of a database built from the
    // version-4 schema.
    QCOMPARE(sources(att), sources(fresh.attachment()));
    // After the upgrade the trigger keeps the pieces like in a new database.
    exec(att, S("UPDATE TB_CUSTOMER SET HP = '010-0000-4321', HOMETEL = NULL WHERE CUSTOMERIDNO = 200"));
    // Customer 200 now has only this number, and the trigger made its pieces, so the search finds
    // it.
    QCOMPARE(ids(FindCustomers(att, TFindBy::Tel, S("0000-4321"))), QList<qint32>{200});
}

// A fill that stopped half-way (or a step whose schema part ran before) is finished by running it
// again: missing pieces are added, none twice, wrong ones of an unfinished table dropped.
void TstCustomerSearch::fillRunsAgainOverAPartialFill()
{
    FbTestDb db(SchemaScript());
    fb::Attachment& att = db.attachment();
    db.runScript(S(kShop));
    // Worked out from the shop's numbers; the same shop is loaded into the version-3 database
    // below, so this also serves there.
    const auto expected = expectedPieces(readAll(att));
    // Removes all pieces of customers 4 and up and the pieces below 5000 of the rest, leaving a
    // partial fill.
    exec(att, S("DELETE FROM TB_CUSTOMER_TELPIECE WHERE CUSTOMERIDNO > 3 OR PIECE < 5000"));
    QVERIFY(storedPieces(att) != expected);
    // The step's schema part is run again over a database that already has it.
    fb::inTransaction(att, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) { AddPhonePieces(tr); });
    FillPhonePieces(att, {});
    QCOMPARE(storedPieces(att), expected);
    // A second fill over a complete one changes nothing: no piece is added twice.
    FillPhonePieces(att, {});
    QCOMPARE(storedPieces(att), expected);

    // An upgrade that stopped before the table got its key: the rows it left (some twice, some wrong)
    // go, the fill starts again, and the key comes at the end.
    FbTestDb old(readFile(QStringLiteral(VAREN_SOURCE_DIR "/src/db/schema_v3.sql")));
    old.runScript(S(kShop));
    // The schema part is run twice before any fill.
    fb::inTransaction(old.attachment(), fb::WorkOptions::concurrency(), [](fb::Transaction& tr) { AddPhonePieces(tr); });
    fb::inTransaction(old.attachment(), fb::WorkOptions::concurrency(), [](fb::Transaction& tr) { AddPhonePieces(tr); });
    // Piece 5678 twice for customer 1, plus piece 1 for customer 6, who has no number; accepted
    // because the table has no key yet.
    old.runScript(S("INSERT INTO TB_CUSTOMER_TELPIECE (PIECE, CUSTOMERIDNO) VALUES (5678, 1);\n"
                    "INSERT INTO TB_CUSTOMER_TELPIECE (PIECE, CUSTOMERIDNO) VALUES (5678, 1);\n"
                    "INSERT INTO TB_CUSTOMER_TELPIECE (PIECE, CUSTOMERIDNO) VALUES (1, 6);\n"));
    QCOMPARE(ReadInt(old.attachment(), S("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                         "WHERE RDB$CONSTRAINT_NAME = 'PK_TB_CUSTOMER_TELPIECE'")), 0);
    // The fill removes the leftovers, fills again and adds the key.
    FillPhonePieces(old.attachment(), {});
    QCOMPARE(storedPieces(old.attachment()), expected);
    QCOMPARE(ReadInt(old.attachment(), S("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                         "WHERE RDB$CONSTRAINT_NAME = 'PK_TB_CUSTOMER_TELPIECE'")), 1);
}

// No widgets are used here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TstCustomerSearch)
#include "tst_customersearch.moc"
