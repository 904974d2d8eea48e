// Renders every window of the program, filled from a small sample shop made by the shared generator,
// into PNG files, so that all windows can be looked at at once.
//
//   varen_screenshots [OUTPUT_FOLDER]     (default: docs/screenshots)
#include "ShopGenerator.h"
#include "app/AppPaths.h"
#include "app/Desktop.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"
#include "app/Session.h"
#include "controls/GridExportTable.h"
#include "customers/FrmCustGroupCode.h"
#include "customers/FrmCustomInfo.h"
#include "customers/FrmFindCustomer.h"
#include "db/Dm.h"
#include "db/FrmServerInfo.h"
#include "db/Schema.h"
#include "devices/CallLogStore.h"
#include "devices/FrmReaderCidSet.h"
#include "goods/FrmGoodsCode.h"
#include "goods/FrmLoadGoodsCode.h"
#include "goods/FrmViewGoodsJaego.h"
#include "office/FrmReCalculateDays.h"
#include "platform/NetworkState.h"
#include "sales/MiniPrinter.h"
#include "sales/ReceiptPaint.h"
#include "shell/FrmAbout.h"
#include "shell/FrmLogIn.h"
#include "shell/FrmMain.h"
#include "shell/FrmUserInfo.h"
#include "shell/FrmUserList.h"
#include "shell/FrmUserListInput.h"
#include "shell/MyMenu.h"
#include "shell/Operators.h"
#include "shell/UserInfoStore.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Output folder for the PNG files, set in main before any window is shot; every file name is
// joined onto it.
QString g_out;
// Counts PNG files that could not be saved plus a goods list that could not be written or read
// back; main exits with 1 when it is not zero.
int g_failures = 0;

