// The customer group window offscreen on a real database: browsing and editing, the messages of
// Apply and Delete, what another PC does meanwhile, the keys of the edit panel, and the hub.
#include "app/AppPaths.h"
#include "app/Dialogs.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "customers/FrmCustGroupCode.h"
#include "customers/GroupStore.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "shell/MdiTabBar.h"
#include "shell/MyMenu.h"
#include "shell/WorkWindows.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/ShopDm.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Groups 1 "일반", 2 "VIP" and 3 "휴면" (retired); customer 1 in group 2, the dormant customer 2 in
// group 3.
const char* kGroups = R"(
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC,
  CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) VALUES (1, '일반', 0, 0, 0, 0, 100, 1, 0);
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC,
  CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) VALUES (2, 'VIP', 3, 2, 1, 10, 100, 2, 0);
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC,
  CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) VALUES (3, '휴면', 5, 4, 2, 20, 110, 3, 1);
ALTER SEQUENCE GEN_TB_CUSTGROUP_IDNO RESTART WITH 3;
)";
// Loaded apart from the groups so that a fixture can hold groups without customers, or an empty
// shop; group 1 has no customer, which the delete tests rely on.
const char* kCustomers = R"(
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, GROUPIDNO) VALUES (1, '김민수', 2);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, GROUPIDNO, DORMANCY) VALUES (2, '이영희', 3, 1);
)";

// Expected as the window title, as the title of the warning boxes Apply shows, and as what the
// hub's modal window reports.
const QString kTitle = QStringLiteral("그룹 관리");

