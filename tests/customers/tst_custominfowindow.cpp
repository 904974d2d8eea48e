// The customer record window offscreen on a real database: registering, the refusals that store
// nothing, the card number, the grade's rights, the close question, deleting, the hub's new-customer
// flow and the owned mode.
#include "app/AppPaths.h"
#include "app/Dialogs.h"
#include "controls/DateEdit.h"
#include "customers/PhoneEdit.h"
#include "customers/FrmCustomInfo.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "sales/NumEdit.h"
#include "shell/MdiTabBar.h"
#include "shell/MyMenu.h"
#include "shell/WorkWindows.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/ScopedLogin.h"
#include "support/ShopDm.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Groups 1 "일반" and 2 "VIP"; customer 5 "김민수" (card 00001234, 1,000 points) with a sale, a line and
// a photo; customer 6 "박지영" (dormant, card 00005555).
const char* kShop = R"(
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPDANGA) VALUES (1, '일반', 1);
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPDANGA) VALUES (2, 'VIP', 2);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, BONUSPOINT, ORDCNT, REGDATE, LASTORDER)
  VALUES (5, 2, '00001234', '김민수', 1000, 3, '2020-01-02 10:00:00', '2026-03-01 12:00:00');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, DORMANCY) VALUES (6, 1, '00005555', '박지영', 1);
INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO) VALUES (1, 'S1', 5);
INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO) VALUES (1, 'S1', 5);
INSERT INTO TB_IMAGES (IMAGEID, IMGCUSTID) VALUES (1, 5);
ALTER SEQUENCE GEN_TB_CUSTOMER_IDNO RESTART WITH 100;
)";

