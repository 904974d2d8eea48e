// The rights of the grades and the tables the shell is built from, without a database or windows.
#include "shell/MainMenuTable.h"
#include "shell/Rights.h"
#include "shell/WindowId.h"
#include "support/MenuTags.h"

#include <QSet>

#include <QtTest>

namespace {

// The name Rights::MasterName must return, and the one that marks the master's own row in the
// operator rows.
const QString kMaster = QStringLiteral("마스터");

// Keeps the entries of MainMenuTable placed in the menu or on the bar; side items come from
// SideMenuItems instead.
QList<TMenuEntry> barItems()
{
    QList<TMenuEntry> items;
    for (const TMenuEntry& e : MainMenuTable())
        if (e.place == TMenuPlace::MenuItem || e.place == TMenuPlace::BarItem)
            items << e;
    return items;
}

// A name missing from the table ends the whole run through qFatal, not just the current test.
TMenuEntry barItem(const QString& name)
{
    for (const TMenuEntry& e : barItems())
        if (e.name == name)
            return e;
    qFatal("no menu item %s", qPrintable(name));
}

} // namespace

// Lets TRight be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TRight)

class TstRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allowed_data();
    void allowed();
    void menusByGrade_data();
    void menusByGrade();
    void tagsAsDesigned();
    void sideItemsRunTheirMenuCommands();
    void deleteButtonsForGradeOneOnly();
    void operatorList_data();
    void operatorList();
    void actorOfTheLogin();
    void windowTable();
    void gradeTexts_data();
    void gradeTexts();
};

// Levels 0 to 3 per right: Always ignores the enabled flag, Connected follows it, and every other
// right is denied to every level when disabled; Tag 2 admits levels up to 2 and Tag 1 up to 1, and
// the tag column is what Rights::Tag must report, 0 for Always and Connected.
void TstRights::allowed_data()
{
    QTest::addColumn<TRight>("right");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<bool>>("byLevel");  // levels 0, 1, 2, 3
    QTest::addColumn<int>("tag");
    QTest::newRow("always, enabled") << TRight::Always << true << QList<bool>{true, true, true, true} << 0;
    QTest::newRow("always, disabled") << TRight::Always << false << QList<bool>{true, true, true, true} << 0;
    QTest::newRow("connected") << TRight::Connected << true << QList<bool>{true, true, true, true} << 0;
    QTest::newRow("connected, disabled") << TRight::Connected << false << QList<bool>{false, false, false, false} << 0;
    QTest::newRow("tag 2") << TRight::Tag2 << true << QList<bool>{true, true, true, false} << 2;
    QTest::newRow("tag 2, disabled") << TRight::Tag2 << false << QList<bool>{false, false, false, false} << 2;
    QTest::newRow("tag 1") << TRight::Tag1 << true << QList<bool>{true, true, false, false} << 1;
    QTest::newRow("tag 1, disabled") << TRight::Tag1 << false << QList<bool>{false, false, false, false} << 1;
    // Tag 1 and besides exactly grade 1: a grade below 1 gets nothing.
    QTest::newRow("grade 1") << TRight::Grade1 << true << QList<bool>{false, true, false, false} << 1;
    QTest::newRow("grade 1, disabled") << TRight::Grade1 << false << QList<bool>{false, false, false, false} << 1;
}

void TstRights::allowed()
{
    QFETCH(TRight, right);
    QFETCH(bool, enabled);
    QFETCH(QList<bool>, byLevel);
    QFETCH(int, tag);
    // Each level is checked separately and its number printed on failure.
    for (int level = 0; level < byLevel.size(); ++level)
        QVERIFY2(Rights::Allowed(right, enabled, level) == byLevel[level], qPrintable(QString::number(level)));
    QCOMPARE(Rights::Tag(right), tag);
}

// Bar items are names from the MenuTags lists and side items are indexes into SideMenuItems;
// without a connection only side item 1, the one running MenuQuit, and the untagged bar items
// remain, whatever the grade.
void TstRights::menusByGrade_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("bar");
    QTest::addColumn<QList<int>>("side");
    QTest::newRow("master") << 1 << true << (kMenuTag1 + kMenuTag2 + kMenuUntagged) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Staff: Tag 2 and the untagged items; side items 0–4 and 6–8 (2, the backup, although its menu
    // item is disabled).
    QTest::newRow("staff") << 2 << true << (kMenuTag2 + kMenuUntagged) << QList<int>{0, 1, 2, 3, 4, 6, 7, 8};
    QTest::newRow("nobody") << 3 << true << kMenuUntagged << QList<int>{0, 1, 2};
    QTest::newRow("no connection, master") << 1 << false << kMenuUntagged << QList<int>{1};
    QTest::newRow("no connection, nobody") << 3 << false << kMenuUntagged << QList<int>{1};
}