// Each test builds its own fixture, so no test sees another's rows; the environment is declared
// before the database and is therefore constructed first and destroyed last.
struct Fixture {
    TestEnv env;
    FbTestDb db{SchemaScript()};
    // The defaults load both scripts; Fixture(true, false) gives groups with no customers and
    // Fixture(false, false) an empty shop with only the schema.
    explicit Fixture(bool groups = true, bool customers = true)
    {
        if (groups)
            db.runScript(QString::fromUtf8(kGroups));
        if (customers)
            db.runScript(QString::fromUtf8(kCustomers));
    }
    // The scripted message boxes: they record every box shown and answer with what answer()
    // queued, so a test can check texts and icons without a real dialog.
    ScriptedDialogs& dialogs() { return env.dialogs(); }
    // Counts rows in the database itself, so it shows what was committed rather than what the grid
    // lists.
    qint64 groups() { return ReadInt(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMERGROUP")); }
    // The column name goes into the SQL with arg() because a column cannot be a parameter, while
    // the id is bound; the tests read an invalid QVariant as "no such group".
    QVariant stored(qint32 id, const QString& column)
    {
        return ReadValue(db.attachment(),
                         QStringLiteral("SELECT %1 FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = :ID").arg(column),
                         {{QStringLiteral("ID"), id}});
    }
    // A statement run by another PC, committed.
    void elsewhere(const QString& sql)
    {
        // A second attachment to the same database, so the window's own connection meets the
        // change as another user's committed work.
        auto other = db.attachAgain();
        fb::inTransaction(*other, fb::WorkOptions::readCommitted(),
                          [&](fb::Transaction& tr) { fb::executeImmediate(tr, sql); });
    }
};

// The texts of a grid row as shown.
QStringList shownRow(TFrmCustGroupCode& w, int row)
{
    QStringList out;
    // displayText gives the formatted text of each cell, so rates come back as "3.00" rather than
    // 3.
    for (int c = 0; c < w.dtCustGroup->columnCount(); ++c)
        out << w.dtCustGroup->displayText(row, c);
    return out;
}

int rowOf(TFrmCustGroupCode& w, qint32 id)
{
    // Looks a group up by its key among the model's source rows and gives -1 when it is not
    // listed; tests use rowOf >= 0 to mean the grid shows the group.
    for (int r = 0; r < w.dtCustGroup->rowCount(); ++r)
        if (w.dtCustGroup->value(r, QStringLiteral("CUSTGROUPIDNO")).toInt() == id)
            return r;
    return -1;
}

QString shown(TFrmCustGroupCode& w, qint32 id, const char* field)
{
    // One formatted cell of a group, its column found by field name rather than by position.
    return w.dtCustGroup->displayText(rowOf(w, id), w.dtCustGroup->columnIndex(QLatin1String(field)));
}

// Selects by source row, so the test does not depend on how the view orders the rows.
void select(TFrmCustGroupCode& w, qint32 id) { QVERIFY(w.DBGrid->setCurrentSourceRow(rowOf(w, id))); }

qint32 currentId(TFrmCustGroupCode& w)
{
    // Without a current row this gives -1 instead of reading row -1.
    const int r = w.DBGrid->currentSourceRow();
    return r < 0 ? -1 : w.dtCustGroup->value(r, QStringLiteral("CUSTGROUPIDNO")).toInt();
}

// Browsing: the four buttons and the grid work, the panel is hidden; editing the other way round.
// The close button works in both.
void checkState(TFrmCustGroupCode& w, bool editing)
{
    QCOMPARE(w.Editing(), editing);
    // isVisibleTo(&w) rather than isVisible(), because most tests never show the window, and
    // isVisible() would then be false in both states.
    QCOMPARE(child<QFrame>(w, "pnEdit")->isVisibleTo(&w), editing);
    for (const char* name : {"btnAdd", "btnEdit", "btnDelete", "btnRefresh"})
        QCOMPARE(child<QPushButton>(w, name)->isEnabled(), !editing);
    QCOMPARE(child<GridView>(w, "DBGrid")->isEnabled(), !editing);
    QVERIFY(child<QPushButton>(w, "btnQuit")->isEnabled());
}

// setText changes the edit directly, without key events or focus.
void setText(TFrmCustGroupCode& w, const char* edit, const QString& text) { child<QLineEdit>(w, edit)->setText(text); }
// setEditText puts any text into the tier box, including texts that are no item such as "4" or an
// empty one, which the tier check must refuse.
void setTier(TFrmCustGroupCode& w, const QString& text) { child<QComboBox>(w, "DBComboBox1")->setEditText(text); }
void click(TFrmCustGroupCode& w, const char* name) { child<QPushButton>(w, name)->click(); }

// The window active on screen (keys and focus need it), with group `id` open in the edit panel.
void editOnScreen(TFrmCustGroupCode& w, qint32 id)
{
    // Shown and made active because keyboard events and QApplication::focusWidget only work for an
    // active window; the other tests drive the widgets without showing them.
    w.show();
    QApplication::setActiveWindow(&w);
    select(w, id);
    click(w, "btnEdit");
}

} // namespace

// Each slot builds its own fixture and window; only the engine set-up in initTestCase is shared.
class TstCustGroupWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { FbTestDb::prepareEngine(); }

    void showsTheGroups();
    void newGroupStartsWithItsDefaults();
    void applyRefusesAndKeepsTheRow_data();
    void applyRefusesAndKeepsTheRow();
    void ratesAreStoredAsTypedAndShownWithTwoDecimals_data();
    void ratesAreStoredAsTypedAndShownWithTwoDecimals();
    void saveErrorsEndTheEdit_data();
    void saveErrorsEndTheEdit();
    void nameChangeKeepsAnotherPcsDiscount();
    void deleteAsksAndRefusesGroupsInUse_data();
    void deleteAsksAndRefusesGroupsInUse();
    void customerAddedWhileAskingKeepsTheGroup();
    void failedCheckIsShownAndDeletesNothing();
    void cancelDropsTheEdit_data();
    void cancelDropsTheEdit();
    void keysOfTheEditPanel_data();
    void keysOfTheEditPanel();
    void emptyListHasNothingToEditOrDelete();
    void refreshKeepsTheCurrentGroup();
    void theHubShowsItModally();
};

