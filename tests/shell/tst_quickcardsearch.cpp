// The main window's quick search box with the real card lookup and the real customer search window,
// on a single-PC shop: a keyboard-type reader's card number cut out of the typed text and looked up
// (found, dormant, unknown), another reader model leaving the text, and four characters opening the
// search window already listing the customers whose numbers contain them.
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/Session.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "customers/CardLookup.h"
#include "customers/FrmFindCustomer.h"
#include "db/Dm.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "shell/FrmMain.h"
#include "shell/MyMenu.h"
#include "support/ShopDm.h"
#include "support/TestEnv.h"
#include "support/FbTestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Customer 10 holds card 765432 and 11 (dormant) card 555555; 2, 3 and 10 have 5678 inside a number,
// 12 (dormant) too.
const char* const kCustomers[] = {
    "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME, HP) VALUES (10, '765432', '김민수', '010-1234-5678')",
    "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME, DORMANCY) VALUES (11, '555555', '박지영', 1)",
    "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL) VALUES (2, '이수진', '031-5678-1234')",
    "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, OFFICETEL) VALUES (3, '최동욱', '02-5678-9999')",
    "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HP, DORMANCY) VALUES (12, '한가람', '010-5678-0000', 1)",
};

// Appended after the [APP] section of varenstd.conf; with this reader the card number is the six
// characters from the second one on, so typing "97654321" looks up "765432" and "95555559" looks
// up "555555".
const QByteArray kKeyboardReader = "[READER]\r\nMODEL=KBTYPE\r\nLEFT=2\r\nLENGTH=6\r\n";

} // namespace

// Each test makes its own main window through makeMain, while the database, the TestEnv and the
// inserted customers are shared by all of them from initTestCase to cleanupTestCase.
class TestQuickCardSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The process id makes the instance name differ between test processes running at the same
        // time.
        TFrmMain::InstanceName() = QStringLiteral("varen-test-quicksearch-%1").arg(QCoreApplication::applicationPid());
        FbTestDb::prepareEngine();
        env_ = std::make_unique<TestEnv>();
        dm_ = std::make_unique<TDm>();
        QVERIFY(ConnectSingleShop(*env_, *dm_));
        // The customers go in once, in one transaction, and every test reads them: the listing of
        // 2, 3 and 10 in the four-character test depends on these rows, with the dormant 12 left
        // out.
        fb::inTransaction(dm_->Database, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
            for (const char* sql : kCustomers)
                fb::executeImmediate(tr, QString::fromUtf8(sql));
        });
    }
    // Runs before each test function and each data row, so neither shown boxes nor recorded
    // windows carry over from the previous one.
    void init()
    {
        env_->dialogs().clear();
        opened_.clear();
    }
    // The data module is torn down before its pointer is reset, and the database module goes
    // before the environment it was connected in.
    void cleanupTestCase()
    {
        dm_->DataModuleDestroy();
        dm_.reset();
        env_.reset();
    }

    void keyboardReader_data()
    {
        QTest::addColumn<QByteArray>("reader");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("registerIt");   // the answer to the registration question
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("boxes");  // titles of the boxes shown, in order
        QTest::addColumn<QString>("left");       // text left in the box
        // Each row runs on a fresh window; the registered case expects the card cut from
        // "91234567" as the new customer's number, and in the last row, with another reader model,
        // no window or box follows.
        QTest::newRow("found") << kKeyboardReader << "97654321" << false << QStringList{"ViewCustomer 10 765432 0"}
                               << QStringList{} << "";
        QTest::newRow("dormant announced, opened all the same")
            << kKeyboardReader << "95555559" << false << QStringList{"ViewCustomer 11 555555 0"}
            << QStringList{"카드번호 고객 찾기 알림"} << "";
        QTest::newRow("unknown, registered") << kKeyboardReader << "91234567" << true
                                             << QStringList{"NewCustomer 0 홍길동 123456"}
                                             << QStringList{"신규 고객 등록", "신규 등록"} << "";
        QTest::newRow("unknown, not registered") << kKeyboardReader << "91234567" << false << QStringList{}
                                                 << QStringList{"신규 고객 등록"} << "";
        QTest::newRow("another reader leaves the text")
            << QByteArray("[READER]\r\nMODEL=TP3800\r\nLEFT=2\r\nLENGTH=6\r\n") << "97654321" << false << QStringList{}
            << QStringList{} << "97654321";
    }
    void keyboardReader()
    {
        QFETCH(QByteArray, reader);
        QFETCH(QString, typed);
        QFETCH(bool, registerIt);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, boxes);
        QFETCH(QString, left);
        // Written before makeMain, so the window is built with this reader setting.
        env_->writeFile(QStringLiteral("varenstd.conf"), "[APP]\r\nTYPE=1\r\n" + reader);
        auto frm = makeMain();
        // Cleared after creation, so only boxes raised by the Return key count in the titles
        // below.
        env_->dialogs().clear();
        // Answers are queued before the key press: Yes to the registration question and then the
        // name for the text box, or a No that ends the unknown-card case with nothing opened.
        if (registerIt) {
            env_->dialogs().answer(MsgResult::Yes);
            env_->dialogs().answerText(QStringLiteral("홍길동"));
        } else {
            env_->dialogs().answer(MsgResult::No);
        }
        frm->edtCardFind->setText(typed);
        QTest::keyClick(frm->edtCardFind, Qt::Key_Return);
        QCOMPARE(opened_, opened);
        QStringList titles;
        for (const auto& shown : env_->dialogs().shown())
            titles << shown.title;
        QCOMPARE(titles, boxes);
        // A handled keyboard-reader number leaves the box empty; with the other model the typed
        // text stays.
        QCOMPARE(frm->edtCardFind->text(), left);
    }

    void fourCharactersOpenTheSearchListing()
    {
        env_->writeFile(QStringLiteral("varenstd.conf"), "[APP]\r\nTYPE=1\r\n" + kKeyboardReader);
        // The search window kept another condition last time.
        env_->writeFile(QStringLiteral("varenstd.ini"), "[FINDCUST]\r\nINDX=3\r\n");
        auto frm = makeMain();
        QString condition;
        QList<qint64> listed;
        // The zero-delay timer fires inside the search window's modal loop, which the Return key
        // below enters; without a modal TFrmFindCustomer it records nothing and the comparisons
        // fail.
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TFrmFindCustomer*>(QApplication::activeModalWidget());
            if (!w)
                return;
            condition = w->chCondition->currentText();
            for (int r = 0; r < w->found()->rowCount(); ++r)
                listed << w->found()->value(r, QStringLiteral("CUSTOMERIDNO")).toLongLong();
            // Source row 1 is the second listed customer, 3, whose card number is empty, hence the
            // double space in the expected "ViewCustomer 3  0".
            w->DBGrid->setCurrentSourceRow(1);
            QTest::keyClick(w->DBGrid, Qt::Key_Return);
        });
        frm->edtCardFind->setText(QStringLiteral("5678"));
        QTest::keyClick(frm->edtCardFind, Qt::Key_Return);
        // The condition shown is not the one stored under INDX=3 in varenstd.ini.
        QCOMPARE(condition, QStringLiteral("전화"));
        QCOMPARE(listed, (QList<qint64>{2, 3, 10}));
        QCOMPARE(opened_, QStringList{"ViewCustomer 3  0"});
        QCOMPARE(frm->edtCardFind->text(), QString());
        QVERIFY(env_->dialogs().shown().empty());
    }

    void closingTheSearchGivesTheBoxBack()
    {
        // Without a reader section the four characters still open the search listing.
        env_->writeFile(QStringLiteral("varenstd.conf"), "[APP]\r\nTYPE=1\r\n");
        auto frm = makeMain();
        bool searched = false;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TFrmFindCustomer*>(QApplication::activeModalWidget());
            if (!w)
                return;
            // Three matches, the count the listing test gets for "5678".
            searched = w->found()->rowCount() == 3;
            // Something typed meanwhile goes with the notice.
            frm->edtCardFind->setText(QStringLiteral("12"));
            QTest::keyClick(w->edtFind, Qt::Key_Escape);
        });
        frm->edtCardFind->setText(QStringLiteral("5678"));
        QTest::keyClick(frm->edtCardFind, Qt::Key_Return);
        QVERIFY(searched);
        QVERIFY(opened_.isEmpty());
        // QTRY_COMPARE keeps polling, since the box may be emptied only after the search window's
        // loop has returned, and focus must then be back in the box.
        QTRY_COMPARE(frm->edtCardFind->text(), QString());
        QCOMPARE(frm->focusWidget(), frm->edtCardFind);
    }

