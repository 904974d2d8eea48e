// Every custom control in one window with Korean text, to look at. With VAREN_GALLERY_PNG set, the window
// and the notice are saved side by side to that file; with VAREN_GALLERY_HOLD set (seconds), the
// window stays on screen that long, e.g. for a screenshot of a real display.
#include "controls/ExBar.h"
#include "controls/FocusNavigation.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/LinkLabel.h"
#include "controls/NotifyPopup.h"
#include "controls/SidePanel.h"
#include "controls/SizeGrip.h"
#include "customers/PhoneEdit.h"
#include "sales/NumEdit.h"

#include <QApplication>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Sets the object name and returns the same pointer with its own type, so a member can be created,
// named and stored in one initialiser.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Members are built in declaration order, so window exists before the widgets created with &window
// as parent. The others start without a parent and are placed by the constructor's layouts.
struct Gallery {
    QWidget window;
    TSidePanel* side = named(new TSidePanel(&window), "DynLeftMenu");
    TSidePanel* folded = named(new TSidePanel(&window), "pnFolded");
    // The menu has no parent of its own; it goes into the side panel's content layout.
    TExBar* menu = named(new TExBar, "pnMenu");
    TNumFloatEdit* pay = named(new TNumFloatEdit, "edtSalePay");
    TNumFloatEdit* danga = named(new TNumFloatEdit, "edtDanga");
    TNumIntEdit* qty = named(new TNumIntEdit, "edtQty");
    TPhoneDBEdit* hp = named(new TPhoneDBEdit, "edtHp");
    TPhoneDBEdit* tel = named(new TPhoneDBEdit, "edtHomeTel");
    TLinkLabel* link = named(new TLinkLabel, "lnkBlog");
    TSizeGrip* grip = named(new TSizeGrip(&window), "SizeGrip");
    // The notice is a child of window but is never placed in a layout, so it keeps its own
    // position and size.
    TNotifyPopup* popup = named(new TNotifyPopup(&window), "MSNPopUp");
    GridModel gridModel;
    GridView* grid = named(new GridView, "DBGrid");

