// The customer search window offscreen on a real database: each condition, the ten columns, choosing
// by Enter or double click, closing without a choice (the quick search box's notice), the condition
// kept in varenstd.ini, the telephone search run at once, a failed search and a long list.
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "customers/FrmFindCustomer.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "shell/MyMenu.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Customer 4 is dormant and would match every search below.
const char* kShop = R"(
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICETEL, BIRTHDAY, CARNUMBER, OFFICENAME,
  HOMEJUSO1, HOMEJUSO2, OFFICEJUSO1, OFFICEJUSO2)
  VALUES (1, '김민수', NULL, '010-1234-5678', '02-555-0001', '1980-12-25', '12가3456', '한빛상사',
  '서울시 종로구 ', '1번지', NULL, '2층');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL) VALUES (2, '박지영', '031-5678-1234');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HP, OFFICETEL, CARNUMBER, OFFICENAME)
  VALUES (3, '이수진', '010-2222-3333', '02-5678-9999', '34나5678', '푸른건설');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICETEL, CARNUMBER, OFFICENAME, DORMANCY)
  VALUES (4, '김동욱', '02-5678-0000', '010-5678-0000', '02-5678-0001', '56가5678', '한빛상사', 1);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, CARNUMBER, OFFICENAME) VALUES (5, '김영희', '78다1234', '한빛상사 본점');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (6, 'Kim''s');
)";

// Shared by every test in the class: initTestCase builds it once, so no test may change its rows.
// The raw QMdiArea has no parent until setCentralWidget hands it to main. hub is declared after
// main, so it is destroyed first, while the window and area it was given still exist.
struct Shop {
    TestEnv env;
    // Seeded by kShop in the constructor, so the six customers are in place before any window
    // opens.
    FbTestDb db{SchemaScript()};
    // The hub that the notice goes to.
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    std::unique_ptr<TMyMenu> hub;
    Shop()
    {
        db.runScript(QString::fromUtf8(kShop));
        main.setCentralWidget(area);
        // Created only after area is main's central widget, so the hub is built with both already
        // joined.
        hub = std::make_unique<TMyMenu>(&main, area, nullptr);
    }
    // With no tel the window opens waiting for input; openedWithANumberSearchesAtOnce passes one.
    // The unique_ptr ends the window with the test that opened it. The window is shown before the
    // test's keys, clicks and focus checks act on it.
    std::unique_ptr<TFrmFindCustomer> open(const QString& tel = {})
    {
        auto w = std::make_unique<TFrmFindCustomer>(db.attachment(), TFindCustomerArgs{tel});
        w->show();
        return w;
    }
};

// Reads CUSTOMERIDNO row by row in the model's own order, so a QCOMPARE against a list checks both
// which customers were found and their order.
QList<qint64> listed(const TFrmFindCustomer& w)
{
    QList<qint64> ids;
    const GridModel* m = w.found();
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->value(r, QStringLiteral("CUSTOMERIDNO")).toLongLong();
    return ids;
}

// Picks the condition by its shown text, as a user would, then presses Return in the search edit,
// the keyboard path for a search; theButtonSearchesToo covers the button path.
void search(TFrmFindCustomer& w, const QString& condition, const QString& text)
{
    w.chCondition->setCurrentIndex(w.chCondition->findText(condition));
    w.edtFind->setFocus();
    w.edtFind->setText(text);
    QTest::keyClick(w.edtFind, Qt::Key_Return);
}

// The centre of column 1 in the given row of the grid's own model: the point where the mouse tests
// click and double-click.
QPoint rowPoint(const TFrmFindCustomer& w, int row)
{
    return w.DBGrid->visualRect(w.DBGrid->model()->index(row, 1)).center();
}

} // namespace

class TestFindCustomer : public QObject {
    Q_OBJECT

private slots:
    // The engine must be prepared before the FbTestDb inside Shop is built.
    void initTestCase()
    {
        FbTestDb::prepareEngine();
        shop_ = std::make_unique<Shop>();
    }
    // The recorded boxes and any kept condition are wiped before every test, so a "no file" row or
    // a check for an empty box list sees only its own test's effects.
    void init()
    {
        shop_->env.dialogs().clear();
        QFile::remove(shop_->env.file(QStringLiteral("varenstd.ini")));
    }
    void cleanupTestCase() { shop_.reset(); }