void TstRights::menusByGrade()
{
    QFETCH(int, grade);
    QFETCH(bool, enabled);
    QFETCH(QStringList, bar);
    QFETCH(QList<int>, side);
    QStringList enabledItems;
    for (const TMenuEntry& e : barItems())
        if (Rights::Allowed(e.right, enabled, grade))
            enabledItems << e.name;
    // Both lists are sorted, so the bar is compared as a set, while the side items keep their
    // table order.
    enabledItems.sort();
    bar.sort();
    QCOMPARE(enabledItems, bar);
    const QVector<TMenuEntry> items = SideMenuItems();
    // Thirteen side items, the count the index lists in the data rows rely on.
    QCOMPARE(int(items.size()), 13);
    QList<int> visible;
    for (int n = 0; n < items.size(); ++n)
        if (Rights::Allowed(items[n].right, enabled, grade))
            visible << n;
    QCOMPARE(visible, side);
}

// Every bar item must be unique, belong to one of the tag lists and carry that list's tag, with
// Tag 1 taking precedence when a name is in both; none may use Connected or lack a command.
void TstRights::tagsAsDesigned()
{
    const QList<TMenuEntry> items = barItems();
    QCOMPARE(items.size(), kMenuTag1.size() + kMenuTag2.size() + kMenuUntagged.size());
    QSet<QString> names;
    for (const TMenuEntry& e : items) {
        QVERIFY2(!names.contains(e.name), qPrintable(e.name));
        names.insert(e.name);
        const int tag = kMenuTag1.contains(e.name) ? 1 : kMenuTag2.contains(e.name) ? 2 : 0;
        QVERIFY2(kMenuTag1.contains(e.name) || kMenuTag2.contains(e.name) || kMenuUntagged.contains(e.name), qPrintable(e.name));
        QVERIFY2(Rights::Tag(e.right) == tag, qPrintable(e.name));
        QVERIFY2(e.right != TRight::Connected, qPrintable(e.name));
        QVERIFY2(e.command != TMenuCommand::None, qPrintable(e.name));
    }
    // Grade1 has tag 1, so MenuBackup also has to sit in kMenuTag1 for the loop above to pass.
    QCOMPARE(barItem(QStringLiteral("MenuBackup")).right, TRight::Grade1);
    // The caption is compared with its trailing space.
    QCOMPARE(barItem(QStringLiteral("MenuUserList")).caption, QStringLiteral("관리자 "));
    QCOMPARE(barItem(QStringLiteral("MenuDalmo")).place, TMenuPlace::BarItem);
}

void TstRights::sideItemsRunTheirMenuCommands()
{
    // Side item n runs what the menu-bar item does.
    const QStringList as = {"MenuLogOff",        "MenuQuit",     "MenuBackup",   "MenuCustFind",    "MenuCustAdd",
                            "MenuCustReport",    "MenuNoneCustSales", "MenuTimeSheet", "MenuSchedule", "MenuAccount",
                            "menuBuy",           "MenuReportJaego", "MenuGoodsReport"};
    // Each name goes through barItem, so a misspelt one aborts the run rather than failing a
    // comparison.
    const QVector<TMenuEntry> items = SideMenuItems();
    QCOMPARE(items.size(), as.size());
    for (int n = 0; n < items.size(); ++n)
        QVERIFY2(items[n].command == barItem(as[n]).command, qPrintable(QString::number(n)));
    QCOMPARE(items[1].caption, QStringLiteral("종    료"));
    QCOMPARE(items[12].hint, QStringLiteral("상품 입고 및 판매 결과를 확인합니다."));
}

// Only level 1 may delete; the levels around it and a negative one are refused.
void TstRights::deleteButtonsForGradeOneOnly()
{
    QVERIFY(Rights::MayDeleteRecords(1));
    for (int level : {0, 2, 3, -1})
        QVERIFY2(!Rights::MayDeleteRecords(level), qPrintable(QString::number(level)));
}

// The master's own row can be added and edited by level 1 but not deleted, renamed or regraded;
// staff may edit only itself, only level 1 adds, and the name is editable on every row except the
// master's, an empty one included.
void TstRights::operatorList_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("actorName");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("del");
    QTest::addColumn<bool>("name");
    QTest::addColumn<bool>("grade");
    QTest::newRow("master on staff") << 1 << kMaster << "kim" << true << true << true << true << true;
    QTest::newRow("master on master") << 1 << kMaster << kMaster << true << true << false << false << false;
    QTest::newRow("other master on staff") << 1 << "boss" << "kim" << true << true << true << true << true;
    QTest::newRow("staff on itself") << 2 << "kim" << "kim" << false << true << false << true << false;
    QTest::newRow("staff on other") << 2 << "kim" << "lee" << false << false << false << true << false;
    QTest::newRow("staff on master") << 2 << "kim" << kMaster << false << false << false << false << false;
    QTest::newRow("nobody") << 3 << "" << "" << false << false << false << true << false;
}

