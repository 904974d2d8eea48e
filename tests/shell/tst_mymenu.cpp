#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/SharedRecords.h"
#include "db/Dm.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFiles.h"
#include "shell/MdiTabBar.h"
#include "shell/MyMenu.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QtTest>
#include <stdexcept>

namespace {

struct Launch {
    QString program;
    QStringList args;
    QString folder;
};

class RecordingLauncher : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& args, const QString& folder) override
    {
        launches.push_back({program, args, folder});
        return succeed;
    }
    std::vector<Launch> launches;
    bool succeed = true;
};

// The main window's parts as the hub sees them.
struct Shell {
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    TMdiTabBar* tabs = new TMdiTabBar(area);
    TMyMenu hub{&main, area, tabs};
    Shell()
    {
        main.setCentralWidget(area);
        main.setMenuWidget(tabs);
        main.resize(1000, 700);
        main.show();
    }
    int windows() const { return int(area->subWindowList().size()); }
};

// A stand-in work window: a plain widget named after the window it replaces.
TMyMenu::Factory testWindow(const char* name, int* created = nullptr, QStringList* texts = nullptr)
{
    return [=](TMyMenu&, const TMyMenu::OpenArgs& args) {
        if (created)
            ++*created;
        if (texts)
            texts->push_back(args.text);
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        auto* pet = new QCheckBox(w);
        pet->setObjectName(QStringLiteral("PetCardIN"));
        pet->setChecked(args.isPet);
        return TMyMenu::Created{w, true};
    };
}

// A modal stand-in that closes itself with `result` as soon as its loop runs.
TMyMenu::Factory testDialog(int result, const QVariant& selected = {}, int* created = nullptr)
{
    return [=](TMyMenu& hub, const TMyMenu::OpenArgs&) {
        if (created)
            ++*created;
        auto* d = new QDialog(hub.FOwnerForm);
        if (selected.isValid())
            d->setProperty("selectedKey", selected);
        QMetaObject::invokeMethod(d, [d, result] { d->done(result); }, Qt::QueuedConnection);
        return TMyMenu::Created{d, true};
    };
}

void closeAndDelete(QMdiSubWindow* w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const QString kNotReady = QStringLiteral("준비 중인 기능입니다.");

} // namespace

