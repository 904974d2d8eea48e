// The card lookup on a real database: exact card numbers only, dormant holders found and announced,
// blank numbers belonging to nobody, the lowest customer number of a card held twice, and a database
// error shown under the lookup's own title and counted as nobody.
#include "app/Dialogs.h"
#include "customers/CardLookup.h"
#include "customers/CustomerStore.h"
#include "db/Schema.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <memory>
#include <optional>

namespace {

// Customer 10 holds card 765432, 11 (dormant) 5555, 12 an empty number, 13 none at all.
const char* kShop = R"(
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME) VALUES (10, '765432', '김민수');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME, DORMANCY) VALUES (11, '5555', '박지영', 1);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME) VALUES (12, '', '이수진');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME) VALUES (13, NULL, '최동욱');
)";

// Holds a TestEnv for recording boxes and a database seeded with kShop. It is built once and
// shared, and no test writes to it.
struct Shop {
    TestEnv env;
    FbTestDb db{SchemaScript()};
    Shop() { db.runScript(QString::fromUtf8(kShop)); }
};

} // namespace

// QTest data columns need a registered metatype, so the optional holder can be used as a column
// type.
Q_DECLARE_METATYPE(std::optional<TCardHolder>)

class TestFindCustomerCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FbTestDb::prepareEngine();
        shop_ = std::make_unique<Shop>();
    }
    void init() { shop_->env.dialogs().clear(); }
    void cleanupTestCase() { shop_.reset(); }

    // Only an exact card number finds a holder. Numbers one digit shorter or longer find nobody,
    // and "7654%" finds nobody, so there is no prefix or pattern match. TCardHolder pairs the
    // customer number with whether that customer is dormant.
    void holderOfACard_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<std::optional<TCardHolder>>("holder");
        using H = std::optional<TCardHolder>;
        QTest::newRow("exact") << "765432" << H(TCardHolder{10, false});
        QTest::newRow("dormant") << "5555" << H(TCardHolder{11, true});
        QTest::newRow("unknown") << "999999" << H();
        QTest::newRow("shorter") << "76543" << H();
        QTest::newRow("longer") << "7654321" << H();
        QTest::newRow("pattern") << "7654%" << H();
        // Customers 12 and 13 have no card: an empty or blank number is nobody's.
        QTest::newRow("empty") << "" << H();
        // Three blanks do not match customer 12's empty card number either.
        QTest::newRow("blank") << "   " << H();
    }
    void holderOfACard()
    {
        QFETCH(QString, card);
        QFETCH(std::optional<TCardHolder>, holder);
        QCOMPARE(TCustomerStore(shop_->db.attachment()).FindCustomerbyCard(card), holder);
    }

    // Dropping the unique index lets three customers share card 4711, inserted as 30, 20 and 25.
    // The holder must be 20, the lowest number, even though it is dormant and was not inserted
    // first. Three repeats show that the answer does not change between lookups.
    void aCardHeldTwiceGoesToTheLowestNumber()
    {
        // A database from before card numbers were unique.
        FbTestDb db(SchemaScript());
        db.runScript(QStringLiteral("DROP INDEX UX_TB_CUSTOMER_CARDNO;\n"
                                      "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME) VALUES (30, '4711', '갑');\n"
                                      "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME, DORMANCY) VALUES (20, '4711', '을', 1);\n"
                                      "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME) VALUES (25, '4711', '병');\n"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(TCustomerStore(db.attachment()).FindCustomerbyCard(QStringLiteral("4711")),
                     std::optional<TCardHolder>(TCardHolder{20, true}));
    }

    // The free function returns the customer number, with 0 meaning nobody. It shows a box only
    // for a dormant holder, and that holder's number is still returned.
    void lookupWithItsBoxes_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("customer");
        QTest::addColumn<QString>("title");   // the box shown; empty: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("found") << "765432" << 10 << "" << "" << 0;
        QTest::newRow("dormant announced and returned")
            << "5555" << 11 << "카드번호 고객 찾기 알림" << "휴면 고객 카드번호입니다. " << int(MsgIcon::Warning);
        QTest::newRow("not found") << "123456" << 0 << "" << "" << 0;
        QTest::newRow("blank") << " " << 0 << "" << "" << 0;
    }
    void lookupWithItsBoxes()
    {
        QFETCH(QString, card);
        QFETCH(int, customer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QCOMPARE(FindCustomerbyCard(shop_->db.attachment(), card), customer);
        const auto& shown = shop_->env.dialogs().shown();
        QCOMPARE(int(shown.size()), title.isEmpty() ? 0 : 1);
        if (title.isEmpty())
            return;
        QCOMPARE(shown.front().title, title);
        QCOMPARE(shown.front().text, text);
        QCOMPARE(int(shown.front().icon), icon);
    }

    // The detached second attachment makes the lookup fail. The function then shows one error box
    // under the lookup's own title with some text, and returns 0 as it would for an unknown card.
    void aDatabaseErrorIsShownAndCountsAsNobody()
    {
        std::unique_ptr<fb::Attachment> other = shop_->db.attachAgain();
        other->detach();
        QCOMPARE(FindCustomerbyCard(*other, QStringLiteral("765432")), 0);
        const auto& shown = shop_->env.dialogs().shown();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown.front().title, QStringLiteral("카드번호 고객 찾기 에러"));
        QCOMPARE(shown.front().icon, MsgIcon::Error);
        QVERIFY(!shown.front().text.isEmpty());
    }

private:
    std::unique_ptr<Shop> shop_;
};

QTEST_GUILESS_MAIN(TestFindCustomerCard)
#include "tst_findcustomercard.moc"