void TstCustGroupWindow::showsTheGroups()
{
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    QCOMPARE(w.windowTitle(), kTitle);
    // The panel's Apply and Cancel buttons are found and captioned even while the panel is hidden;
    // the cancel button is looked up under the name btbCancel.
    const QList<QPair<const char*, QString>> buttons{{"btnAdd", "추가"},      {"btnEdit", "수정"}, {"btnDelete", "삭제"},
                                                     {"btnRefresh", "새로고침"}, {"btnQuit", "닫기"},  {"btnOk", "적용"},
                                                     {"btbCancel", "취소"}};
    for (const auto& [name, caption] : buttons)
        QCOMPARE(child<QPushButton>(w, name)->text(), caption);
    QCOMPARE(child<QLabel>(w, "pnEditTitle")->text(), QStringLiteral("고객 그룹 추가/수정"));
    QCOMPARE(child<QCheckBox>(w, "DBCheckBox1")->text(), QStringLiteral("사용안함"));
    // The tier box offers exactly the three tiers, in this order.
    const QStringList items{"1", "2", "3"};
    auto* tiers = child<QComboBox>(w, "DBComboBox1");
    QStringList shownItems;
    for (int i = 0; i < tiers->count(); ++i)
        shownItems << tiers->itemText(i);
    QCOMPARE(shownItems, items);
    checkState(w, false);

    QStringList titles;
    // Column titles in model order; the nine columns match the nine texts of each row checked
    // below.
    for (int c = 0; c < w.dtCustGroup->columnCount(); ++c)
        titles << w.dtCustGroup->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"번호", "그룹명", "현금 적립율", "카드 적립율", "기타 적립율", "판매 할인율",
                                  "선불 적립율", "단가구분", "사용안함"}));
    QCOMPARE(w.dtCustGroup->rowCount(), 3);
    // Rates are shown with two decimals, the tier and the retired flag as plain numbers.
    QCOMPARE(shownRow(w, rowOf(w, 2)), (QStringList{"2", "VIP", "3.00", "2.00", "1.00", "10.00", "100.00", "2", "0"}));
    QCOMPARE(shownRow(w, rowOf(w, 3)), (QStringList{"3", "휴면", "5.00", "4.00", "2.00", "20.00", "110.00", "3", "1"}));
    // The retired column also gives a check state: group 3, stored with CUSTGROUPYN 1, is Checked.
    QCOMPARE(w.dtCustGroup->data(w.dtCustGroup->index(rowOf(w, 3), 8), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // After loading, the first group is current and no box was shown.
    QCOMPARE(currentId(w), 1);
    QVERIFY(f.dialogs().shown().empty());
}

void TstCustGroupWindow::newGroupStartsWithItsDefaults()
{
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    // Group 2 is made current first, so the test also shows that Add does not copy the current
    // group's values into the panel.
    select(w, 2);
    click(w, "btnAdd");
    checkState(w, true);
    QCOMPARE(child<QLineEdit>(w, "DBEdit1")->text(), QString());
    for (const char* rate : {"DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5"})
        QCOMPARE(child<QLineEdit>(w, rate)->text(), QString());
    // Only the prepaid rate starts with a value, 100; the name, the other rates and the tier start
    // empty.
    QCOMPARE(child<QLineEdit>(w, "DBEdit6")->text(), QStringLiteral("100"));
    QCOMPARE(child<QComboBox>(w, "DBComboBox1")->currentText(), QString());
    QVERIFY(!child<QCheckBox>(w, "DBCheckBox1")->isChecked());

    setText(w, "DBEdit1", QStringLiteral("골드"));
    // Index 1 of the items 1, 2, 3 is tier 2, which is what CUSTGROUPDANGA holds afterwards.
    child<QComboBox>(w, "DBComboBox1")->setCurrentIndex(1);
    click(w, "btnOk");
    checkState(w, false);
    QVERIFY(f.dialogs().shown().empty());
    // The key came from the generator; empty rates are stored as 0, the prepaid rate as 100.
    QCOMPARE(f.stored(4, QStringLiteral("CUSTGROUPNAME")).toString(), QStringLiteral("골드"));
    for (const char* column : {"CUSTGROUPCASH", "CUSTGROUPCREDIT", "CUSTGROUPETC", "CUSTGROUPDC"})
        QCOMPARE(f.stored(4, QLatin1String(column)).toDouble(), 0.0);
    QCOMPARE(f.stored(4, QStringLiteral("CUSTGROUPPREPAID")).toDouble(), 100.0);
    QCOMPARE(f.stored(4, QStringLiteral("CUSTGROUPDANGA")).toInt(), 2);
    QCOMPARE(f.stored(4, QStringLiteral("CUSTGROUPYN")).toInt(), 0);
    // The grid gets the new row with the same formatting as the loaded ones.
    QCOMPARE(shownRow(w, rowOf(w, 4)), (QStringList{"4", "골드", "0.00", "0.00", "0.00", "0.00", "100.00", "2", "0"}));
    // The new group becomes current.
    QCOMPARE(currentId(w), 4);
}

void TstCustGroupWindow::applyRefusesAndKeepsTheRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tier");
    QTest::addColumn<QString>("warning");
    // A name of blanks is refused like an empty one, so the name is checked after trimming; an
    // empty tier is refused like tier 4, which is no item.
    QTest::newRow("empty name") << "" << "1" << "그룹명은 반드시 입력해야합니다.";
    QTest::newRow("name of blanks") << "   " << "1" << "그룹명은 반드시 입력해야합니다.";
    QTest::newRow("tier 4") << "골드" << "4" << "단가구분은 1,2,3 중 하나를 선택해야합니다.";
    QTest::newRow("no tier") << "골드" << "" << "단가구분은 1,2,3 중 하나를 선택해야합니다.";
}