// Keeps the event loop turning for at least `ms` milliseconds (150 by default), each pass handling
// events for at most 20 ms and then sleeping 5 ms, so that queued layout and paint events run
// before the window is grabbed.
void settle(int ms = 150)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Shows the window, lets it lay out and paint, and saves what it shows as NAME.png.
void shoot(QWidget& w, const QString& name)
{
    // The window must be shown and given time to settle before `grab()`, or it is captured before
    // it has laid out and painted.
    w.show();
    w.raise();
    settle();
    // With the default folder, the name "login" becomes docs/screenshots/login.png; the ".png"
    // suffix is what makes `save` pick the PNG format.
    const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
    // A failed save is reported and counted, but the run goes on with the remaining windows
    // instead of stopping.
    if (w.grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
    w.hide();
}

// The main window after the master's login, at the screen's size.
void shootMain(const QString& name)
{
    TFrmMain w;
    // The login step is replaced by a handler that logs the master in with grade 1 and returns an
    // empty Created, so no password box waits for a person.
    w.hub().registerWindow<WindowId::Login>([](TMyMenu&, const TNoArgs&) {
        TSession::instance().LogIn(TOperators::MasterName(), 1);
        return TMyMenu::Created{};
    });
    w.FormCreate();
    // A fixed 1366×768 geometry at the origin gives every main-window picture the same size,
    // whatever the real screen is.
    w.setGeometry(0, 0, 1366, 768);
    shoot(w, name);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Missing parent folders are created first. A failed open or a short write throws, and main
    // catches it and exits with 1.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

// A single-PC installation in `folder` with a sample shop: customers, sales, goods, suppliers, the
// business row, two operators and a few calls.
void makeShop(const QString& folder)
{
    AppPaths::setProgramFolder(folder);
    ConfigFiles::setProgramFolder(QString());
    QByteArray key;
    // Builds a 32-character hex key from 16 random bytes, each padded to two digits. A byte of 10
    // gives "a", padded to "0a", and becomes "0A" after the `toUpper` below.
    for (int i = 0; i < 16; ++i)
        key += QByteArray::number(QRandomGenerator::global()->bounded(256), 16).rightJustified(2, '0');
    writeFile(AppPaths::programFile(QStringLiteral("deploy.conf")),
              "[DEPLOY]\r\nCONFIG_KEY=" + key.toUpper() + "\r\nINITIAL_MASTER_PASSWORD=1234\r\n"
              "MAKER_NAME=Varen\r\nMAKER_TEL=1588-0000\r\n");
    // Reloaded right after deploy.conf is written, so the key and initial password in that file
    // are what `DeployConfig::current()` returns when the operators are created further down.
    DeployConfig::reload();
    writeFile(AppPaths::programFile(QStringLiteral("varenstd.conf")),
              "[APP]\r\nTYPE=1\r\n[CID]\r\nMODEL=AD800\r\nCOMPORT=COM3\r\n[READER]\r\nMODEL=TP3800\r\nCOMPORT=COM4\r\n");

    // The embedded engine is prepared before the database file is created and attached as SYSDBA.
    // The shop is then filled to the counts set in `size`.
    PrepareEmbeddedEngine();
    CreateShopDatabase(AppPaths::localDatabaseFile());
    fb::Attachment db;
    fb::ConnectParams p;
    p.database = AppPaths::localDatabaseFile();
    p.user = QStringLiteral("SYSDBA");
    db.attach(p);
    ShopSize size;
    size.customers = 300;
    size.sales = 1200;
    size.goods = 120;
    size.suppliers = 12;
    size.purchases = 100;
    GenerateShop(db, size);

    TUserInfoRow row;
    row.SANGHO = QStringLiteral("바렌 꽃집");
    row.SANO = QStringLiteral("123-45-67890");
    row.CEONAME = QStringLiteral("한가람");
    row.UPTAE = QStringLiteral("소매");
    row.JONGMOK = QStringLiteral("화훼");
    row.ZIPCODE = QStringLiteral("03154");
    row.JUSO1 = QStringLiteral("서울특별시 종로구 세종대로 175");
    row.JUSO2 = QStringLiteral("1층 102호");
    row.TEL = QStringLiteral("02-765-4321");
    row.DDD = QStringLiteral("02");
    row.NOTICE = QStringLiteral("이용해 주셔서 감사합니다.");
    // The business row is saved through the same attachment, before it is detached.
    TUserInfoStore(db).Save(row);

    // The operator store uses the key from deploy.conf. The master is created with the initial
    // password, and then the master adds a second operator with grade 2 and password 5678.
    TOperators ops(db, DeployConfig::current().configKey);
    ops.NamesCreatingMaster(TOperators::InitialMasterPassword());
    const TOperatorActor master{TOperators::MasterName(), 1};
    ops.Add(master, QStringLiteral("김직원"), QStringLiteral("5678"), 2);

    TCallLogStore calls(db);
    const QDateTime first(QDate(2024, 12, 31), QTime(9, 12, 5));
    // Twelve calls, spaced 1570 seconds apart after the first time. For example, i=1 gives
    // 09:38:15, and i=12 gives 18840 s later (5 h 14 min), that is 14:26:05. The numbers come from
    // `GeneratedMobile(7)` through `GeneratedMobile(84)`.
    for (int i = 1; i <= 12; ++i)
        calls.Insert(first.addSecs(i * 1570), GeneratedMobile(i * 7));
    // The attachment is released here, before main opens the same database file through TDm.
    db.detach();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpDesktop(app);
    // An optional first argument, read in the local 8-bit encoding, replaces the default folder,
    // which is created if it is missing.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(g_out);
    // The whole sample installation lives in this temporary folder, which `QTemporaryDir` deletes
    // with its contents when main returns.
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // Nothing may wait for a person: boxes answer by themselves, and the web window stays closed.
    auto dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::install(dialogs);
    NetworkState::setProbe([] { return false; });
    // The instance name carries the process id, so each run gets a name of its own.
    TFrmMain::InstanceName() = QStringLiteral("varen-screenshots-%1").arg(QCoreApplication::applicationPid());

    try {
        const QString program = QDir(root.path()).filePath(QStringLiteral("program"));
        makeShop(program);

        TDm dm;
        dm.DataModuleCreate();
        // If the freshly made shop cannot be opened, no window is shot and the program exits with
        // 1.
        if (!dm.Connected()) {
            std::fprintf(stderr, "the sample shop does not open\n");
            return 1;
        }
        // The session is logged in as the master (grade 1) before any window below is built.
        TSession::instance().LogIn(TOperators::MasterName(), 1);

        {
            TFrmLogIn w(dm.Database);
            shoot(w, QStringLiteral("login"));
            // "0000" differs from the 1234 written as INITIAL_MASTER_PASSWORD. After OK is
            // clicked, the scripted dialogs answer any box, and the second shot shows the window
            // as it stands after the failed attempt.
            w.findChild<QLineEdit*>(QStringLiteral("edtPasswd"))->setText(QStringLiteral("0000"));
            w.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            shoot(w, QStringLiteral("login-wrong-password"));
        }
        {
            shootMain(QStringLiteral("main-window"));
        }
        {
            // A wallpaper chosen earlier, as the next start shows it.
            QImage picture(1200, 800, QImage::Format_RGB888);
            QPainter p(&picture);
            QLinearGradient sky(0, 0, 0, 800);
            sky.setColorAt(0, QColor(0x9c, 0xc3, 0xe6));
            sky.setColorAt(1, QColor(0xf4, 0xe8, 0xd0));
            p.fillRect(picture.rect(), sky);
            p.setBrush(QColor(0x5a, 0x8f, 0x4e));
            p.setPen(Qt::NoPen);
            // Both ellipse centres lie below the 800-pixel-high picture, so only their tops show
            // as hills. For example, the first reaches up to y = 900 − 330 = 570.
            p.drawEllipse(QPoint(300, 900), 700, 330);
            p.drawEllipse(QPoint(1000, 950), 600, 330);
            p.end();
            QDir().mkpath(AppPaths::programFile(QStringLiteral("image")));
            // The bitmap is saved before `shootMain` builds a new main window, and removed
            // afterwards so that no later window finds it.
            picture.save(AppPaths::programFile(QStringLiteral("image/mainbg.bmp")), "BMP");
            shootMain(QStringLiteral("main-window-wallpaper"));
            QFile::remove(AppPaths::programFile(QStringLiteral("image/mainbg.bmp")));
        }
        {
            TFrmUserList w(dm.Database);
            shoot(w, QStringLiteral("operators"));
        }
        {
            const TOperatorActor master{TOperators::MasterName(), 1};
            TOperatorRow row;
            row.FUserName = QStringLiteral("김직원");
            row.FGrade = 2;
            TFrmUserListInput w(master, row, false);
            shoot(w, QStringLiteral("operator-input"));
        }
        {
            // A receipt logo, so that its preview shows a picture.
            QImage logo(kReceiptLogoWidth, kReceiptLogoHeight, QImage::Format_RGB32);
            logo.fill(Qt::white);
            {
                QPainter p(&logo);
                // A coloured 150×150 square on the left, with the shop name in the box from x 170
                // to x 800 beside it.
                p.fillRect(0, 0, 150, 150, QColor(0xd9, 0x4f, 0x70));
                QFont font = p.font();
                font.setPixelSize(72);
                font.setBold(true);
                p.setFont(font);
                p.drawText(QRect(170, 0, 630, 150), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("바렌 꽃집"));
            }
            // The logo is saved before the business-info window is built. The receipt block below
            // loads it again.
            SaveReceiptLogo(logo, ReceiptLogoFile());
            TFrmUserInfo w(dm.Database);
            shoot(w, QStringLiteral("business-info"));
        }
        {
            TFrmAbout w;
            shoot(w, QStringLiteral("about"));
        }
        {
            TFrmServerInfo w;
            shoot(w, QStringLiteral("server-settings"));
        }
        {
            TFrmReCalculateDays w(dm.Database);
            shoot(w, QStringLiteral("recalculate-days"));
        }
        {
            // A caller-ID box and a card terminal set up, with the shop's printers.
            VarenConf::writeCid({QStringLiteral("SEEID"), QStringLiteral("/dev/ttyS0")});
            VarenConf::ReaderSettings reader;
            reader.model = QStringLiteral("TP3800");
            reader.comPort = QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0");
            reader.length = 7;
            reader.message = QStringLiteral("포인트 5% 적립 행사 중");
            VarenConf::writeReader(reader);
            VarenConf::setPrinterIndex(1);
            // A fixed list of three printer names replaces the printer source while the device
            // window is shot. Resetting it to nullptr afterwards leaves no fixed list for later
            // code.
            TMiniPrnter::SetPrinterSource([] {
                return QStringList{QStringLiteral("PDF 파일로 저장"), QStringLiteral("영수증 프린터 (POS-80)"),
                                   QStringLiteral("사무실 레이저 프린터")};
            });
            TFrmReaderCidSet w;
            shoot(w, QStringLiteral("device-settings"));
            TMiniPrnter::SetPrinterSource(nullptr);
        }
        {
            // A sale's receipt as the receipt printer draws it, with the logo saved above.
            GetUserInfo(dm.Database);
            TPrnInfo sale;
            sale.FCust = true;
            sale.FCustCardNo = GeneratedCardNo(7);
            sale.FCustName = GeneratedName(7);
            sale.FMisu = Money::fromWon(12500);
            sale.FBonusPoint = Money::fromWon(3480);
            sale.FCashPay = Money::fromWon(30000);
            sale.FCardPay = Money::fromWon(21500);
            sale.FUsePoint = Money::fromWon(1000);
            sale.FDamdang = QStringLiteral("김직원");
            sale.FDateTime = QDateTime(QDate(2024, 12, 31), QTime(15, 42, 7));
            sale.FSCODE = QStringLiteral("20241231000017");
            TSaleLine rose, gypsophila, card;
            rose.GoodsName = QStringLiteral("장미꽃다발 특대형 고급 포장 세트");
            rose.Danga = Money::fromWon(35000);
            rose.Qty = 1;
            gypsophila.GoodsName = QStringLiteral("Gypsophila Paniculata Bundle");
            gypsophila.Danga = Money::fromWon(6000);
            gypsophila.Qty = 3;
            card.GoodsName = QStringLiteral("축하 카드");
            card.Danga = Money::fromWon(500);
            card.Qty = -1;
            // The lines are priced 35,000×1, 6,000×3 and 500×−1. The sale total is taken from
            // `SaleTotal` over these lines rather than typed in, so it follows any change to them.
            const QVector<TSaleLine> lines{rose, gypsophila, card};
            sale.FSaleSumPay = SaleTotal(lines);
            const QImage logo = LoadReceiptLogo();
            QLabel w;
            w.setObjectName(QStringLiteral("receipt"));
            w.setStyleSheet(QStringLiteral("background: white;"));
            // The logo flag is true only when `LoadReceiptLogo` returned an image. The label is
            // sized to the rendered paper, so the grab is exactly the receipt.
            const QImage paper = RenderReceiptImage(ReceiptLayout(sale, UserInfo(), ReceiptLines(lines), !logo.isNull()), logo, 8);
            w.setPixmap(QPixmap::fromImage(paper));
            w.setFixedSize(paper.size());
            shoot(w, QStringLiteral("receipt"));
        }
        {
            TFrmCustGroupCode w(dm.Database);
            shoot(w, QStringLiteral("customer-groups"));
            // Each catalogue window is shot twice: as it opens, and after its edit button has been
            // clicked.
            w.btnEditClick();
            shoot(w, QStringLiteral("customer-groups-edit"));
        }
        {
            TFrmGoodsCode w(dm.Database);
            shoot(w, QStringLiteral("goods-catalogue"));
            w.btnEditClick();
            shoot(w, QStringLiteral("goods-catalogue-edit"));
        }
        {
            TFrmViewGoodsJaego w(dm.Database);
            // The date is set before `btnOpenClick`, so the stock is opened with that date.
            w.edtDate->setDate(QDate(2024, 12, 31));
            w.btnOpenClick();
            shoot(w, QStringLiteral("goods-stock"));
        }
        {
            // A shop's own list, as it would be kept in a spreadsheet, read but not yet added.
            GridTable list;
            list.titles = GoodsImportTitles();
            const auto text = [](const QString& s) { return GridCell{s, std::nullopt, false}; };
            const auto number = [](double v) { return GridCell{QString::number(v), v, true}; };
            const char* const names[] = {"장미 (빨강)", "튤립 (노랑)", "안개꽃 한단", "카네이션 바구니", "호접란 화분",
                                         "축하 리본", "꽃다발 포장지", "다육이 미니화분"};
            for (int i = 0; i < 8; ++i) {
                // Rows 2 and 5 (i % 3 == 2) get no barcode. The others get "88012345670" followed
                // by 10+i, for example "8801234567010" for i = 0. For i = 7, the four prices are
                // 11500, 19500, 18700 and 17900, and the last column is 45.
                const QString barcode = i % 3 == 2 ? QString() : QStringLiteral("88012345670%1").arg(10 + i);
                list.rows.append({number(i + 1), text(QString::fromUtf8(names[i])), text(barcode),
                                  text(i % 2 ? QStringLiteral("1단") : QStringLiteral("1개")), number(1000 + i * 1500),
                                  number(2000 + i * 2500), number(1900 + i * 2400), number(1800 + i * 2300),
                                  number(10 + i * 5)});
            }
            const QString file = QDir(root.path()).filePath(QStringLiteral("상품목록.xls"));
            TFrmLoadGoodsCode w(dm.Database);
            // A failed write or read is counted, but the window is still shot in whatever state it
            // is left in.
            if (!WriteGridFile(list, GridExportFormat::Xls, file) || !w.ReadFile(file))
                ++g_failures;
            shoot(w, QStringLiteral("goods-import"));
        }
        {
            TFrmCustomInfo w(dm.Database);
            // One window shows a customer from the generated shop, and a second window shows a new
            // record that opens with a name and card number already filled in.
            w.OpenCustomer(7);
            shoot(w, QStringLiteral("customer-record"));
            TFrmCustomInfo fresh(dm.Database);
            fresh.OpenNew(-1, QStringLiteral("홍길동"), QStringLiteral("0001234"));
            shoot(fresh, QStringLiteral("customer-record-new"));
        }
        {
            // A telephone search, as the quick search box opens it.
            TFrmFindCustomer w(dm.Database, TFindCustomerArgs{QStringLiteral("12")});
            shoot(w, QStringLiteral("customer-search"));
        }
        // The data module is destroyed inside the try, so an exception it throws is still reported
        // and ends the run with 1.
        dm.DataModuleDestroy();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Dialogs::install(nullptr);
    // Exits with 0 only when every picture was saved and the goods list was written and read back.
    return g_failures == 0 ? 0 : 1;
}