// Each test builds its own Fixture, so every test starts from the same rows in a fresh database.
// Members are built in declaration order: env first, then db from SchemaScript(). They are
// destroyed the other way round, so the database goes before the environment.
struct Fixture {
    TestEnv env;
    FbTestDb db{SchemaScript()};
    Fixture()
    {
        // Loads the two groups, customers 5 and 6, and the sale, line and photo rows of customer 5
        // into every new database. A new customer therefore makes the count go from 2 to 3.
        // registerANewCustomer expects id 101 after the sequence restart.
        db.runScript(QString::fromUtf8(kShop));
        // The reader LENGTH of 8 matches the padding checked in duplicateCardIsRefused, where
        // "1234" becomes "00001234".
        env.writeFile(QStringLiteral("varenstd.conf"), "[READER]\r\nLENGTH=8\r\n");
    }
    ScriptedDialogs& dialogs() { return env.dialogs(); }
    // Reads one column of one customer row straight from the database, bypassing the window. The
    // column name is spliced in with arg(), so only the literal column names used by these tests
    // go there. A NULL column comes back as a null QVariant, which badInputStoresNothing checks
    // for BIRTHDAY.
    QVariant stored(qint32 id, const QString& column)
    {
        return ReadValue(db.attachment(), QStringLiteral("SELECT %1 FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID").arg(column),
                         {{QStringLiteral("ID"), id}});
    }
    // Counts every customer row, including dormant ones. The fixture starts at 2.
    qint64 customers() { return ReadInt(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER")); }
    // A customer that cannot be opened aborts the whole run through qFatal instead of failing one
    // test. The window is shown so the visibility, focus and close checks behave as on screen.
    std::unique_ptr<TFrmCustomInfo> open(qint32 id)
    {
        auto w = std::make_unique<TFrmCustomInfo>(db.attachment());
        if (!w->OpenCustomer(id))
            qFatal("no customer %d", id);
        w->show();
        return w;
    }
    // The card defaults to empty, so openNew(name) starts a registration without a card number.
    std::unique_ptr<TFrmCustomInfo> openNew(const QString& name, const QString& card = {})
    {
        auto w = std::make_unique<TFrmCustomInfo>(db.attachment());
        w->OpenNew(-1, name, card);
        w->show();
        return w;
    }
};

// The photo stored for customer `id`, decoded; a null image when there is none.
QImage storedPhoto(Fixture& f, qint32 id, QByteArray* format = nullptr)
{
    // When the customer has no photo row, or a row without bytes, the buffer is empty and
    // reader.read() returns a null image. Callers rely on that for "nothing stored". The format is
    // taken from the bytes themselves, which lets loadPhoto check that a PNG was stored as JPEG.
    const QByteArray bytes = ReadValue(f.db.attachment(), QStringLiteral("SELECT IMAGE FROM TB_IMAGES WHERE IMGCUSTID = :ID"),
                                       {{QStringLiteral("ID"), id}}).toByteArray();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

// An empty QPixmap means the ImageView label shows no picture.
QPixmap shownPicture(TFrmCustomInfo& w) { return child<QLabel>(w, "ImageView")->pixmap(); }
bool showsPicture(TFrmCustomInfo& w) { return !shownPicture(w).isNull(); }

// Typing; Hangul (which QTest cannot type) arrives as the input method would leave it.
void type(QLineEdit* e, const QString& text)
{
    // Focus and select-all make typed keys replace the old content instead of appending to it.
    e->setFocus();
    e->selectAll();
    // Any character at or above 0x80 sends the whole text down the input-method path. For example,
    // "12가3456" is set in one piece, while "01012345678" is typed key by key.
    bool latin = true;
    for (QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin) {
        // Delete on the selection clears the field through a real key event, so the window's edit
        // handlers run as for a user.
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
        return;
    }
    // setText alone does not emit textEdited, so the signal is sent by hand to make the window
    // treat the change as a user edit.
    e->setText(text);
    emit e->textEdited(text);
}

// The sample shop on a connected single-PC installation.
bool connectShop(TestEnv& env, TDm& dm)
{
    // Returns false without touching the data when the single-PC connection cannot be made.
    if (!ConnectSingleShop(env, dm))
        return false;
    // All statements run in one transaction. Splitting on ';' works because no literal in kShop
    // contains a semicolon. The text after the last ';' is only whitespace, which SkipEmptyParts
    // keeps, so the trimmed check skips it.
    fb::inTransaction(dm.Database, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
        for (const QString& sql : QString::fromUtf8(kShop).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!sql.trimmed().isEmpty())
                fb::executeImmediate(tr, sql.trimmed());
    });
    return true;
}

// Builds a main window whose central widget is an MDI area with a tab bar, plus the menu hub with
// the work windows registered. hub is declared last, so it is destroyed before main and the area
// it was given.
struct Hub {
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    TMdiTabBar* tabs = new TMdiTabBar(area);
    std::unique_ptr<TMyMenu> hub;
    Hub()
    {
        main.setCentralWidget(area);
        hub = std::make_unique<TMyMenu>(&main, area, tabs);
        RegisterWorkWindows(*hub);
        main.show();
    }
    // Returns the widget of the newest sub-window as a record window. It returns null when there
    // is none, or when the newest one is another kind of window.
    TFrmCustomInfo* record() const
    {
        const QList<QMdiSubWindow*> subs = area->subWindowList();
        return subs.isEmpty() ? nullptr : qobject_cast<TFrmCustomInfo*>(subs.last()->widget());
    }
};

// Stands in for the sales window that owns a record and counts how often it is asked to read its
// customer again. The one object is passed to SetOwner both as QObject and as owner.
struct OwnerDouble : QObject, TCustomerRecordOwner {
    int rereads = 0;
    void ReReadCustomer() override { ++rereads; }
};

} // namespace

// Data-driven slots pair a _data method with columns and rows, and the slot reads them with
// QFETCH.
class TestCustomInfoWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all slots, so every Fixture and connectShop finds the database engine
    // ready.
    void initTestCase() { FbTestDb::prepareEngine(); }