void TstCustGroupWindow::applyRefusesAndKeepsTheRow()
{
    QFETCH(QString, name);
    QFETCH(QString, tier);
    QFETCH(QString, warning);
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    click(w, "btnAdd");
    setText(w, "DBEdit1", name);
    // A valid rate is typed alongside, to show that a refusal keeps it and that the later Apply
    // stores it.
    setText(w, "DBEdit2", QStringLiteral("2.5"));
    setTier(w, tier);
    click(w, "btnOk");
    // texts() lists every box shown, so this also proves that no second box followed the warning.
    QCOMPARE(f.dialogs().texts(), QStringList{warning});
    QCOMPARE(f.dialogs().last()->icon, MsgIcon::Warning);
    QCOMPARE(f.dialogs().last()->title, kTitle);
    // A refusal leaves the panel open and stores nothing: there are still three groups.
    checkState(w, true);
    QCOMPARE(f.groups(), qint64(3));
    // What was typed is still there to correct.
    QCOMPARE(child<QLineEdit>(w, "DBEdit1")->text(), name);
    QCOMPARE(child<QLineEdit>(w, "DBEdit2")->text(), QStringLiteral("2.5"));

    // The same edit, corrected and applied again, inserts the group; the count of boxes is still
    // the one warning from before.
    setText(w, "DBEdit1", QStringLiteral("골드"));
    setTier(w, QStringLiteral("3"));
    click(w, "btnOk");
    checkState(w, false);
    QCOMPARE(f.dialogs().shown().size(), size_t(1));
    // The 2.5 typed before the refusal is what gets stored, in group 4.
    QCOMPARE(f.stored(4, QStringLiteral("CUSTGROUPCASH")).toDouble(), 2.5);
    QCOMPARE(f.stored(4, QStringLiteral("CUSTGROUPDANGA")).toInt(), 3);
}