void TstRights::operatorList()
{
    QFETCH(int, level);
    QFETCH(QString, actorName);
    QFETCH(QString, rowName);
    const TOperatorActor actor{actorName, level};
    // QTEST compares each result with the current row's column of that name.
    QTEST(Rights::MayAddOperator(actor), "add");
    QTEST(Rights::MayEditOperator(actor, rowName), "edit");
    QTEST(Rights::MayDeleteOperator(actor, rowName), "del");
    QTEST(Rights::OperatorNameEditable(rowName), "name");
    QTEST(Rights::OperatorGradeEditable(actor, rowName), "grade");
    QCOMPARE(Rights::MasterName(), kMaster);
}

// ActorOf keeps the user name but reports level 3 until FLogined is set, and then passes FLevel
// through.
void TstRights::actorOfTheLogin()
{
    TLogInInfo info;
    info.FUserName = QStringLiteral("kim");
    info.FLevel = 1;
    // A grade without a login grants nothing.
    QCOMPARE(Rights::ActorOf(info).FLevel, 3);
    QCOMPARE(Rights::ActorOf(info).FUserName, QStringLiteral("kim"));
    info.FLogined = true;
    QCOMPARE(Rights::ActorOf(info).FLevel, 1);
}

// The table's size is Blog plus one, so Blog is the last id, and row i must hold id i.
void TstRights::windowTable()
{
    const QVector<TWindowInfo>& table = WindowTable();
    QCOMPARE(table.size(), int(WindowId::Blog) + 1);
    QSet<QString> names;
    for (int i = 0; i < table.size(); ++i) {
        // WindowInfo finds a row by the enum's number.
        QCOMPARE(int(table[i].id), i);
        QVERIFY2(!table[i].name.isEmpty() && !names.contains(table[i].name), qPrintable(table[i].name));
        names.insert(table[i].name);
        // A tab icon of 0 or more for exactly the non-modal kinds; modal windows carry -1, as the
        // spot checks below show.
        const bool child = table[i].kind != WindowKind::Modal;
        QVERIFY2(child == (table[i].tabIcon >= 0), qPrintable(table[i].name));
    }
    // Spot checks of single rows through WindowInfo, covering each of the four kinds.
    const struct {
        WindowId id;
        const char* name;
        WindowKind kind;
        int icon;
    } rows[] = {
        {WindowId::ViewCustomer, "ViewCustomer", WindowKind::Keyed, 3},
        {WindowId::NewCustomer, "NewCustomer", WindowKind::NewRecord, 0},
        {WindowId::ViewCompany, "ViewCompany", WindowKind::Keyed, 6},
        {WindowId::NewCompany, "NewCompany", WindowKind::NewRecord, 7},
        {WindowId::NoneCustSales, "NoneCustSales", WindowKind::NewRecord, 12},
        {WindowId::GoodsCode, "GoodsCode", WindowKind::Singleton, 5},
        {WindowId::Schedule, "Schedule", WindowKind::Singleton, 11},
        {WindowId::FindCustomer, "FindCustomer", WindowKind::Modal, -1},
        {WindowId::UrlDownLoad, "UrlDownLoad", WindowKind::Modal, -1},
    };
    for (const auto& r : rows) {
        QCOMPARE(WindowInfo(r.id).name, QLatin1String(r.name));
        QVERIFY2(WindowInfo(r.id).kind == r.kind, r.name);
        QCOMPARE(WindowInfo(r.id).tabIcon, r.icon);
    }
    QCOMPARE(WindowInfo(WindowId::NoneCustSales).caption, QStringLiteral("미등록 고객 매출 등록"));
}

// Grades 3, 0 and -1 all read as unknown, each still led by its own number.
void TstRights::gradeTexts_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<QString>("text");
    QTest::newRow("master") << 1 << "1 - 마스터 (모든 권한)";
    QTest::newRow("staff") << 2 << "2 - 직원 (판매·고객·일정, 삭제·설정 불가)";
    // Numbers that are no grade must not read like one.
    QTest::newRow("nobody") << 3 << "3 - 알 수 없는 등급";
    QTest::newRow("zero") << 0 << "0 - 알 수 없는 등급";
    QTest::newRow("negative") << -1 << "-1 - 알 수 없는 등급";
}

void TstRights::gradeTexts()
{
    QFETCH(int, grade);
    QFETCH(QString, text);
    QCOMPARE(Rights::GradeText(grade), text);
    // The stored number leads, so that the grade is still recognised by it.
    QVERIFY(Rights::GradeText(grade).startsWith(QString::number(grade) + QStringLiteral(" - ")));
}

// A core application without a GUI is enough, since nothing here makes a widget.
QTEST_GUILESS_MAIN(TstRights)
#include "tst_rights.moc"