    // The order of the four conditions matters elsewhere: theButtonSearchesToo picks the car
    // number by index 3, and the INDX values in varenstd.ini are indices into this list.
    void controls()
    {
        auto w = shop_->open();
        QCOMPARE(w->windowTitle(), QStringLiteral("검색"));
        QVERIFY(!w->chCondition->isEditable());
        QStringList items;
        for (int i = 0; i < w->chCondition->count(); ++i)
            items << w->chCondition->itemText(i);
        QCOMPARE(items, (QStringList{"성명", "전화", "직장명", "차량번호"}));
        QCOMPARE(w->edtFind->placeholderText(), QStringLiteral("검색어"));
        QCOMPARE(w->btnFind->text(), QStringLiteral("검색"));
        QCOMPARE(w->btnQuit->text(), QStringLiteral("닫기"));
        QCOMPARE(w->DBGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(w->DBGrid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(w->found()->rowCount(), 0);
    }

    void eachCondition_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("ids");
        using L = QList<qint64>;
        // The search matches anywhere in the column, and dormant customer 4 never appears. "김"
        // finds 1 and 5, and "m's" finds "Kim's" from its middle, with the quote passed through
        // intact. "5678" finds 1 by mobile, 2 by home and 3 by office phone. "한빛" finds 5's longer
        // employer name as well. A car number of 5678 finds only 3, because 1's plate does not
        // contain it.
        QTest::newRow("name") << "성명" << "김" << L{1, 5};
        QTest::newRow("name with an apostrophe") << "성명" << "m's" << L{6};
        QTest::newRow("phone: home, mobile and office") << "전화" << "5678" << L{1, 2, 3};
        QTest::newRow("employer") << "직장명" << "한빛" << L{1, 5};
        QTest::newRow("car number") << "차량번호" << "5678" << L{3};
        QTest::newRow("nobody") << "성명" << "없는이름" << L{};
    }
    // No box is expected even when nothing is found; an empty result leaves the focus in the
    // search edit instead.
    void eachCondition()
    {
        QFETCH(QString, condition);
        QFETCH(QString, text);
        QFETCH(QList<qint64>, ids);
        auto w = shop_->open();
        search(*w, condition, text);
        QCOMPARE(listed(*w), ids);
        QVERIFY(shop_->env.dialogs().shown().empty());
        // Found rows take the focus, the first one current.
        QCOMPARE(w->focusWidget(), ids.isEmpty() ? static_cast<QWidget*>(w->edtFind) : w->DBGrid);
        if (!ids.isEmpty())
            QCOMPARE(w->DBGrid->currentSourceRow(), 0);
    }

    // Index 3 is the car number: "1234" is in 5's plate "78다1234" but not in 1's "12가3456".
    void theButtonSearchesToo()
    {
        auto w = shop_->open();
        w->chCondition->setCurrentIndex(3);
        w->edtFind->setText(QStringLiteral("1234"));
        w->btnFind->click();
        QCOMPARE(listed(*w), (QList<qint64>{5}));
    }

    // The headers come from found(), but the values come from the grid's model, so this test
    // checks what the user actually sees.
    void tenColumns()
    {
        auto w = shop_->open();
        search(*w, QStringLiteral("성명"), QStringLiteral("김민수"));
        const GridModel* m = w->found();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"일련번호", "고객성명", "자택전화", "이동전화", "생년월일", "차량번호", "직장명",
                                      "직장전화", "집주소", "직장주소"}));
        QStringList shown;
        for (int c = 0; c < m->columnCount(); ++c)
            shown << w->DBGrid->model()->index(0, c).data().toString();
        // The NULL home phone shows as empty, and 1980-12-25 shows with dots. The home address
        // joins "서울시 종로구 " and "1번지" with no added blank. The office address, whose first part is
        // NULL, shows only "2층".
        QCOMPARE(shown, (QStringList{"1", "김민수", "", "010-1234-5678", "1980.12.25", "12가3456", "한빛상사",
                                     "02-555-0001", "서울시 종로구 1번지", "2층"}));
        // The titles do not sort: the rows stay in the search's order.
        QTest::mouseClick(w->DBGrid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(w->DBGrid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        // The second click on the title lands after rows exist, so any sort would have reordered
        // them. Customer 1 staying in row 0 shows that the search's order is kept.
        search(*w, QStringLiteral("성명"), QStringLiteral("김"));
        QTest::mouseClick(w->DBGrid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(w->DBGrid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(w->DBGrid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    }

    void choosing_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("double click") << true;
    }
    // Row 1 of the "김" result is customer 5, so either way of choosing must accept the window with
    // key 5.
    void choosing()
    {
        QFETCH(bool, doubleClick);
        auto w = shop_->open();
        QSignalSpy notices(shop_->hub.get(), &TMyMenu::notify);
        search(*w, QStringLiteral("성명"), QStringLiteral("김"));
        if (doubleClick) {
            // As a mouse gives it: a click, then the second press that makes it a double click.
            QTest::mouseClick(w->DBGrid->viewport(), Qt::LeftButton, {}, rowPoint(*w, 1));
            QTest::mouseDClick(w->DBGrid->viewport(), Qt::LeftButton, {}, rowPoint(*w, 1));
        } else {
            w->DBGrid->setCurrentSourceRow(1);
            QTest::keyClick(w->DBGrid, Qt::Key_Return);
        }
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(w->isHidden());
        QCOMPARE(w->ChosenKey(), std::optional<qint64>(5));
        // Posted events are delivered before the count is taken, so a queued notice could not slip
        // past the check of zero.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(notices.count(), 0);
    }

    // The point (20, 10) falls on an empty viewport. Enter, a click and a double click there must
    // neither close the window nor set a key.
    void nothingToChooseInAnEmptyList()
    {
        auto w = shop_->open();
        search(*w, QStringLiteral("성명"), QStringLiteral("없는이름"));
        QTest::keyClick(w->DBGrid, Qt::Key_Return);
        QTest::mouseClick(w->DBGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseDClick(w->DBGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(w->isVisible());
        QCOMPARE(w->ChosenKey(), std::nullopt);
    }

    void closingWithoutAChoice_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Esc in the list") << 0;
        QTest::newRow("Esc in the search text") << 1;
        QTest::newRow("btnQuit") << 2;
    }
    // Each of the three ways hides the window as rejected with no key. The hub then gets exactly
    // one notice whose first argument is 1. QTRY_COMPARE waits for it, because the notice may
    // arrive only through the event loop.
    void closingWithoutAChoice()
    {
        QFETCH(int, how);
        auto w = shop_->open();
        QSignalSpy notices(shop_->hub.get(), &TMyMenu::notify);
        search(*w, QStringLiteral("성명"), QStringLiteral("김"));
        if (how == 0)
            QTest::keyClick(w->DBGrid, Qt::Key_Escape);
        else if (how == 1)
            QTest::keyClick(w->edtFind, Qt::Key_Escape);
        else
            w->btnQuit->click();
        QVERIFY(w->isHidden());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(w->ChosenKey(), std::nullopt);
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toInt(), 1);
    }

    // INDX is an index into the four conditions. Values out of range (7, -1) and text that is not
    // a number fall back to index 0.
    void rememberedCondition_data()
    {
        QTest::addColumn<QByteArray>("ini");   // empty: no file
        QTest::addColumn<int>("shown");
        QTest::newRow("no file") << QByteArray() << 0;
        QTest::newRow("employer") << QByteArray("[FINDCUST]\r\nINDX=2\r\n") << 2;
        QTest::newRow("car number") << QByteArray("[FINDCUST]\r\nINDX=3\r\n") << 3;
        QTest::newRow("beyond the list") << QByteArray("[FINDCUST]\r\nINDX=7\r\n") << 0;
        QTest::newRow("negative") << QByteArray("[FINDCUST]\r\nINDX=-1\r\n") << 0;
        QTest::newRow("not a number") << QByteArray("[FINDCUST]\r\nINDX=abc\r\n") << 0;
    }
    void rememberedCondition()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, shown);
        // An empty row means no file, relying on init having removed any earlier one.
        if (!ini.isEmpty())
            shop_->env.writeFile(QStringLiteral("varenstd.ini"), ini);
        auto w = shop_->open();
        QCOMPARE(w->chCondition->currentIndex(), shown);
        // Closing keeps the condition chosen last, however the window closes.
        w->chCondition->setCurrentIndex(1);
        w->reject();
        QCOMPARE(VarenIni::findCustIndex(), 1);
        auto again = shop_->open();
        QCOMPARE(again->chCondition->currentIndex(), 1);
        search(*again, QStringLiteral("차량번호"), QStringLiteral("5678"));
        QTest::keyClick(again->DBGrid, Qt::Key_Return);
        QCOMPARE(VarenIni::findCustIndex(), 3);
    }

    // A number given on opening overrides the kept condition: the phone condition is picked, the
    // text filled in and the search run, with the same three customers as the phone row of
    // eachCondition.
    void openedWithANumberSearchesAtOnce()
    {
        // The condition kept is another one; a number given opens the phone search.
        shop_->env.writeFile(QStringLiteral("varenstd.ini"), "[FINDCUST]\r\nINDX=2\r\n");
        auto w = shop_->open(QStringLiteral("5678"));
        QCOMPARE(w->chCondition->currentText(), QStringLiteral("전화"));
        QCOMPARE(w->edtFind->text(), QStringLiteral("5678"));
        QCOMPARE(listed(*w), (QList<qint64>{1, 2, 3}));
        QCOMPARE(w->focusWidget(), w->DBGrid);
    }

    void openedWithoutTextWaits_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("name") << QByteArray();
        QTest::newRow("phone kept") << QByteArray("[FINDCUST]\r\nINDX=1\r\n");
    }
    // Without text no search runs, even when the phone condition is the one kept; the edit keeps
    // the focus.
    void openedWithoutTextWaits()
    {
        QFETCH(QByteArray, ini);
        if (!ini.isEmpty())
            shop_->env.writeFile(QStringLiteral("varenstd.ini"), ini);
        auto w = shop_->open();
        QCOMPARE(w->found()->rowCount(), 0);
        QCOMPARE(w->focusWidget(), w->edtFind);
    }

    // The window runs on a second attachment of its own, so detaching it breaks only this window
    // and leaves the shared shop working for later tests.
    void aFailedSearchKeepsTheList()
    {
        std::unique_ptr<fb::Attachment> other = shop_->db.attachAgain();
        auto w = std::make_unique<TFrmFindCustomer>(*other, TFindCustomerArgs{});
        w->show();
        search(*w, QStringLiteral("성명"), QStringLiteral("김"));
        QCOMPARE(listed(*w), (QList<qint64>{1, 5}));
        other->detach();
        // The failing search must leave the earlier rows {1, 5} in place, show exactly one error
        // box and keep the window open.
        search(*w, QStringLiteral("성명"), QStringLiteral("박"));
        QCOMPARE(listed(*w), (QList<qint64>{1, 5}));
        const auto& shown = shop_->env.dialogs().shown();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown.front().title, QStringLiteral("오류 알림"));
        QCOMPARE(shown.front().icon, MsgIcon::Error);
        QVERIFY(w->isVisible());
    }

    // Runs on its own database, so the 1000 extra customers never reach the shared shop. Each one
    // is named "고객" followed by its number.
    void everyoneShowsTheFirstScreenAtOnce()
    {
        FbTestDb db(SchemaScript());
        fb::inTransaction(db.attachment(), fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
            fb::executeImmediate(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                                    "WHILE (I <= 1000) DO BEGIN INSERT INTO TB_CUSTOMER "
                                                    "(CUSTOMERIDNO, CUSTNAME) VALUES (:I, '고객' || :I); "
                                                    "I = I + 1; END END"));
        });
        TFrmFindCustomer w(db.attachment(), TFindCustomerArgs{});
        w.show();
        // An empty search text under the name condition lists every customer. The first screen
        // must hold more than none and fewer than all 1000, with more rows left to fetch.
        search(w, QStringLiteral("성명"), QString());
        QVERIFY(w.found()->rowCount() > 0);
        QVERIFY(w.found()->rowCount() < 1000);
        QVERIFY(w.found()->hasMoreRows());
        // The rest follow as the list scrolls to its end.
        for (int guard = 0; guard < 100 && w.found()->rowCount() < 1000; ++guard) {
            w.DBGrid->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCOMPARE(w.found()->rowCount(), 1000);
        w.reject();
    }

private:
    // Built in initTestCase and released in cleanupTestCase.
    std::unique_ptr<Shop> shop_;
};

QTEST_MAIN(TestFindCustomer)
#include "tst_findcustomer.moc"