void TstCustGroupWindow::ratesAreStoredAsTypedAndShownWithTwoDecimals_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // Rates are stored as typed, with no range check: negative values and values above 100 pass.
    // The display rounds to two decimals (12.345 shows as 12.35) and groups thousands (1234.5
    // shows as 1,234.50); an emptied prepaid rate stores 0, not the default 100.
    QTest::newRow("cash 1.5") << "DBEdit2" << "CUSTGROUPCASH" << "1.5" << 1.5 << "1.50";
    QTest::newRow("card -2") << "DBEdit3" << "CUSTGROUPCREDIT" << "-2" << -2.0 << "-2.00";
    QTest::newRow("other 150") << "DBEdit4" << "CUSTGROUPETC" << "150" << 150.0 << "150.00";
    QTest::newRow("discount 12.345") << "DBEdit5" << "CUSTGROUPDC" << "12.345" << 12.345 << "12.35";
    QTest::newRow("prepaid 1234.5") << "DBEdit6" << "CUSTGROUPPREPAID" << "1234.5" << 1234.5 << "1,234.50";
    QTest::newRow("prepaid emptied") << "DBEdit6" << "CUSTGROUPPREPAID" << "" << 0.0 << "0.00";
}

void TstCustGroupWindow::ratesAreStoredAsTypedAndShownWithTwoDecimals()
{
    QFETCH(QString, edit);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    // Into an existing group.
    select(w, 1);
    // Editing group 1, whose rates are all 0 and whose prepaid rate is 100, so each row changes
    // exactly one column.
    click(w, "btnEdit");
    setText(w, qPrintable(edit), typed);
    click(w, "btnOk");
    QVERIFY(f.dialogs().shown().empty());
    QCOMPARE(f.stored(1, column).toDouble(), stored);
    // Qualified with :: because the fetched QString named shown hides the helper inside this
    // function.
    QCOMPARE(::shown(w, 1, qPrintable(column)), shown);
    // The edit shows the stored value back in full.
    click(w, "btnEdit");
    // Parsed with RateFromText so the check does not depend on how the edit formats the number;
    // for the discount row this gives 12.345, not the 12.35 shown in the grid.
    QCOMPARE(RateFromText(child<QLineEdit>(w, qPrintable(edit))->text()), stored);
}

void TstCustGroupWindow::saveErrorsEndTheEdit_data()
{
    // Which failure to provoke: 0 is a name too long for the database, 1 a rate that is no number,
    // 2 the row deleted by another PC while the panel is open.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");   // found in what follows " 저장 에러 : "
    QTest::newRow("51-character name") << 0 << "string right truncation";
    QTest::newRow("rate that is no number") << 1 << "'1.2.3'";
    QTest::newRow("group deleted on another PC") << 2 << "다른 컴퓨터에서 삭제된 그룹입니다.";
}

void TstCustGroupWindow::saveErrorsEndTheEdit()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    select(w, 1);
    click(w, "btnEdit");
    if (kind == 0)
        setText(w, "DBEdit1", QString(51, QChar(0xAC00)));
    if (kind == 1)
        setText(w, "DBEdit2", QStringLiteral("1.2.3"));
    if (kind == 2) {
        // Deleted and committed elsewhere after the panel opened; the discount change gives Apply
        // a value to write to the missing row.
        f.elsewhere(QStringLiteral("DELETE FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = 1"));
        setText(w, "DBEdit5", QStringLiteral("5"));
    }
    click(w, "btnOk");
    QCOMPARE(f.dialogs().shown().size(), size_t(1));
    const auto& box = *f.dialogs().last();
    // One error box, not a warning, whose text starts with the save prefix (note its leading
    // blank) and holds the underlying message.
    QCOMPARE(box.icon, MsgIcon::Error);
    QVERIFY2(box.text.startsWith(QStringLiteral(" 저장 에러 : ")) && box.text.contains(message), qPrintable(box.text));
    // The edit is over, the typed values are gone, and nothing was stored.
    checkState(w, false);
    // With kind 2, group 1 is gone from the database, so two groups remain; the other kinds keep
    // three.
    QCOMPARE(f.groups(), qint64(kind == 2 ? 2 : 3));
    if (kind != 2) {
        // Group 1 keeps its loaded name and cash rate: the failed save wrote nothing.
        QCOMPARE(f.stored(1, QStringLiteral("CUSTGROUPNAME")).toString(), QStringLiteral("일반"));
        QCOMPARE(f.stored(1, QStringLiteral("CUSTGROUPCASH")).toDouble(), 0.0);
    }
    // After the failed save, the grid lists group 1 only if it still exists, so the deleted group
    // disappears from the window too.
    QCOMPARE(rowOf(w, 1) >= 0, kind != 2);
}