    // Grade 2 registers a customer with name and card given at opening, then edits the saved
    // record again.
    void registerANewCustomer()
    {
        Fixture f;
        ScopedLogin login(QStringLiteral("직원"), 2);
        auto w = f.openNew(QStringLiteral("홍길동"), QStringLiteral("77"));
        // A new registration shows the card in brackets in its title, and Delete, Sales and the
        // photo button stay unavailable until the first save.
        QCOMPARE(w->windowTitle(), QStringLiteral("신규 등록 [77]"));
        QVERIFY(w->btnok->isEnabled());
        QVERIFY(w->btnDelete->isHidden());
        QVERIFY(w->btnSales->isHidden());
        QVERIFY(!w->btnReadJpeg->isEnabled());
        QCOMPARE(w->GrComboBox->currentText(), QStringLiteral("일반"));
        // Ten digits typed plainly are stored as "010-1234-5678". The check at the end covers the
        // formatting.
        type(w->edtHp, QStringLiteral("01012345678"));
        type(w->DBBirthDay, QStringLiteral("19801225"));
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is raised by hand. Index 1 is stored as "음".
        w->DBBirthdaySL->setCurrentIndex(1);
        emit w->DBBirthdaySL->activated(1);
        type(w->DBEdit14, QStringLiteral("46"));
        type(w->DBEdit7, QStringLiteral("한빛상사"));
        w->dmtoOffice->click();
        w->btnok->click();
        // No message at all, so the save passed every check at the first try.
        QCOMPARE(f.dialogs().texts(), QStringList());
        QCOMPARE(f.customers(), 3);
        // The first id after the sequence restart is 101. The title then switches to the name and
        // the Tag property carries the id.
        QCOMPARE(w->CustomerId(), 101);
        QCOMPARE(f.stored(101, QStringLiteral("CUSTNAME")).toString(), QStringLiteral("홍길동"));
        QCOMPARE(f.stored(101, QStringLiteral("CARDNO")).toString(), QStringLiteral("77"));
        QCOMPARE(f.stored(101, QStringLiteral("HP")).toString(), QStringLiteral("010-1234-5678"));
        QCOMPARE(f.stored(101, QStringLiteral("BSL")).toString(), QStringLiteral("음"));
        QCOMPARE(f.stored(101, QStringLiteral("NAI")).toInt(), 46);
        QCOMPARE(f.stored(101, QStringLiteral("GROUPIDNO")).toInt(), 1);
        QCOMPARE(f.stored(101, QStringLiteral("DMTO")).toInt(), 1);
        QCOMPARE(f.stored(101, QStringLiteral("OFFICENAME")).toString(), QStringLiteral("한빛상사"));
        QVERIFY(f.stored(101, QStringLiteral("YBIRTHDAY")).isValid());
        QCOMPARE(w->windowTitle(), QStringLiteral("홍길동"));
        QCOMPARE(w->property("Tag").toLongLong(), 101);
        // After the save the save button waits for the next edit. Delete becomes visible but stays
        // disabled for grade 2.
        QVERIFY(!w->btnok->isEnabled());
        QVERIFY(w->btnSales->isVisible() && w->btnSales->isEnabled());
        QVERIFY(w->btnDelete->isVisible() && !w->btnDelete->isEnabled());
        // Going on editing updates the same customer.
        type(w->DBEdit2, QStringLiteral("12가3456"));
        QVERIFY(w->btnok->isEnabled());
        w->btnok->click();
        QCOMPARE(f.customers(), 3);
        QCOMPARE(f.stored(101, QStringLiteral("CARNUMBER")).toString(), QStringLiteral("12가3456"));
    }