    Gallery()
    {
        window.setObjectName(QStringLiteral("FrmGallery"));
        window.setWindowTitle(QStringLiteral("Varen 고객관리 - 컨트롤 모음"));
        auto* row = new QHBoxLayout;
        side->setCaption(QStringLiteral("메뉴"));
        // everyControlShows expects this expanded width back from side->width().
        side->setExpandedWidth(252);
        side->contentLayout()->addWidget(menu);
        folded->setCaption(QStringLiteral("접힌 패널"));
        // Collapsed, so its width must equal TSidePanel::kCollapsedWidth.
        folded->setCollapsed(true);

        // The three groups are added first. The items below use 0 to 2 as their first argument,
        // one value per group in the order added.
        menu->AddGroup(QStringLiteral("프로그램 관리"));
        menu->AddGroup(QStringLiteral("고객 관리"));
        menu->AddGroup(QStringLiteral("주요 단축 메뉴"));
        menu->AddItem(0, QStringLiteral("로그오프"), QStringLiteral("다시 로그인 합니다."));
        menu->AddItem(0, QStringLiteral("종    료"), QStringLiteral("프로그램를 종료합니다. "));
        menu->AddItem(0, QStringLiteral("자료 백업"), QStringLiteral("자료를 백업합니다."));
        menu->AddItem(1, QStringLiteral("고객 검색"), QStringLiteral("고객 조회"));
        menu->AddItem(1, QStringLiteral("신규 고객 등록"), QStringLiteral("신규로 고객을 등록합니다. "));
        menu->AddItem(1, QStringLiteral("고객 목록"), QStringLiteral("고객 등록 현황등 다양한 보고서를 확인합니다. "));
        menu->AddItem(1, QStringLiteral("상품 판매"), QStringLiteral("미등록 고객의 매출을 등록합니다. "));
        menu->AddItem(2, QStringLiteral("근태관리"), QStringLiteral("직원의 근태를 관리합니다."));
        menu->AddItem(2, QStringLiteral("일정관리"), QStringLiteral("일정관리"));
        menu->AddItem(2, QStringLiteral("금전출납부"), QStringLiteral("금전출납부를 작성합니다."));
        menu->AddItem(2, QStringLiteral("상품 입고"), QStringLiteral("상품입고을 등록합니다."));
        menu->AddItem(2, QStringLiteral("상품 재고 확인"), QStringLiteral("상품의 현재 재고를 확인합니다."));
        menu->AddItem(2, QStringLiteral("매입/매출 보고서"), QStringLiteral("상품 입고 및 판매 결과를 확인합니다."));

        auto* box = named(new QGroupBox(QStringLiteral("판매 입력")), "gbSales");
        auto* form = new QFormLayout(box);
        // Whole won with no digits set shows grouped as 1,234,567.
        pay->setMoneyValue(Money::fromWon(1234567));
        // With two digits, 12345.5 shows padded as 12,345.50.
        danga->setDigits(2);
        danga->setMoneyValue(Money::parse(u"12345.5"));
        qty->setMin(0);
        qty->setValue(3);
        // Phone numbers are given as bare digits and the edit adds the dashes. The 11-digit mobile
        // number splits 3-4-4 and the 9-digit 02 number splits 2-3-4, as the checks expect.
        hp->setText(QStringLiteral("01024681357"));
        tel->setText(QStringLiteral("027654321"));
        link->setText(QStringLiteral("Varen 공식 블로그 바로가기"));
        link->setUrl(QUrl(QStringLiteral("https://blog.example.com/varen")));
        form->addRow(QStringLiteral("판매 금액"), pay);
        form->addRow(QStringLiteral("단가"), danga);
        form->addRow(QStringLiteral("수량"), qty);
        form->addRow(QStringLiteral("휴대폰"), hp);
        form->addRow(QStringLiteral("집 전화"), tel);
        form->addRow(QStringLiteral("비고"), named(new QPlainTextEdit(QStringLiteral("단골 고객입니다.\n생일: 3월 5일")), "edtBigo"));
        form->addRow(QStringLiteral("홈페이지"), link);

        // A sales history grid: two-level titles, money and dates formatted, a flag, footer sums.
        QList<GridColumn> cols{
            GridColumn("SDATETIME", "거래일시", GridType::DateTime, "yyyy-mm-dd hh:nn"),
            GridColumn("SGJONG", "구분", GridType::Text),
            GridColumn("SSALEPAY", "판매금액", GridType::Money),
            GridColumn("SCASHPAY", "입금액 | 현금", GridType::Money),
            GridColumn("SCARDPAY", "입금액 | 카드", GridType::Money),
            GridColumn("SMIPAY", "미수금액", GridType::Money),
            GridColumn("DMSMS", "수신거부", GridType::Flag),
        };
        // The four Money columns get sums and the text column gets a count. With the rows below,
        // cash totals 20000 + 100000 = 120000, and the last money column totals 15000 - 15000 = 0
        // when empty Money counts as zero.
        for (int c : {2, 3, 4, 5})
            cols[c].footer = GridFooter::Sum;
        cols[1].footer = GridFooter::Count;
        gridModel.setColumns(cols);
        const QDateTime t0(QDate(2026, 12, 16), QTime(10, 30));
        // One value per column, in column order: date-time, text, four Money values and the flag.
        // The second row leaves the first two amounts as empty Money() and has a negative last
        // amount. The third row sets the flag.
        gridModel.appendRow({t0, "판매", QVariant::fromValue(Money::fromWon(35000)), QVariant::fromValue(Money::fromWon(20000)),
                             QVariant::fromValue(Money::fromWon(0)), QVariant::fromValue(Money::fromWon(15000)), false});
        gridModel.appendRow({t0.addSecs(3600), "입금", QVariant::fromValue(Money()), QVariant::fromValue(Money()),
                             QVariant::fromValue(Money::fromWon(15000)), QVariant::fromValue(Money::fromWon(-15000)), false});
        gridModel.appendRow({t0.addDays(1), "선불", QVariant::fromValue(Money()), QVariant::fromValue(Money::fromWon(100000)),
                             QVariant::fromValue(Money()), QVariant::fromValue(Money()), true});
        // The model is attached first, then the filter row is turned on above the data.
        grid->setGridModel(&gridModel);
        grid->setFilterRowVisible(true);

        auto* right = new QVBoxLayout;
        right->addWidget(box);
        // Stretch 1 gives the grid the spare height, and the grip is pinned to the bottom-right
        // corner.
        right->addWidget(grid, 1);
        right->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
        row->addWidget(side);
        row->addWidget(folded);
        row->addLayout(right, 1);
        row->setContentsMargins(0, 0, 0, 0);
        window.setLayout(row);
        // attachAll runs after every control has been placed in the window's layouts.
        FocusNavigation::attachAll(&window);

        popup->setTitle(QStringLiteral("      전화왔습니다."));
        popup->setText(QStringLiteral("미등록 전화번호 입니다.\r\rTEL : 010-2468-1357"));
        // Sound is turned off and both times are set to 0 before the test calls ShowPopUp.
        popup->setSound(false);
        popup->setAnimationTime(0);
        popup->setShowTime(0);
        // A fixed size, so the grabbed picture has a known layout.
        window.resize(1000, 720);
    }
};

} // namespace

class TstGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyControlShows();
};

void TstGallery::everyControlShows()
{
    Gallery g;
    g.window.show();
    // Waits until the window is exposed on screen, so the widths and grabs below see a laid-out
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(&g.window));
    g.popup->ShowPopUp();
    // Puts the cursor 40 pixels in from the window's bottom-right corner, over the area where the
    // grip sits.
    QCursor::setPos(g.window.mapToGlobal(QPoint(g.window.width() - 40, g.window.height() - 40)));
    // Lets the pending events from showing the notice and moving the cursor run before the checks.
    QApplication::processEvents();

    // Every control carries its name, and the values show in their stored shapes.
    for (QWidget* w : {static_cast<QWidget*>(g.side), static_cast<QWidget*>(g.menu), static_cast<QWidget*>(g.pay),
                       static_cast<QWidget*>(g.qty), static_cast<QWidget*>(g.hp), static_cast<QWidget*>(g.link),
                       static_cast<QWidget*>(g.grip), static_cast<QWidget*>(g.popup)})
        QVERIFY(!w->objectName().isEmpty());
    // pay shows whole won, while danga, with two digits, shows the fraction padded.
    QCOMPARE(g.pay->text(), QStringLiteral("1,234,567"));
    QCOMPARE(g.danga->text(), QStringLiteral("12,345.50"));
    QCOMPARE(g.hp->text(), QStringLiteral("010-2468-1357"));
    QCOMPARE(g.tel->text(), QStringLiteral("02-765-4321"));
    // Three rows were appended; the filter row and the footers are not among the rows counted
    // here.
    QCOMPARE(g.grid->model()->rowCount(), 3);
    QVERIFY(g.popup->isVisible());
    QCOMPARE(g.side->width(), 252);
    QCOMPARE(g.folded->width(), TSidePanel::kCollapsedWidth);

    // The value is taken as whole seconds. Text that is not a number gives toInt() 0, so there is
    // no wait.
    const QByteArray hold = qgetenv("VAREN_GALLERY_HOLD");
    if (!hold.isEmpty())
        QTest::qWait(hold.toInt() * 1000);

    const QString png = qEnvironmentVariable("VAREN_GALLERY_PNG");
    // Without the image variable, the test ends here with its checks done.
    if (png.isEmpty())
        return;
    const QPixmap shot = g.window.grab();
    const QPixmap notice = g.popup->grab();
    QVERIFY(!shot.isNull());
    QVERIFY(!notice.isNull());
    // The two grabs sit side by side, with 10-pixel margins and a 10-pixel gap. For example, a
    // 1000×720 shot and a 300×120 notice give a 1330×740 sheet.
    QPixmap sheet(shot.width() + notice.width() + 30, std::max(shot.height(), notice.height()) + 20);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    p.drawPixmap(10, 10, shot);
    // The notice is aligned to the bottom with a 10-pixel margin. For the example sheet it goes at
    // x = 1020, y = 740 - 120 - 10 = 610.
    p.drawPixmap(shot.width() + 20, sheet.height() - notice.height() - 10, notice);
    p.end();
    // QPixmap::save picks the image format from the file's suffix.
    QVERIFY(sheet.save(png));
}

QTEST_MAIN(TstGallery)
#include "tst_gallery.moc"