void TstCustGroupWindow::nameChangeKeepsAnotherPcsDiscount()
{
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    select(w, 2);
    click(w, "btnEdit");
    // While the panel is open another PC changes the discount.
    f.elsewhere(QStringLiteral("UPDATE TB_CUSTOMERGROUP SET CUSTGROUPDC = 15 WHERE CUSTGROUPIDNO = 2"));
    setText(w, "DBEdit1", QStringLiteral("VVIP"));
    // Only the name was changed here, yet the discount stays at the other PC's 15, not the 10
    // loaded when the panel opened, and the grid shows the stored value.
    click(w, "btnOk");
    QVERIFY(f.dialogs().shown().empty());
    QCOMPARE(f.stored(2, QStringLiteral("CUSTGROUPNAME")).toString(), QStringLiteral("VVIP"));
    QCOMPARE(f.stored(2, QStringLiteral("CUSTGROUPDC")).toDouble(), 15.0);
    QCOMPARE(shown(w, 2, "CUSTGROUPDC"), QStringLiteral("15.00"));
    QCOMPARE(currentId(w), 2);
}

void TstCustGroupWindow::deleteAsksAndRefusesGroupsInUse_data()
{
    QTest::addColumn<qint32>("group");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("deleted");
    // The in-use warning, its two lines separated by CRLF and a blank line.
    const QString inUse = QStringLiteral("사용중인 그룹은 삭제할수 없습니다.\r\n\r\n사용안함으로 하세요.");
    // Group 1 has no customers, group 2 has customer 1, and group 3 only the dormant customer 2,
    // who still counts as a user; the question names the group.
    QTest::newRow("unused, yes") << 1 << true << QStringList{"일반 그룹을 정말로 삭제할까요?"} << true;
    QTest::newRow("unused, no") << 1 << false << QStringList{"일반 그룹을 정말로 삭제할까요?"} << false;
    QTest::newRow("used by a customer") << 2 << true << QStringList{inUse} << false;
    QTest::newRow("used by a dormant customer only") << 3 << true << QStringList{inUse} << false;
}

void TstCustGroupWindow::deleteAsksAndRefusesGroupsInUse()
{
    QFETCH(qint32, group);
    QFETCH(bool, yes);
    QFETCH(QStringList, told);
    QFETCH(bool, deleted);
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    select(w, group);
    // Queued before the click so the question box can take it; for groups in use only the warning
    // appears, and the answer is never asked for.
    f.dialogs().answer(yes ? MsgResult::Yes : MsgResult::No);
    click(w, "btnDelete");
    QCOMPARE(f.dialogs().texts(), told);
    // The first box is a warning when the group is in use and a question when the user is asked.
    QCOMPARE(f.dialogs().shown().front().icon, told.front().contains(QStringLiteral("사용중")) ? MsgIcon::Warning
                                                                                               : MsgIcon::Question);
    // Checked in the database, in the grid and by count: a refused or declined delete leaves all
    // three groups.
    QCOMPARE(f.stored(group, QStringLiteral("CUSTGROUPIDNO")).isValid(), !deleted);
    QCOMPARE(rowOf(w, group) >= 0, !deleted);
    QCOMPARE(f.groups(), qint64(deleted ? 2 : 3));
    // The row after the deleted one becomes current.
    QCOMPARE(currentId(w), deleted ? 2 : group);
}

