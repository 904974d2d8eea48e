/*
 * Exercises the side controls headless, through simulated clicks, keys and hand-built events.
 * TExBar numbers its items in one flat sequence across groups, and that number is what AddItem
 * returns and what itemRect, itemAt, itemClicked and setItemVisible use. Hiding items or folding a
 * group moves the rects below while earlier ones stay put. TLinkLabel passes allowed addresses to
 * an opener that the tests replace and cleanup resets after each case. TNotifyPopup instances
 * share a stack of corner places that are freed on close or destruction. TSidePanel and TSizeGrip
 * change the width of the panel or the size of the window.
 */
#include "controls/ExBar.h"
#include "controls/LinkLabel.h"
#include "controls/NotifyPopup.h"
#include "controls/SidePanel.h"
#include "controls/SizeGrip.h"

#include <QApplication>
#include <QLabel>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One menu entry. The group is an index in AddGroup order; caption and hint are UTF-8 text.
struct MenuItem {
    int group;
    const char* caption;
    const char* hint;
};

// The main window's side menu.
void buildMainMenu(TExBar& bar)
{
    bar.AddGroup(QStringLiteral("프로그램 관리"));
    bar.AddGroup(QStringLiteral("고객 관리"));
    bar.AddGroup(QStringLiteral("주요 단축 메뉴"));
    // Thirteen items, numbered 0 to 12 in this order across all groups, so item 7 is the first of
    // group 2.
    const MenuItem items[] = {
        {0, "로그오프", "다시 로그인 합니다."}, {0, "종    료", "프로그램를 종료합니다. "},
        {0, "자료 백업", "자료를 백업합니다."}, {1, "고객 검색", "고객 조회"},
        {1, "신규 고객 등록", "신규로 고객을 등록합니다. "}, {1, "고객 목록", "고객 등록 현황등 다양한 보고서를 확인합니다. "},
        {1, "상품 판매", "미등록 고객의 매출을 등록합니다. "}, {2, "근태관리", "직원의 근태를 관리합니다."},
        {2, "일정관리", "일정관리"}, {2, "금전출납부", "금전출납부를 작성합니다."},
        {2, "상품 입고", "상품입고을 등록합니다."}, {2, "상품 재고 확인", "상품의 현재 재고를 확인합니다."},
        {2, "매입/매출 보고서", "상품 입고 및 판매 결과를 확인합니다."},
    };
    for (const auto& i : items)
        bar.AddItem(i.group, QString::fromUtf8(i.caption), QString::fromUtf8(i.hint));
}

void click(QWidget* w, const QPoint& pos)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos);
}

} // namespace

class TstSideControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each case. The link-label case installs an opener that refers to its own local
    // list, and that opener must not stay installed.
    void cleanup() { TLinkLabel::setOpener(nullptr); }

    void exBarNumbersItemsAcrossGroups();
    void exBarClickReportsTheItem();
    void exBarHiddenItemsCloseUp();
    void exBarGroupFolds();
    void sidePanelFoldsToAStrip();
    void linkLabelOpensWebAddresses_data();
    void linkLabelOpensWebAddresses();
    void popupRestsInTheCorner();
    void popupsStack();
    void popupSlidesUpFromTheScreenEdge();
    void sizeGripResizesItsWindow();
};

void TstSideControls::exBarNumbersItemsAcrossGroups()
{
    TExBar bar;
    buildMainMenu(bar);
    QCOMPARE(bar.groupCount(), 3);
    QCOMPARE(bar.itemCount(), 13);
    QCOMPARE(bar.itemCaption(7), QStringLiteral("근태관리"));
    QCOMPARE(bar.itemGroup(7), 2);
    QCOMPARE(bar.itemHint(1), QStringLiteral("프로그램를 종료합니다. "));
    // Only groups 0 to 2 exist, so adding to group 5 returns -1 instead of an item number.
    QCOMPARE(bar.AddItem(5, QStringLiteral("없는 그룹")), -1);
}

void TstSideControls::exBarClickReportsTheItem()
{
    TExBar bar;
    buildMainMenu(bar);
    bar.resize(252, 600);
    bar.show();
    QSignalSpy clicked(&bar, &TExBar::itemClicked);
    // The first item, one in the middle and the last. Each click emits itemClicked with that flat
    // number.
    for (int item : {0, 4, 12}) {
        click(&bar, bar.itemRect(item).center());
        QCOMPARE(clicked.takeFirst().at(0).toInt(), item);
    }
    // One group height above the centre of group 1's header falls in the gap before that header,
    // which no item claims, so no signal is emitted.
    click(&bar, bar.groupRect(1).center() + QPoint(0, -bar.groupRect(1).height()));   // the gap above a group
    QCOMPARE(clicked.count(), 0);
    // The hint is the item's tool tip.
    const QPoint at = bar.itemRect(5).center();
    // A tool-tip help event at the item's centre, carrying both the local and the global position.
    QHelpEvent help(QEvent::ToolTip, at, bar.mapToGlobal(at));
    QApplication::sendEvent(&bar, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("고객 등록 현황등 다양한 보고서를 확인합니다. "));
}