private:
    // The main window after a master's login, the card lookup on the shop's connection as the
    // program sets it, and the customer windows recorded instead of opened.
    std::unique_ptr<TFrmMain> makeMain()
    {
        auto frm = std::make_unique<TFrmMain>();
        TMyMenu& hub = frm->hub();
        // The login window is replaced by a direct login as master at level 1.
        hub.registerWindow<WindowId::Login>([](TMyMenu&, const TNoArgs&) {
            TSession::instance().LogIn(QStringLiteral("master"), 1);
            return TMyMenu::Created{};
        });
        hub.registerWindow<WindowId::ViewCustomer>([this](TMyMenu&, const TViewCustomerArgs& a) {
            // Recorded as key, card number and isPet as 0 or 1, the strings the tests compare.
            opened_ << QStringLiteral("ViewCustomer %1 %2 %3").arg(a.key).arg(a.cardNo).arg(int(a.isPet));
            return TMyMenu::Created{};
        });
        hub.registerWindow<WindowId::NewCustomer>([this](TMyMenu&, const TNewCustomerArgs& a) {
            // The two-argument arg fills %2 with the name and %3 with the card number.
            opened_ << QStringLiteral("NewCustomer %1 %2 %3").arg(a.key).arg(a.name, a.cardNo);
            return TMyMenu::Created{};
        });
        TDm* dm = dm_.get();
        // The raw module pointer stays valid because dm_ lives until cleanupTestCase, longer than
        // any window made here.
        frm->FindCustomerByCard = [dm](const QString& cardNo) { return qint64(FindCustomerbyCard(dm->Database, cardNo)); };
        frm->FormCreate();
        return frm;
    }

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<TDm> dm_;
    // Filled by the handlers above in call order and cleared by init.
    QStringList opened_;
};

QTEST_MAIN(TestQuickCardSearch)
#include "tst_quickcardsearch.moc"