void TstCustGroupWindow::customerAddedWhileAskingKeepsTheGroup()
{
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    select(w, 1);
    // While the question is on screen another PC puts customer 1 into the group.
    f.dialogs().onShow = [&](const ScriptedDialogs::Shown& box) {
        // Only on the question, so the warning shown afterwards does not run the update again.
        if (box.icon == MsgIcon::Question)
            f.elsewhere(QStringLiteral("UPDATE TB_CUSTOMER SET GROUPIDNO = 1 WHERE CUSTOMERIDNO = 1"));
    };
    f.dialogs().answer(MsgResult::Yes);
    click(w, "btnDelete");
    // Cleared because the hook captures the fixture by reference.
    f.dialogs().onShow = nullptr;
    // After Yes, the window checks the use again and finds customer 1, so the group is kept and
    // the in-use warning follows the question.
    QCOMPARE(f.dialogs().texts(), (QStringList{"일반 그룹을 정말로 삭제할까요?", GroupTexts::InUse()}));
    QCOMPARE(f.dialogs().last()->icon, MsgIcon::Warning);
    QVERIFY(f.stored(1, QStringLiteral("CUSTGROUPIDNO")).isValid());
    QCOMPARE(currentId(w), 1);
}

void TstCustGroupWindow::failedCheckIsShownAndDeletesNothing()
{
    // Groups are loaded, customers are not.
    Fixture f(true, false);
    // Without the customer table the check cannot run.
    f.db.runScript(QStringLiteral("DROP TABLE TB_CUSTOMER;"));
    TFrmCustGroupCode w(f.db.attachment());
    select(w, 1);
    f.dialogs().answer(MsgResult::Yes);
    click(w, "btnDelete");
    // The queued Yes is never used: the failed check shows only the error box, before any
    // question.
    QCOMPARE(f.dialogs().shown().size(), size_t(1));
    QCOMPARE(f.dialogs().last()->icon, MsgIcon::Error);
    QVERIFY2(f.dialogs().last()->text.startsWith(QStringLiteral("에러 ")), qPrintable(f.dialogs().last()->text));
    // The error text names the missing table, taken from the database's message.
    QVERIFY(f.dialogs().last()->text.contains(QStringLiteral("TB_CUSTOMER")));
    QCOMPARE(f.groups(), qint64(3));
}

void TstCustGroupWindow::cancelDropsTheEdit_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("Escape") << true;
}

void TstCustGroupWindow::cancelDropsTheEdit()
{
    QFETCH(bool, escape);
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    // Shown on screen so that the Escape key reaches the edit through the active window.
    editOnScreen(w, 2);
    setText(w, "DBEdit1", QStringLiteral("바뀐 이름"));
    if (escape)
        QTest::keyClick(child<QLineEdit>(w, "DBEdit1"), Qt::Key_Escape);
    else
        click(w, "btbCancel");
    checkState(w, false);
    // Escape ends the edit but does not close the window.
    QVERIFY(w.isVisible());
    // The typed name was not stored, no box was shown, and focus went back to the grid.
    QCOMPARE(f.stored(2, QStringLiteral("CUSTGROUPNAME")).toString(), QStringLiteral("VIP"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBGrid));
    QVERIFY(f.dialogs().shown().empty());
}

void TstCustGroupWindow::keysOfTheEditPanel_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    // Down and Up move between fields and Enter moves to the next one; from the last rate, Enter
    // goes to the tier box, and from the tier box to the retired check box.
    QTest::newRow("Down in the name") << "DBEdit1" << int(Qt::Key_Down) << "DBEdit2";
    QTest::newRow("Up in a rate") << "DBEdit4" << int(Qt::Key_Up) << "DBEdit3";
    QTest::newRow("Enter in a rate") << "DBEdit2" << int(Qt::Key_Return) << "DBEdit3";
    QTest::newRow("Enter in the last rate") << "DBEdit6" << int(Qt::Key_Return) << "DBComboBox1";
    QTest::newRow("Enter in the tier") << "DBComboBox1" << int(Qt::Key_Return) << "DBCheckBox1";
}