    // Bad input gets its message, stores nothing and keeps the changes to be corrected.
    void badInputStoresNothing_data()
    {
        // Each row gives the name and birthday to enter and the one message expected.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty name") << QString() << QString() << QStringLiteral("성명은 반드시 입력해야합니다.");
        QTest::newRow("blank name") << QStringLiteral("   ") << QString() << QStringLiteral("성명은 반드시 입력해야합니다.");
        // February 30 does not exist and "2026" lacks month and day. Both get the same date
        // message.
        QTest::newRow("no such day") << QStringLiteral("이름") << QStringLiteral("20260230")
                                     << QStringLiteral("날짜가 올바르지 않습니다.\r\n확인 후 다시 입력하세요.");
        QTest::newRow("incomplete date") << QStringLiteral("이름") << QStringLiteral("2026")
                                         << QStringLiteral("날짜가 올바르지 않습니다.\r\n확인 후 다시 입력하세요.");
    }
    // Opens customer 5, enters the row's bad input and saves. The stored name stays "김민수",
    // BIRTHDAY stays NULL and saving stays enabled.
    void badInputStoresNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, birthday);
        QFETCH(QString, text);
        Fixture f;
        auto w = f.open(5);
        // An empty name is reached by typing "x" and erasing it with Backspace, so the field
        // changes through key events.
        type(w->edtCustName, name.isEmpty() ? QStringLiteral("x") : name);
        if (name.isEmpty())
            QTest::keyClick(w->edtCustName, Qt::Key_Backspace);
        if (!birthday.isEmpty())
            type(w->DBBirthDay, birthday);
        w->btnok->click();
        QCOMPARE(f.dialogs().texts(), QStringList{text});
        QCOMPARE(f.stored(5, QStringLiteral("CUSTNAME")).toString(), QStringLiteral("김민수"));
        QVERIFY(f.stored(5, QStringLiteral("BIRTHDAY")).isNull());
        QVERIFY(w->btnok->isEnabled());
    }

    // Another customer's card (dormant too) is refused with the focus on the card number; the card
    // the registration was started with is not checked.
    void duplicateCardIsRefused_data()
    {
        QTest::addColumn<QString>("card");
        QTest::newRow("active holder") << QStringLiteral("1234");
        QTest::newRow("dormant holder") << QStringLiteral("5555");
    }
    // Starts a new registration without a card and enters another customer's short card number.
    void duplicateCardIsRefused()
    {
        QFETCH(QString, card);
        Fixture f;
        auto w = f.openNew(QStringLiteral("새고객"));
        // The window is made active so focus changes, and the focus-out that pads the card, take
        // effect offscreen.
        QApplication::setActiveWindow(w.get());
        type(w->edtCardNo, card);
        // Moving the focus away pads "1234" to "00001234" and "5555" to "00005555". Those are the
        // cards of customer 5 and of dormant customer 6.
        w->DBEdit2->setFocus();   // leaving pads to 8 digits
        QCOMPARE(w->edtCardNo->text(), QStringLiteral("0000") + card);
        w->btnok->click();
        // The text is compared exactly, with its double space and trailing ". ".
        QCOMPARE(f.dialogs().texts(), QStringList{QStringLiteral("입력한 카드 번호가  중복되었습니다.\r\n\r\n확인 후 변경하세요.. ")});
        QCOMPARE(f.dialogs().last()->title, QStringLiteral("카드번호 입력 오류"));
        // The focus returns to the card number. Nothing is stored, and the window stays a new,
        // savable registration.
        QCOMPARE(w->focusWidget(), w->edtCardNo);
        QCOMPARE(f.customers(), 2);
        QVERIFY(w->btnok->isEnabled());
        QVERIFY(w->isNewCust());
    }

    void newCardNumber_data()
    {
        // before says whether customer 5 keeps the card 00001234. sequence is the number the
        // button gets. answer is the reply to the replace question, and after is the expected
        // card.
        QTest::addColumn<QString>("before");
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        // An empty card gets "9" followed by the number padded to seven digits: 5 gives "90000005"
        // and 12 gives "90000012".
        QTest::newRow("empty card") << QString() << qint64(5) << QString() << QStringLiteral("90000005") << true;
        QTest::newRow("replace: yes") << QStringLiteral("00001234") << qint64(12) << QStringLiteral("yes")
                                      << QStringLiteral("90000012") << true;
        QTest::newRow("replace: no") << QStringLiteral("00001234") << qint64(12) << QStringLiteral("no")
                                     << QStringLiteral("00001234") << false;
        // A sequence result of 0 changes nothing and leaves saving disabled.
        QTest::newRow("sequence failed") << QString() << qint64(0) << QString() << QString() << false;
        // A number longer than seven digits is not cut: 123456789 gives "9123456789".
        QTest::newRow("longer stays") << QString() << qint64(123456789) << QString() << QStringLiteral("9123456789")
                                      << true;
    }
    // Saving is disabled first, so afterwards it being enabled shows whether the click changed the
    // card. A changed card is then saved and read back.
    void newCardNumber()
    {
        QFETCH(QString, before);
        QFETCH(qint64, sequence);
        QFETCH(QString, answer);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        Fixture f;
        auto w = f.open(5);
        if (before.isEmpty())
            type(w->edtCardNo, QString());
        w->btnok->setEnabled(false);
        // An answer is queued only where a card exists, because only then is the replace question
        // asked. "no" keeps 00001234.
        if (!answer.isEmpty())
            f.dialogs().answer(answer == QStringLiteral("yes") ? MsgResult::Yes : MsgResult::No);
        // NewCardNo is replaced by a function returning the row's number, so no real sequence is
        // used.
        w->NewCardNo = [sequence] { return sequence; };
        w->btnNewCardNo->click();
        QCOMPARE(w->edtCardNo->text(), after);
        QCOMPARE(w->btnok->isEnabled(), changed);
        if (changed) {
            w->btnok->click();
            QCOMPARE(f.stored(5, QStringLiteral("CARDNO")).toString(), after);
        }
    }

    // Grade 1 corrects points and counters (written as differences, so a sale posted meanwhile keeps
    // its share) and deletes; grade 2 sees them read-only and the delete button disabled.
    void gradeRules_data()
    {
        // Level 1 is the master grade and level 2 the staff grade.
        QTest::addColumn<int>("level");
        QTest::newRow("master") << 1;
        QTest::newRow("staff") << 2;
    }
    // Both grades type 1200 points over the stored 1000 and change the car number. Another
    // attachment then adds 300 points, one order and 30000 before the save.
    void gradeRules()
    {
        QFETCH(int, level);
        Fixture f;
        ScopedLogin login(QStringLiteral("사용자"), level);
        auto w = f.open(5);
        // ApplyGrade is called on the open window in addition to the login.
        w->ApplyGrade(level);
        const bool master = level == 1;
        // Points and the four counters are editable only for grade 1. Totals DBEdit17 and DBEdit18
        // are read-only for every grade.
        for (QLineEdit* e : {static_cast<QLineEdit*>(w->DBEdit19), static_cast<QLineEdit*>(w->DBEdit20),
                             static_cast<QLineEdit*>(w->DBEdit21), w->DBEdit22, w->DBEdit23})
            QCOMPARE(e->isEnabled(), master);
        QVERIFY(w->btnDelete->isVisible());
        QCOMPARE(w->btnDelete->isEnabled(), master);
        QVERIFY(w->DBEdit17->isReadOnly() && w->DBEdit18->isReadOnly());

        // For staff the points field is disabled and ignores the keys, so no change is written.
        type(w->DBEdit19, QStringLiteral("1200"));
        type(w->DBEdit2, QStringLiteral("99나9999"));
        // A sale on another PC meanwhile.
        auto other = f.db.attachAgain();
        // Commits on its own before the window saves, as a sale from another PC would.
        fb::inTransaction(*other, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
            fb::executeImmediate(tr, QStringLiteral("UPDATE TB_CUSTOMER SET BONUSPOINT = BONUSPOINT + 300, ORDCNT = ORDCNT + 1, "
                                                    "TOTAMOUNT = TOTAMOUNT + 30000 WHERE CUSTOMERIDNO = 5"));
        });
        w->btnok->click();
        QCOMPARE(f.dialogs().texts(), QStringList());
        QCOMPARE(f.stored(5, QStringLiteral("CARNUMBER")).toString(), QStringLiteral("99나9999"));
        // The master's edit is written as the difference +200 on top of the other PC's +300: 1000
        // + 300 + 200 = 1500. Staff wrote no point change, so 1000 + 300 = 1300.
        QCOMPARE(f.stored(5, QStringLiteral("BONUSPOINT")).value<Money>().toString(), master ? QStringLiteral("1500") : QStringLiteral("1300"));
        // ORDCNT was not edited by either grade, so it holds 3 + 1 = 4.
        QCOMPARE(f.stored(5, QStringLiteral("ORDCNT")).toInt(), 4);
        // After the save the window shows the values read back, including the other PC's total as
        // "30,000".
        QCOMPARE(w->DBEdit19->MoneyValue(), master ? Money::fromWon(1500) : Money::fromWon(1300));
        QCOMPARE(f.stored(5, QStringLiteral("TOTAMOUNT")).value<Money>(), Money::fromWon(30000));
        QCOMPARE(w->DBEdit17->text(), QStringLiteral("30,000"));
        QVERIFY(f.dialogs().texts().isEmpty());
    }

    // The close question comes exactly while the save button is enabled.
    void closeQuestion_data()
    {
        // isNew opens a registration, edit types into the memo, answer is queued for the question,
        // and asked and closed are the expected outcomes.
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        // A new registration asks even without edits, because its save button starts enabled.
        QTest::newRow("new, no") << true << false << QStringLiteral("no") << true << false;
        QTest::newRow("new, yes") << true << false << QStringLiteral("yes") << true << true;
        QTest::newRow("unchanged") << false << false << QString() << false << true;
        QTest::newRow("edited, no") << false << true << QStringLiteral("no") << true << false;
        QTest::newRow("edited, yes") << false << true << QStringLiteral("yes") << true << true;
    }
    // Cancel asks only while saving is enabled. "yes" closes without saving and "no" keeps the
    // window. The count stays 2 in every row.
    void closeQuestion()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, edit);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        Fixture f;
        auto w = isNew ? f.openNew(QStringLiteral("새고객")) : f.open(5);
        if (edit) {
            // Typing into the memo is enough to enable saving.
            w->DBMemo1->setFocus();
            QTest::keyClicks(w->DBMemo1, QStringLiteral("memo"));
            QVERIFY(w->btnok->isEnabled());
        }
        if (!answer.isEmpty())
            f.dialogs().answer(answer == QStringLiteral("yes") ? MsgResult::Yes : MsgResult::No);
        w->btnCancel->click();
        QCOMPARE(f.dialogs().texts(),
                 asked ? QStringList{QStringLiteral("저장하지 않은 고객정보가 있습니다.\r\n그냥 종료 할까요?")} : QStringList());
        QCOMPARE(w->isVisible(), !closed);
        QCOMPARE(f.customers(), 2);
    }

    // The first answer "No" cancels the delete. The second deletes customer 5 with its sale, sale
    // line and photo rows, leaves customer 6 and closes the window.
    void deleteTakesTheCustomersRows()
    {
        Fixture f;
        ScopedLogin login(QStringLiteral("마스터"), 1);
        auto w = f.open(5);
        f.dialogs().answer(MsgResult::No);
        w->btnDelete->click();
        QCOMPARE(f.customers(), 2);
        f.dialogs().answer(MsgResult::Yes);
        w->btnDelete->click();
        QCOMPARE(f.customers(), 1);
        QCOMPARE(ReadInt(f.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES")), 0);
        QCOMPARE(ReadInt(f.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES_DETAIL")), 0);
        QCOMPARE(ReadInt(f.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_IMAGES")), 0);
        QVERIFY(!w->isVisible());
    }

    // "사진" offers JPEG and PNG files; a readable picture is shown and stored as a 240 x 300 JPEG in
    // the customer's photo row; a file that is no picture warns and stores nothing.
    void loadPhoto_data()
    {
        // face.jpg and face.png are real pictures, broken.jpg is text, and nothere.png is never
        // created.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("picture");
        QTest::newRow("jpeg") << QStringLiteral("face.jpg") << true;
        QTest::newRow("png") << QStringLiteral("face.png") << true;
        QTest::newRow("not a picture") << QStringLiteral("broken.jpg") << false;
        QTest::newRow("missing") << QStringLiteral("nothere.png") << false;
    }
    void loadPhoto()
    {
        QFETCH(QString, file);
        QFETCH(bool, picture);
        Fixture f;
        // A 60 x 45 image, red on the left half and green on the right, so the stored copy can
        // show that left and right are kept.
        QImage image(60, 45, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter(&image).fillRect(0, 0, 30, 45, Qt::red);
        QVERIFY(image.save(f.env.file(QStringLiteral("face.jpg")), "JPEG"));
        QVERIFY(image.save(f.env.file(QStringLiteral("face.png")), "PNG"));
        f.env.writeFile(QStringLiteral("broken.jpg"), "this is no picture");
        auto w = f.open(5);
        QVERIFY(!showsPicture(*w));
        QVERIFY(w->btnReadJpeg->isEnabled());

        // Queues the file path the open-file dialog returns.
        f.dialogs().answerText(f.env.file(file));
        w->btnReadJpeg->click();
        QCOMPARE(f.dialogs().shown().front().kind, ScriptedDialogs::Kind::OpenFile);
        // The filter is given as description|pattern pairs separated by '|'.
        QCOMPARE(f.dialogs().shown().front().filter,
                 QStringLiteral("JPEG Image File (*.jpeg)|*.jpeg;*.jpg|Portable Network Graphics (*.png)|*.png"));
        QCOMPARE(showsPicture(*w), picture);
        QByteArray format;
        const QImage stored = storedPhoto(f, 5, &format);
        // The fixture already has a photo row for customer 5, and the count stays 1 in every row,
        // so a loaded picture is written into that row.
        QCOMPARE(ReadInt(f.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_IMAGES")), 1);
        if (!picture) {
            // A failed load adds one warning after the file dialog, and the stored bytes still
            // decode to nothing.
            QCOMPARE(f.dialogs().shown().size(), size_t(2));
            QCOMPARE(f.dialogs().last()->icon, MsgIcon::Warning);
            QVERIFY2(f.dialogs().last()->text.startsWith(QStringLiteral("사진 저장 에러 ")), qPrintable(f.dialogs().last()->text));
            QVERIFY(stored.isNull());
            return;
        }
        QCOMPARE(f.dialogs().shown().size(), size_t(1));
        QCOMPARE(format, QByteArray("jpeg"));
        // The 60 x 45 source is scaled to 240 x 300. Red at x 10 and green at x 230 show the
        // halves kept their sides. The thresholds allow for JPEG loss.
        QCOMPARE(stored.size(), QSize(240, 300));
        QVERIFY(qRed(stored.pixel(10, 150)) > 200 && qGreen(stored.pixel(230, 150)) > 200);
        QCOMPARE(shownPicture(*w).size(), QSize(240, 300));
        // Shown again when the customer is opened.
        auto again = f.open(5);
        QVERIFY(showsPicture(*again));
        // Customer 6 has no photo row, so a fresh window shows no picture.
        QVERIFY(!showsPicture(*f.open(6)));
    }

    // Grade 1 deletes the photo (picture cleared, row gone); other grades cannot, not even by a click
    // that reaches the button. A new customer has no photo buttons until the first save.
    void deletePhoto_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("master") << 1;
        QTest::newRow("staff") << 2;
    }
    // A yellow photo is stored before opening, so both grades start with a picture shown.
    void deletePhoto()
    {
        QFETCH(int, level);
        Fixture f;
        ScopedLogin login(QStringLiteral("사용자"), level);
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        TCustomerStore(f.db.attachment()).StorePhoto(5, CustomerPhotoJpeg(image));
        auto w = f.open(5);
        w->ApplyGrade(level);
        QVERIFY(showsPicture(*w));
        const bool master = level == 1;
        QCOMPARE(w->btnImgeDelete->isEnabled(), master);
        QVERIFY(w->btnReadJpeg->isEnabled());
        // The button is forced on so the staff case reaches the click handler itself. That handler
        // must still refuse silently: no message, picture and row kept.
        w->btnImgeDelete->setEnabled(true);
        w->btnImgeDelete->click();
        QCOMPARE(f.dialogs().texts(), QStringList());
        QCOMPARE(showsPicture(*w), !master);
        QCOMPARE(ReadInt(f.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_IMAGES WHERE IMGCUSTID = 5")), master ? 0 : 1);

        // A new registration has no photo buttons until its first save. After the save, load and
        // camera are on, and delete follows the grade.
        auto fresh = f.openNew(QStringLiteral("새고객"));
        fresh->ApplyGrade(level);
        for (QPushButton* b : {fresh->btnReadJpeg, fresh->btnCamExcute, fresh->btnImgeDelete})
            QVERIFY(!b->isEnabled());
        fresh->btnok->click();
        QVERIFY(fresh->CustomerId() > 0);
        QVERIFY(fresh->btnReadJpeg->isEnabled() && fresh->btnCamExcute->isEnabled());
        QCOMPARE(fresh->btnImgeDelete->isEnabled(), master);
    }

    // The buttons of windows still to come say so; the barcode first wants a card number.
    void laterWindowsSayNotYet()
    {
        // Each button is forced on and clicked with an empty dialog record, so every one must give
        // the same message on its own.
        Fixture f;
        auto w = f.open(5);
        for (QPushButton* b : {w->btnZipFindHome, w->btnZipFindOffice, w->btnCamExcute, w->btnSMS, w->btnBarcode}) {
            f.dialogs().clear();
            b->setEnabled(true);
            b->click();
            QCOMPARE(f.dialogs().texts(), QStringList{QStringLiteral("준비 중인 기능입니다.")});
        }
        f.dialogs().clear();
        // With the card cleared the barcode button reports the missing card instead. The card
        // check therefore comes before the not-yet message.
        type(w->edtCardNo, QString());
        w->btnBarcode->click();
        QCOMPARE(f.dialogs().texts(), QStringList{QStringLiteral("카드번호가 없습니다.")});
    }

    // Through the hub: the name question (a dormant customer's name counts), the record window for a
    // new and for an existing customer, and "판매" after the first save.
    void theHubOpensTheRecord()
    {
        // Uses the real hub on a connected shop instead of a Fixture, so opening goes through
        // ViewCustomer.
        TestEnv env;
        TDm dm;
        QVERIFY(connectShop(env, dm));
        Hub h;
        QSignalSpy notices(h.hub.get(), &TMyMenu::notify);

        // The name "박지영" belongs to dormant customer 6. The duplicate-name question comes, "No"
        // opens no window.
        env.dialogs().answerText(QStringLiteral("박지영"));
        env.dialogs().answer(MsgResult::No);
        h.hub->ViewCustomer(-1);
        QCOMPARE(env.dialogs().texts(), (QStringList{QStringLiteral("성명을 입력하세요"),
                                                     QStringLiteral("이미 등록된 이름이 있습니다.\r\n\r\n등록할까요?")}));
        QVERIFY(!h.record());

        env.dialogs().clear();
        env.dialogs().answerText(QStringLiteral("최신규"));
        // With id 0 the name is asked again. The new window takes that name, and its card as
        // given, unpadded, because the card field never lost focus.
        h.hub->ViewCustomer(0, QStringLiteral("0007777"), false);
        TFrmCustomInfo* w = h.record();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("신규 등록 [0007777]"));
        QCOMPARE(w->edtCustName->text(), QStringLiteral("최신규"));
        QCOMPARE(w->edtCardNo->text(), QStringLiteral("0007777"));
        w->btnok->click();
        // Only the name prompt from opening is on record, so saving a new name raises no question.
        QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("성명을 입력하세요")});
        const qint64 id = w->CustomerId();
        QVERIFY(id > 6);
        notices.clear();
        // Sales emits notify(3, id) and closes the record. Both happen later, hence QTRY.
        w->btnSales->click();
        QTRY_VERIFY(notices.contains(QVariantList{3, id}));
        QTRY_VERIFY(!h.record());

        h.hub->ViewCustomer(5);
        w = h.record();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("김민수"));
        QCOMPARE(w->edtCardNo->text(), QStringLiteral("00001234"));
        // Opening customer 5 again reuses its window. An id with no row, 4711, opens nothing.
        h.hub->ViewCustomer(5);
        QCOMPARE(h.area->subWindowList().size(), 1);
        h.hub->ViewCustomer(4711);
        QCOMPARE(h.area->subWindowList().size(), 1);
    }

    // Owned by a sales window: after the save the owner reads again, the tab takes the new name and
    // the record closes.
    void ownedRecordHandsBackToItsOwner()
    {
        // Opens customer 5 through the hub, then gives the record an owner before editing.
        TestEnv env;
        TDm dm;
        QVERIFY(connectShop(env, dm));
        Hub h;
        h.hub->ViewCustomer(5);
        TFrmCustomInfo* w = h.record();
        QVERIFY(w);
        OwnerDouble owner;
        w->SetOwner(&owner, &owner);
        type(w->edtCustName, QStringLiteral("김민수(개명)"));
        w->btnok->click();
        // One save makes the owner read once and the first tab take the new name. The record
        // closes later, again with no message.
        QCOMPARE(owner.rereads, 1);
        QCOMPARE(h.tabs->tabText(0), QStringLiteral("김민수(개명)"));
        QTRY_VERIFY(!h.record());
        QVERIFY(env.dialogs().texts().isEmpty());
    }
};

// QTEST_MAIN supplies the QApplication and main(). The moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(TestCustomInfoWindow)
#include "tst_custominfowindow.moc"