class TstMyMenu : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        SetSinglePcMode(false);
        Application::ResetTermination();
        launcher_ = std::make_shared<RecordingLauncher>();
        ProcessLauncher::install(launcher_);
    }
    void cleanup()
    {
        ProcessLauncher::install(nullptr);
        TMyMenu::setUrlOpener(nullptr);
        Application::ResetTermination();
        env_.reset();
    }

    void keyedCustomerWindowsOncePerNumber()
    {
        Shell s;
        int created = 0;
        s.hub.registerWindow(QStringLiteral("ViewCustomer"), TMyMenu::Kind::Keyed, 3,
                             testWindow("TFrmCustomSalesInfo", &created));
        s.hub.ViewCustomer(17);
        s.hub.ViewCustomer(17, QStringLiteral("0000017"), true);
        QCOMPARE(created, 1);
        QCOMPARE(s.windows(), 1);
        QCOMPARE(s.tabs->count(), 1);
        QCOMPARE(s.tabs->iconIndexAt(0), 3);
        QMdiSubWindow* first = s.hub.FindChild(QStringLiteral("ViewCustomer"), 17);
        QVERIFY(first);
        QCOMPARE(first->widget()->property("Tag").toLongLong(), 17);
        // The second request only tells the open window that the card lies in the terminal.
        QVERIFY(first->widget()->findChild<QCheckBox*>(QStringLiteral("PetCardIN"))->isChecked());

        s.hub.ViewCustomer(18);
        QCOMPARE(created, 2);
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.tabs->count(), 2);

        // A minimized window comes back at normal size.
        first->showMinimized();
        s.hub.ViewCustomer(17);
        QCOMPARE(created, 2);
        QVERIFY(!first->isMinimized());
        QCOMPARE(s.area->activeSubWindow(), first);
    }

    void customerNotFoundHasNoTab()
    {
        Shell s;
        s.hub.registerWindow(QStringLiteral("ViewCustomer"), TMyMenu::Kind::Keyed, 3,
                             [](TMyMenu&, const TMyMenu::OpenArgs&) { return TMyMenu::Created{new QWidget, false}; });
        s.hub.ViewCustomer(99);
        QCOMPARE(s.windows(), 1);
        QCOMPARE(s.tabs->count(), 0);
    }

    void customerWindowSettingsByGrade_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("isPet");
        QTest::newRow("master") << 1 << true << false;
        QTest::newRow("staff, card in") << 2 << true << true;
        QTest::newRow("master, customer gone") << 1 << false << true;
    }
    void customerWindowSettingsByGrade()
    {
        QFETCH(int, grade);
        QFETCH(bool, found);
        QFETCH(bool, isPet);
        LogInInfo().FLevel = grade;
        Shell s;
        s.hub.registerWindow(QStringLiteral("ViewCustomer"), TMyMenu::Kind::Keyed, 3,
                             [found](TMyMenu&, const TMyMenu::OpenArgs&) {
                                 auto* w = new QWidget;
                                 auto* del = new QPushButton(w);
                                 del->setObjectName(QStringLiteral("btnCustDelete"));
                                 del->setEnabled(false);
                                 auto* bar = new QStatusBar(w);
                                 bar->setObjectName(QStringLiteral("StatusBar"));
                                 auto* pet = new QCheckBox(w);
                                 pet->setObjectName(QStringLiteral("PetCardIN"));
                                 return TMyMenu::Created{w, found};
                             });
        s.hub.ViewCustomer(8, QStringLiteral("0000008"), isPet);
        QWidget* w = s.hub.FindChild(QStringLiteral("ViewCustomer"), 8)->widget();
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("btnCustDelete"))->isEnabled(), found && grade == 1);
        QCOMPARE(w->findChild<QCheckBox*>(QStringLiteral("PetCardIN"))->isChecked(), found && isPet);
        if (found)   // a window of a missing customer is left as it was made
            QCOMPARE(w->findChild<QStatusBar*>(QStringLiteral("StatusBar"))->isVisible(), isPet);
        QCOMPARE(s.tabs->count(), found ? 1 : 0);
        LogInInfo().FLevel = 3;
    }

    void singletonBroughtForward()
    {
        Shell s;
        int created = 0;
        s.hub.registerWindow(QStringLiteral("GoodsCode"), TMyMenu::Kind::Singleton, 5, testWindow("TFrmGoodsCode", &created));
        s.hub.registerWindow(QStringLiteral("Account"), TMyMenu::Kind::Singleton, 10, testWindow("TFrmAccount"));
        s.hub.GoodsCode();
        s.hub.Account();
        s.hub.GoodsCode();
        QCOMPARE(created, 1);
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.area->activeSubWindow(), s.hub.FindChild(QStringLiteral("GoodsCode")));
        QCOMPARE(s.tabs->iconIndexAt(s.tabs->tabOf(s.hub.FindChild(QStringLiteral("GoodsCode")))), 5);
        // The caption of the window stands in the frame and the tab.
        QCOMPARE(s.hub.FindChild(QStringLiteral("GoodsCode"))->windowTitle(), QStringLiteral("상품코드 관리"));
    }

    void childOpensAtItsDesignedSize()
    {
        Shell s;
        s.hub.registerWindow(QStringLiteral("Employee"), TMyMenu::Kind::Singleton, 8, [](TMyMenu&, const TMyMenu::OpenArgs&) {
            auto* w = new QWidget;
            auto* layout = new QVBoxLayout(w);
            layout->addWidget(new QLineEdit(w));
            w->resize(640, 480);
            return TMyMenu::Created{w, true};
        });
        s.hub.Employee();
        QMdiSubWindow* sub = s.hub.FindChild(QStringLiteral("Employee"));
        QVERIFY(sub);
        QCOMPARE(sub->widget()->size(), QSize(640, 480));
    }

    void tabFollowsCaptionAndGoesWithWindow()
    {
        Shell s;
        s.hub.registerWindow(QStringLiteral("ViewCustomer"), TMyMenu::Kind::Keyed, 3, testWindow("TFrmCustomSalesInfo"));
        s.hub.ViewCustomer(5);
        s.hub.ViewCustomer(6);
        QMdiSubWindow* five = s.hub.FindChild(QStringLiteral("ViewCustomer"), 5);
        QMdiSubWindow* six = s.hub.FindChild(QStringLiteral("ViewCustomer"), 6);
        five->widget()->setWindowTitle(QStringLiteral("홍길동"));
        QCOMPARE(s.tabs->tabText(s.tabs->tabOf(five)), QStringLiteral("홍길동"));
        s.hub.CustFormCaptionChanged(6, QStringLiteral("김철수"));
        QCOMPARE(s.tabs->tabText(s.tabs->tabOf(six)), QStringLiteral("김철수"));
        s.hub.CustFormCaptionChanged(7, QStringLiteral("nobody"));   // none open: nothing happens

        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        closeAndDelete(five);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.front().at(0).toInt(), 1);
        QCOMPARE(s.windows(), 1);
        QCOMPARE(s.tabs->count(), 1);
        QCOMPARE(s.tabs->windowAt(0), six);
        // A closed window is opened anew.
        s.hub.ViewCustomer(5);
        QCOMPARE(s.tabs->count(), 2);
    }

    void newCustomerNameQuestion_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("notified");
        QTest::newRow("cancel") << true << false << false << int(MsgResult::No) << false << false;
        QTest::newRow("new name") << false << false << false << int(MsgResult::No) << true << false;
        QTest::newRow("known name, yes") << false << true << false << int(MsgResult::Yes) << true << false;
        QTest::newRow("known name, no") << false << true << false << int(MsgResult::No) << false << true;
        QTest::newRow("database error") << false << false << true << int(MsgResult::No) << false << true;
    }
    void newCustomerNameQuestion()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, exists);
        QFETCH(bool, fails);
        QFETCH(int, answer);
        QFETCH(bool, created);
        QFETCH(bool, notified);
        Shell s;
        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        int made = 0;
        QStringList names;
        s.hub.registerWindow(QStringLiteral("NewCustomer"), TMyMenu::Kind::NewRecord, 0,
                             testWindow("TFrmCustomInfo", &made, &names));
        QStringList checked;
        s.hub.setCustomerNameCheck([&](const QString& name) {
            checked << name;
            if (fails)
                throw std::runtime_error("lock conflict");
            return exists;
        });
        ScriptedDialogs& d = env_->dialogs();
        if (cancel)
            d.answerCancel();
        else
            d.answerText(QStringLiteral("홍길동"));
        d.answer(MsgResult(answer));

        s.hub.ViewCustomer(-1);

        QCOMPARE(d.shown().front().kind, ScriptedDialogs::Kind::Input);
        QCOMPARE(d.shown().front().title, QStringLiteral("신규 등록"));
        QCOMPARE(d.shown().front().text, QStringLiteral("성명을 입력하세요"));
        if (cancel) {
            QVERIFY(checked.isEmpty());
        } else {
            QCOMPARE(checked, QStringList({QStringLiteral("홍길동")}));
        }
        if (exists) {
            QCOMPARE(d.shown().at(1).text, QStringLiteral("이미 등록된 이름이 있습니다.\r\n\r\n등록할까요?"));
            QCOMPARE(d.shown().at(1).buttons, MsgButtons::YesNo);
        }
        if (fails) {
            QCOMPARE(d.last()->title, QStringLiteral("성명 확인 오류 알림"));
            QCOMPARE(d.last()->icon, MsgIcon::Error);
            QCOMPARE(d.last()->text, QStringLiteral("lock conflict"));
        }
        QCOMPARE(made, created ? 1 : 0);
        QCOMPARE(s.windows(), created ? 1 : 0);
        if (created) {
            QCOMPARE(names, QStringList{QStringLiteral("홍길동")});
            QMdiSubWindow* w = s.area->subWindowList().front();
            QCOMPARE(w->windowTitle(), QStringLiteral("신규 등록 []"));
            QCOMPARE(s.tabs->iconIndexAt(s.tabs->tabOf(w)), 0);
        }
        // The notification arrives later, never inside the call.
        QCOMPARE(spy.count(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), notified ? 1 : 0);
        if (notified)
            QCOMPARE(spy.front().at(0).toInt(), 1);
    }

    void newCustomerFromCardAlwaysNewWindow()
    {
        Shell s;
        s.hub.registerWindow(QStringLiteral("NewCustomer"), TMyMenu::Kind::NewRecord, 0, testWindow("TFrmCustomInfo"));
        s.hub.setCustomerNameCheck([](const QString&) { return false; });
        env_->dialogs().answerText(QStringLiteral("가"));
        env_->dialogs().answerText(QStringLiteral("나"));
        s.hub.ViewCustomer(0, QStringLiteral("1234567"), true);
        s.hub.ViewCustomer(0, QStringLiteral("1234567"), true);
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.area->subWindowList().front()->windowTitle(), QStringLiteral("신규 등록 [1234567]"));
    }

    void walkInSaleCreatedEachTime()
    {
        VarenIni::setSimpleMode(true);
        Shell s;
        std::vector<bool> modes;
        s.hub.registerWindow(QStringLiteral("NoneCustSales"), TMyMenu::Kind::NewRecord, 12,
                             [&](TMyMenu&, const TMyMenu::OpenArgs& args) {
                                 modes.push_back(args.simpleMode);
                                 return TMyMenu::Created{new QWidget, true};
                             });
        s.hub.NoneCustSales();
        s.hub.NoneCustSales();
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.tabs->count(), 2);
        QCOMPARE(modes, (std::vector<bool>{true, true}));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(s.tabs->iconIndexAt(i), 12);
            QCOMPARE(s.tabs->tabText(i), QStringLiteral("미등록 고객 매출 등록"));
        }
    }

    void backupInSharedMode_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("backups");
        QTest::newRow("no keeps the windows") << int(MsgResult::No) << 3 << 0;
        QTest::newRow("yes closes them first") << int(MsgResult::Yes) << 0 << 1;
    }
    void backupInSharedMode()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        QFETCH(int, backups);
        Shell s;
        s.hub.registerWindow(QStringLiteral("ViewCustomer"), TMyMenu::Kind::Keyed, 3, testWindow("TFrmCustomSalesInfo"));
        int shown = 0;
        int openWhenShown = -1;
        s.hub.registerWindow(QStringLiteral("Backup"), TMyMenu::Kind::Modal, -1, [&](TMyMenu&, const TMyMenu::OpenArgs&) {
            ++shown;
            openWhenShown = s.windows();
            return TMyMenu::Created{};
        });
        s.hub.ViewCustomer(1);
        s.hub.ViewCustomer(2);
        s.hub.ViewCustomer(3);
        env_->dialogs().answer(MsgResult(answer));
        s.hub.Backup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().last()->text, QStringLiteral("사용중인 모든 화면을 종료합니다.\r\n종료할까요?"));
        QCOMPARE(env_->dialogs().last()->buttons, MsgButtons::YesNo);
        QCOMPARE(s.windows(), left);
        QCOMPARE(s.tabs->count(), left);
        QCOMPARE(shown, backups);
        if (backups)
            QCOMPARE(openWhenShown, 0);
    }

    void backupWithoutWindowsOrSinglePc_data()
    {
        QTest::addColumn<bool>("singlePc");
        QTest::newRow("shared") << false;
        QTest::newRow("single PC") << true;
    }
    void backupWithoutWindowsOrSinglePc()
    {
        QFETCH(bool, singlePc);
        SetSinglePcMode(singlePc);
        Shell s;
        QStringList ran;
        for (const QString& name : {QStringLiteral("Backup"), QStringLiteral("LocalBackup")})
            s.hub.registerWindow(name, TMyMenu::Kind::Modal, -1, [&ran, name](TMyMenu&, const TMyMenu::OpenArgs&) {
                ran << name;
                return TMyMenu::Created{};
            });
        s.hub.Backup();
        QCOMPARE(ran, QStringList{singlePc ? QStringLiteral("LocalBackup") : QStringLiteral("Backup")});
        QVERIFY(env_->dialogs().shown().empty());
        SetSinglePcMode(false);
    }

    void unregisteredShowsNoticeOnly_data()
    {
        QTest::addColumn<int>("op");
        const char* names[] = {"GoodsCode", "Report", "Schedule", "CustGroupCode", "Login", "About", "ViewCompany",
                               "FindCustomer", "NoneCustSales", "Backup", "DownloadUtil"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void unregisteredShowsNoticeOnly()
    {
        QFETCH(int, op);
        Shell s;
        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        const std::function<void(TMyMenu&)> ops[] = {
            [](TMyMenu& h) { h.GoodsCode(); },     [](TMyMenu& h) { h.Report(); },
            [](TMyMenu& h) { h.Schedule(); },      [](TMyMenu& h) { h.CustGroupCode(); },
            [](TMyMenu& h) { h.Login(); },         [](TMyMenu& h) { h.About(); },
            [](TMyMenu& h) { h.ViewCompany(4); },  [](TMyMenu& h) { h.FindCustomer(QStringLiteral("010")); },
            [](TMyMenu& h) { h.NoneCustSales(); }, [](TMyMenu& h) { h.Backup(); },
            [](TMyMenu& h) { h.DownloadUtil(); },
        };
        ops[op](s.hub);
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Information);
        QCOMPARE(env_->dialogs().last()->text, kNotReady);
        QCOMPARE(s.windows(), 0);
        QCOMPARE(s.tabs->count(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 0);
    }

    void findCustomerOpensChosen_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(QDialog::Accepted);
        QTest::newRow("cancel") << int(QDialog::Rejected);
    }
    void findCustomerOpensChosen()
    {
        QFETCH(int, result);
        Shell s;
        s.hub.registerWindow(QStringLiteral("FindCustomer"), TMyMenu::Kind::Modal, -1, testDialog(result, 42));
        s.hub.registerWindow(QStringLiteral("ViewCustomer"), TMyMenu::Kind::Keyed, 3, testWindow("TFrmCustomSalesInfo"));
        s.hub.FindCustomer();
        QCOMPARE(s.hub.FindChild(QStringLiteral("ViewCustomer"), 42) != nullptr, result == QDialog::Accepted);
        // The dialog is gone after use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.main.findChildren<QDialog*>().isEmpty());
    }

    void progUpdateStartsUtility()
    {
        Shell s;
        env_->writeFile(ProgramFiles::platformName(QStringLiteral("VarenUtil.exe")), "#!");
        s.hub.ProgUpdate();
        QCOMPARE(launcher_->launches.size(), size_t(1));
        const Launch& l = launcher_->launches.front();
        QCOMPARE(QFileInfo(l.program).canonicalFilePath(),
                 QFileInfo(ProgramFiles::programPath(QStringLiteral("VarenUtil.exe"))).canonicalFilePath());
        QCOMPARE(l.args, QStringList{ProgramFiles::designName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())});
        QVERIFY(l.args.front().endsWith(QLatin1String(".exe")));
        QCOMPARE(l.folder, AppPaths::programFolder());
        QVERIFY(Application::Terminated());
        QVERIFY(env_->dialogs().shown().empty());
    }

    void progUpdateUtilityFailsToStart()
    {
        Shell s;
        env_->writeFile(ProgramFiles::platformName(QStringLiteral("VarenUtil.exe")), "#!");
        launcher_->succeed = false;
        s.hub.ProgUpdate();
        QVERIFY(!Application::Terminated());
        QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Error);
    }

    void progUpdateWithoutUtilityOffersDownload_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MsgResult::Yes);
        QTest::newRow("no") << int(MsgResult::No);
    }
    void progUpdateWithoutUtilityOffersDownload()
    {
        QFETCH(int, answer);
        Shell s;
        std::vector<TMyMenu::OpenArgs> downloads;
        s.hub.registerWindow(QStringLiteral("UrlDownLoad"), TMyMenu::Kind::Modal, -1,
                             [&](TMyMenu&, const TMyMenu::OpenArgs& args) {
                                 downloads.push_back(args);
                                 return TMyMenu::Created{};
                             });
        env_->dialogs().answer(MsgResult(answer));
        s.hub.ProgUpdate();
        QCOMPARE(env_->dialogs().shown().front().text, QStringLiteral("Varen 유틸리티가 없습니다.\r\n다운받으겠습니까?"));
        QVERIFY(launcher_->launches.empty());
        QVERIFY(!Application::Terminated());
        QCOMPARE(downloads.size(), size_t(answer == int(MsgResult::Yes) ? 1 : 0));
        if (!downloads.empty()) {
            QCOMPARE(downloads.front().targetFileName, QStringLiteral("VarenUtil.exe"));
            QCOMPARE(downloads.front().explanation, QStringLiteral("Varen 유틸리티를 다운로드 합니다."));
        }
    }

    void helpOpensFileOrOffersDownload()
    {
        Shell s;
        QList<QUrl> opened;
        TMyMenu::setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        std::vector<TMyMenu::OpenArgs> downloads;
        s.hub.registerWindow(QStringLiteral("UrlDownLoad"), TMyMenu::Kind::Modal, -1,
                             [&](TMyMenu&, const TMyMenu::OpenArgs& args) {
                                 downloads.push_back(args);
                                 return TMyMenu::Created{};
                             });
        env_->dialogs().answer(MsgResult::Yes);
        s.hub.Help();
        QCOMPARE(env_->dialogs().last()->text,
                 QStringLiteral("Varen 고객관리 도움말 파일이  없습니다.\r\n다운받으겠습니까?"));
        QCOMPARE(downloads.size(), size_t(1));
        QCOMPARE(downloads.front().targetFileName, QStringLiteral("varenstd.chm"));
        QCOMPARE(downloads.front().explanation, QStringLiteral("Varen 고객관리 도움말 파일를 다운로드 합니다."));
        QVERIFY(opened.isEmpty());

        env_->writeFile(QStringLiteral("varenstd.chm"), "help");
        s.hub.Help();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QFileInfo(opened.front().toLocalFile()).fileName(), QStringLiteral("varenstd.chm"));
        QCOMPARE(downloads.size(), size_t(1));
    }

    void notificationIsQueued()
    {
        Shell s;
        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        s.hub.PostNotify(3, 1234);
        QCOMPARE(spy.count(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.front().at(0).toInt(), 3);
        QCOMPARE(spy.front().at(1).toLongLong(), 1234);
        QCOMPARE(TMyMenu::current(), &s.hub);
        QVERIFY(s.hub.isRegistered(QStringLiteral("ReCalculateDays")));
    }

    void clickingTabActivatesWindow()
    {
        Shell s;
        s.hub.registerWindow(QStringLiteral("ViewCustomer"), TMyMenu::Kind::Keyed, 3, testWindow("TFrmCustomSalesInfo"));
        s.hub.ViewCustomer(1);
        s.hub.ViewCustomer(2);
        QMdiSubWindow* one = s.hub.FindChild(QStringLiteral("ViewCustomer"), 1);
        one->showMinimized();
        emit s.tabs->tabBarClicked(s.tabs->tabOf(one));
        QVERIFY(!one->isMinimized());
        QCOMPARE(s.area->activeSubWindow(), one);
    }

private:
    std::unique_ptr<TestEnv> env_;
    std::shared_ptr<RecordingLauncher> launcher_;
};

QTEST_MAIN(TstMyMenu)
#include "tst_mymenu.moc"