void TstCustGroupWindow::keysOfTheEditPanel()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    editOnScreen(w, 2);
    // Opening the panel for editing puts focus in the name edit.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBEdit1));
    // The starting widget is found by the object name from the data row.
    auto* start = w.findChild<QWidget*>(from);
    start->setFocus();
    QTest::keyClick(start, Qt::Key(key));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    // Enter only moves on: nothing is applied.
    checkState(w, true);
    QVERIFY(f.dialogs().shown().empty());
}

void TstCustGroupWindow::emptyListHasNothingToEditOrDelete()
{
    Fixture f(false, false);
    TFrmCustGroupCode w(f.db.attachment());
    QCOMPARE(w.dtCustGroup->rowCount(), 0);
    // With no rows, Edit does nothing and the panel stays closed; Delete shows no box.
    click(w, "btnEdit");
    checkState(w, false);
    click(w, "btnDelete");
    QVERIFY(f.dialogs().shown().empty());
    // The first group of an empty shop.
    click(w, "btnAdd");
    setText(w, "DBEdit1", QStringLiteral("일반"));
    setTier(w, QStringLiteral("1"));
    click(w, "btnOk");
    // kGroups never ran, so the generator was never restarted; the first group of the empty shop
    // gets key 1 and becomes current.
    QCOMPARE(w.dtCustGroup->rowCount(), 1);
    QCOMPARE(currentId(w), 1);
}

void TstCustGroupWindow::refreshKeepsTheCurrentGroup()
{
    Fixture f;
    TFrmCustGroupCode w(f.db.attachment());
    select(w, 2);
    // Two changes are committed elsewhere while group 2 is current; the window sees neither until
    // Refresh.
    f.elsewhere(QStringLiteral("DELETE FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = 1"));
    f.elsewhere(QStringLiteral("UPDATE TB_CUSTOMERGROUP SET CUSTGROUPNAME = 'VVIP' WHERE CUSTGROUPIDNO = 2"));
    // Refresh rereads the list: group 1 is gone, and group 2 shows its new name and stays current
    // by its key.
    click(w, "btnRefresh");
    QCOMPARE(w.dtCustGroup->rowCount(), 2);
    QCOMPARE(currentId(w), 2);
    QCOMPARE(shown(w, 2, "CUSTGROUPNAME"), QStringLiteral("VVIP"));
    // A current group deleted elsewhere gives way to the first one.
    f.elsewhere(QStringLiteral("DELETE FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = 2"));
    click(w, "btnRefresh");
    // Group 3, the only one left, becomes current.
    QCOMPARE(currentId(w), 3);
}

void TstCustGroupWindow::theHubShowsItModally()
{
    // No fixture: the hub connects through the data module to a single shop of its own.
    TestEnv env;
    TDm dm;
    QVERIFY(ConnectSingleShop(env, dm));
    QMainWindow main;
    // The area belongs to the main window once it is the central widget, and the tab bar belongs
    // to the area.
    auto* area = new QMdiArea;
    auto* tabs = new TMdiTabBar(area);
    main.setCentralWidget(area);
    TMyMenu hub(&main, area, tabs);
    RegisterWorkWindows(hub);
    QString seen;
    // CustGroupCode() runs the window in a modal loop and returns only when it closes, so the
    // checks run from this timer inside that loop and close the window with its own close button.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TFrmCustGroupCode*>(QApplication::activeModalWidget());
        // Without a modal window there is nothing to check; seen stays empty and the comparison
        // below fails.
        if (!w)
            return;
        seen = w->windowTitle();
        w->btnQuit->click();
    });
    hub.CustGroupCode();
    // The title proves the modal widget was the group window; afterwards no modal widget is left,
    // no box was shown and no MDI tab was opened.
    QCOMPARE(seen, kTitle);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(env.dialogs().shown().empty());
    QCOMPARE(area->subWindowList().size(), 0);
}

QTEST_MAIN(TstCustGroupWindow)
#include "tst_custgroupwindow.moc"