void TstSideControls::exBarHiddenItemsCloseUp()
{
    TExBar bar;
    buildMainMenu(bar);
    bar.resize(252, 600);
    bar.show();
    const QRect before3 = bar.itemRect(3);
    const QPoint item4 = bar.itemRect(4).center();
    // A staff operator: 5 and 9 to 12 hidden.
    for (int item : {5, 9, 10, 11, 12})
        bar.setItemVisible(item, false);
    // After Repaint a hidden item has a null rect and the items below it close up. Item 3, above
    // them, keeps its rect, and item 4's old point still hits item 4.
    bar.Repaint();
    QVERIFY(bar.itemRect(5).isNull());
    QCOMPARE(bar.itemAt(bar.itemRect(6).center()), 6);
    QCOMPARE(bar.itemRect(3), before3);
    QCOMPARE(bar.itemAt(item4), 4);

    // No operator: only item 1; the groups without a shown item disappear.
    for (int item = 0; item < bar.itemCount(); ++item)
        bar.setItemVisible(item, item == 1);
    // Groups 1 and 2 have no shown item left and get null rects. The old point of item 4 now hits
    // nothing.
    bar.Repaint();
    QVERIFY(bar.groupRect(1).isNull());
    QVERIFY(bar.groupRect(2).isNull());
    QSignalSpy clicked(&bar, &TExBar::itemClicked);
    click(&bar, item4);
    QCOMPARE(clicked.count(), 0);
    click(&bar, bar.itemRect(1).center());
    QCOMPARE(clicked.count(), 1);
}

void TstSideControls::exBarGroupFolds()
{
    TExBar bar;
    buildMainMenu(bar);
    bar.resize(252, 600);
    bar.show();
    const QPoint item3 = bar.itemRect(3).center();
    // Clicking a group header folds it: its items get null rects and item 3, in the next group,
    // moves up. A second click puts item 3 back in its old place.
    click(&bar, bar.groupRect(0).center());
    QVERIFY(!bar.isGroupExpanded(0));
    QVERIFY(bar.itemRect(0).isNull());
    QVERIFY(bar.itemRect(3).top() < item3.y());   // the groups below moved up
    click(&bar, bar.groupRect(0).center());
    QVERIFY(bar.isGroupExpanded(0));
    QCOMPARE(bar.itemAt(item3), 3);
}

void TstSideControls::sidePanelFoldsToAStrip()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* panel = new TSidePanel(&window);
    panel->setObjectName(QStringLiteral("DynLeftMenu"));
    // Width when open. When collapsed, the panel takes kCollapsedWidth and hides its content.
    panel->setExpandedWidth(252);
    auto* inside = new QLabel(QStringLiteral("메뉴"));
    panel->contentLayout()->addWidget(inside);
    layout->addWidget(panel);
    layout->addWidget(new QLabel(QStringLiteral("작업 화면")), 1);
    window.resize(800, 500);
    window.show();
    QCOMPARE(panel->width(), 252);
    QVERIFY(inside->isVisible());

    QSignalSpy changed(panel, &TSidePanel::collapsedChanged);
    // The collapse button is found by object name and toggles the panel on each click.
    auto* button = panel->findChild<QWidget*>(QStringLiteral("btnSideCollapse"));
    QVERIFY(button);
    click(button, button->rect().center());
    QVERIFY(panel->isCollapsed());
    QCOMPARE(panel->width(), TSidePanel::kCollapsedWidth);
    QVERIFY(!inside->isVisible());
    click(button, button->rect().center());
    QVERIFY(!panel->isCollapsed());
    QCOMPARE(panel->width(), 252);
    QVERIFY(inside->isVisible());
    QCOMPARE(changed.count(), 2);
    // Setting the state the panel already has emits nothing, so the count stays at two.
    panel->setCollapsed(false);   // no change, no signal
    QCOMPARE(changed.count(), 2);
}

void TstSideControls::linkLabelOpensWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    // Only web addresses with a host and mail addresses reach the opener. A local file, an http
    // address without a host, another scheme and an empty address do not.
    QTest::newRow("https") << "https://blog.example.com/varen" << true;
    QTest::newRow("http") << "http://www.example.co.kr/" << true;
    QTest::newRow("mail") << "mailto:help@example.com" << true;
    QTest::newRow("local file") << "file:///bin/sh" << false;
    QTest::newRow("no host") << "http:///etc/passwd" << false;
    QTest::newRow("other scheme") << "smb://server/share" << false;
    QTest::newRow("empty") << "" << false;
}

void TstSideControls::linkLabelOpensWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    QList<QUrl> asked;
    // Replaces the real opener with one that records each address and reports success.
    TLinkLabel::setOpener([&](const QUrl& u) {
        asked << u;
        return true;
    });
    TLinkLabel label(QStringLiteral("공식 블로그"), QUrl(url));
    label.resize(label.sizeHint());
    label.show();
    QSignalSpy clicked(&label, &TLinkLabel::clicked);
    click(&label, label.rect().center());
    // clicked is emitted whether or not the address is allowed.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(asked, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
    // Return opens the address as a click does, so an allowed address is passed a second time.
    QTest::keyClick(&label, Qt::Key_Return);
    QCOMPARE(asked.size(), opened ? 2 : 0);
}

void TstSideControls::popupRestsInTheCorner()
{
    TNotifyPopup popup;
    // No sound, no slide and a zero show time, so the popup appears at its resting place at once.
    popup.setSound(false);
    popup.setAnimationTime(0);
    popup.setShowTime(0);
    popup.setTitle(QStringLiteral("      전화왔습니다."));
    popup.setText(QStringLiteral("미등록 전화번호 입니다.\r\rTEL : 010-2468-1357"));
    QSignalSpy closed(&popup, &TNotifyPopup::closed);
    popup.ShowPopUp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.size(), QSize(260, 150));
    // The 260 × 150 popup rests with its bottom-right corner on the available area's. On an area
    // 1920 × 1040 at the origin, that puts it at 1660, 890.
    QCOMPARE(popup.pos(), QPoint(area.right() + 1 - 260, area.bottom() + 1 - 150));
    QCOMPARE(popup.frameGeometry().bottomRight(), area.bottomRight());
    // A click closes the popup, emits closed once and gives up its place, which then reads -1.
    click(&popup, popup.rect().center());
    QVERIFY(!popup.isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(popup.stackPlace(), -1);
}

void TstSideControls::popupsStack()
{
    auto make = [](TNotifyPopup& p) {
        p.setSound(false);
        p.setAnimationTime(0);
        p.setShowTime(0);
    };
    TNotifyPopup first, second, third;
    make(first);
    make(second);
    make(third);
    first.ShowPopUp();
    second.ShowPopUp();
    QCOMPARE(first.stackPlace(), 0);
    QCOMPARE(second.stackPlace(), 1);
    // Place 1 sits one popup height, 150, above place 0.
    QCOMPARE(second.pos(), first.pos() - QPoint(0, 150));
    // A freed place is taken again by the next notice.
    first.ClosePopUp();
    // third takes the freed place 0, at first's old position.
    third.ShowPopUp();
    QCOMPARE(third.stackPlace(), 0);
    QCOMPARE(third.pos(), first.pos());
    // A notice shown again keeps one place.
    second.ShowPopUp();
    QCOMPARE(second.stackPlace(), 1);
    {
        TNotifyPopup gone;
        make(gone);
        gone.ShowPopUp();
        QCOMPARE(gone.stackPlace(), 2);
    }
    // After gone is destroyed at the end of its scope, place 2 is free again for fourth.
    TNotifyPopup fourth;
    make(fourth);
    fourth.ShowPopUp();
    QCOMPARE(fourth.stackPlace(), 2);   // a destroyed notice frees its place
}

void TstSideControls::popupSlidesUpFromTheScreenEdge()
{
    TNotifyPopup popup;
    popup.setSound(false);
    popup.setAnimationTime(300);
    popup.setShowTime(4000);
    popup.ShowPopUp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QPropertyAnimation* slide = popup.slideAnimation();
    QVERIFY(slide);
    QCOMPARE(slide->propertyName(), QByteArray("pos"));
    // The slide starts at the resting x just below the available area, at area.bottom() + 1, and
    // ends at rest.
    QCOMPARE(slide->startValue().toPoint(), QPoint(popup.restingPos().x(), area.bottom() + 1));
    QCOMPARE(slide->endValue().toPoint(), popup.restingPos());
    // Driving the animation to its end leaves the notice at rest.
    slide->setCurrentTime(slide->duration());
    QCOMPARE(popup.pos(), popup.restingPos());
    // With a zero time the close takes effect without animation, so visibility drops at once.
    popup.setAnimationTime(0);
    popup.ClosePopUp();
    QVERIFY(!popup.isVisible());
}

void TstSideControls::sizeGripResizesItsWindow()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addStretch();
    auto* grip = new TSizeGrip(&window);
    layout->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Press at the grip's centre, move 40 right and 30 down, then release at that point.
    const QPoint start = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, start);
    // The move event is built by hand so that its buttons include the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 30)), grip->mapToGlobal(QPointF(start + QPoint(40, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 30));
    // The window grows by the drag distance: 300 + 40 wide and 200 + 30 high.
    QCOMPARE(window.size(), QSize(340, 230));
}

QTEST_MAIN(TstSideControls)
#include "tst_sidecontrols.moc"
