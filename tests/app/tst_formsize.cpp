/*
 * Exercises the component that saves and restores a top-level window's position, size and
 * maximized state under a named section of an INI file, or under a registry key. Pure geometry
 * rules are checked through FormGeometry::keepOnDesktop and FormGeometry::restoredBounds against
 * lists of monitor rectangles. The other tests build a window, attach a TFormSize to it and check
 * its bounds after Restore or LoadFormSettings. They also check the stored values after close,
 * destruction or SaveFormSettings. Each test runs in a fresh TestEnv with the working folder
 * switched to its program folder, so relative save names and the default FORM.INI land there.
 */
#include "app/Dialogs.h"
#include "app/FormSize.h"
#include "app/IniFile.h"
#include "platform/Registry.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

namespace {

// Left/Top/Right/Bottom as stored.
QRect ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QSize(r - l, b - t)); }

// A 1920 by 1080 monitor at the origin, used as the primary in the table-driven cases.
const QRect primary = ltrb(0, 0, 1920, 1080);
// 1280 by 1024, so its right edge is 3200 and its bottom is shorter than the primary's.
const QRect second = ltrb(1920, 0, 3200, 1024);   // right of the primary
const QRect leftOfPrimary = ltrb(-1920, 0, 0, 1080);

// Available geometry excludes areas the system reserves, such as taskbars, so expected bounds in
// the window tests are clamped to it rather than to the full screen.
QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A window as the program's windows are: named, designed bounds, one geometry component.
std::unique_ptr<QWidget> makeForm(const QString& name, const QRect& designed)
{
    // No parent, so the widget is a top-level window, which the component requires.
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    w->move(designed.topLeft());
    w->resize(designed.size());
    return w;
}

// Writes Right and Bottom as x + width and y + height, matching the exclusive edges ltrb reads
// back.
void writeBounds(const QString& file, const QString& section, const QRect& r, bool maximized)
{
    IniFile ini(file);
    QVERIFY(ini.writeInteger(section, QStringLiteral("Left"), r.x()));
    QVERIFY(ini.writeInteger(section, QStringLiteral("Top"), r.y()));
    QVERIFY(ini.writeInteger(section, QStringLiteral("Right"), r.x() + r.width()));
    QVERIFY(ini.writeInteger(section, QStringLiteral("Bottom"), r.y() + r.height()));
    QVERIFY(ini.writeBool(section, QStringLiteral("Maximized"), maximized));
}

// A missing key reads as -99999, so an absent value shows up as a plainly wrong rectangle in a
// comparison instead of passing as zero.
QRect readBounds(const QString& file, const QString& section)
{
    const IniFile ini(file);
    const int l = ini.readInteger(section, QStringLiteral("Left"), -99999);
    const int t = ini.readInteger(section, QStringLiteral("Top"), -99999);
    const int r = ini.readInteger(section, QStringLiteral("Right"), -99999);
    const int b = ini.readInteger(section, QStringLiteral("Bottom"), -99999);
    return ltrb(l, t, r, b);
}

// pos() is the frame origin for a top-level window while size() is the client area, so this pairs
// them the same way in every comparison.
QRect bounds(const QWidget* w) { return QRect(w->pos(), w->size()); }

} // namespace

class TestFormSize : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keepOnDesktop_data();
    void keepOnDesktop();
    void maximizedTakesNearestMonitor_data();
    void maximizedTakesNearestMonitor();

    void roundTripThroughVarenstdIni();
    void savedWhenDestroyedWhileShown();
    void defaultsWhenAbsent();
    void restoredWindowIsKeptOnTheScreen();
    void maximizedOnMissingMonitorOpensMaximized();
    void savePositionAndSizeSwitches();
    void damagedSizeKeepsDesignedSize();
    void sectionNames_data();
    void sectionNames();
    void registryLocation();
    void mdiChildRestoredBeforeEmbedding();
    void mdiChildSavedWhenClosed();
    void embeddedFormNeitherReadsNorWrites();
    void refusals();
    void brokenFileReportedOncePerRun_data();
    void brokenFileReportedOncePerRun();

private:
    // Recreated in init and dropped in cleanup, so no file or recorded dialog leaks from one test
    // into the next.
    std::unique_ptr<TestEnv> env_;
    // The working folder before init switches it, put back in cleanup.
    QString oldCwd_;
};

// The environment must exist before the working folder is switched to its program folder.
void TestFormSize::init()
{
    env_ = std::make_unique<TestEnv>();
    oldCwd_ = QDir::currentPath();
    // ".\varenstd.ini" means the working folder, which is the program folder.
    QVERIFY(QDir::setCurrent(env_->programFolder()));
}

// Clearing the registry store file undoes the redirection that registryLocation sets up, so later
// tests use the default store.
void TestFormSize::cleanup()
{
    QDir::setCurrent(oldCwd_);
    Registry::setStoreFile(QString());
    env_.reset();
}

// Each row gives a saved rectangle, whether it was maximized, the monitors present and the bounds
// expected after keeping it on the desktop.
void TestFormSize::keepOnDesktop_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");

    const QList<QRect> one{primary};
    QTest::newRow("inside stays") << ltrb(100, 50, 900, 650) << false << one << ltrb(100, 50, 900, 650);
    QTest::newRow("right edge exactly on desktop stays")
        << ltrb(1120, 0, 1920, 600) << false << one << ltrb(1120, 0, 1920, 600);
    // 800 wide, so the right edge is pulled back to 1920 and the left becomes 1920 - 800 = 1120.
    QTest::newRow("right beyond desktop width moves left")
        << ltrb(1500, 100, 2300, 700) << false << one << ltrb(1120, 100, 1920, 700);
    QTest::newRow("left beyond left edge moves right")
        << ltrb(-300, 100, 500, 700) << false << one << ltrb(0, 100, 800, 700);
    // 600 high, so the bottom is pulled back to 1080 and the top becomes 1080 - 600 = 480.
    QTest::newRow("bottom beyond desktop height moves up")
        << ltrb(100, 800, 900, 1400) << false << one << ltrb(100, 480, 900, 1080);
    QTest::newRow("top above top edge moves down")
        << ltrb(100, -200, 900, 400) << false << one << ltrb(100, 0, 900, 600);
    // A maximized window overhanging the right edge is left alone, while the next row shows it is
    // still pushed back from the left.
    QTest::newRow("maximized window not moved left")
        << ltrb(1500, 100, 2300, 700) << true << one << ltrb(1500, 100, 2300, 700);
    // The 8-pixel overhang on the left and top is removed by shifting, not shrinking: the size
    // stays 1936 by 1096, so the far edges move out to 1936 and 1096.
    QTest::newRow("maximized window still moved right")
        << ltrb(-8, -8, 1928, 1088) << true << one << ltrb(0, 0, 1936, 1096);
    // 2400 is wider than 1920. Aligning the right edge with 1920 would put the left at -480, but
    // the result has left 0, so the left edge wins when both cannot fit.
    QTest::newRow("wider than desktop keeps the left edge")
        << ltrb(100, 0, 2500, 600) << false << one << ltrb(0, 0, 2400, 600);
    QTest::newRow("on the second monitor stays")
        << ltrb(2000, 100, 2800, 700) << false << QList<QRect>{primary, second} << ltrb(2000, 100, 2800, 700);
    // With only the primary, the desktop ends at 1920, so the 800-wide window is shifted to 1120
    // exactly as in the single-monitor case.
    QTest::newRow("second monitor gone moves back")
        << ltrb(2000, 100, 2800, 700) << false << one << ltrb(1120, 100, 1920, 700);
    // A monitor left of the primary one: the desktop starts at -1920 and ends at 1920.
    QTest::newRow("monitor left of primary keeps negative left")
        << ltrb(-1500, 100, -700, 700) << false << QList<QRect>{primary, leftOfPrimary}
        << ltrb(-1500, 100, -700, 700);
    // The desktop's right edge is still 1920 with a monitor on the left, so the clamp gives the
    // same 1120 as the single-monitor row.
    QTest::newRow("monitor left of primary, right beyond right edge")
        << ltrb(1500, 100, 2300, 700) << false << QList<QRect>{primary, leftOfPrimary}
        << ltrb(1120, 100, 1920, 700);
}

// For a window not maximized, restoredBounds must agree with keepOnDesktop, so both entry points
// are checked against one expected rectangle.
void TestFormSize::keepOnDesktop()
{
    QFETCH(QRect, saved);
    QFETCH(bool, maximized);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    QCOMPARE(FormGeometry::keepOnDesktop(saved, maximized, screens), expected);
    if (!maximized)
        QCOMPARE(FormGeometry::restoredBounds(saved, false, screens), expected);
}

// A maximized window restores to the whole rectangle of a single monitor, chosen from where it was
// saved, even when that monitor is gone.
void TestFormSize::maximizedTakesNearestMonitor_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");

    // The saved rectangle overhangs the primary by 8 on every side, the usual maximized frame, and
    // still maps to the primary.
    QTest::newRow("on the primary") << ltrb(-8, -8, 1928, 1088) << QList<QRect>{primary, second} << primary;
    QTest::newRow("on the second") << ltrb(1912, -8, 3208, 1032) << QList<QRect>{primary, second} << second;
    QTest::newRow("second gone, only the primary left")
        << ltrb(1912, -8, 3208, 1032) << QList<QRect>{primary} << primary;
    // No monitor covers the saved rectangle at x 3192, so the monitor nearest to it is chosen: the
    // second, whose right edge is at 3200.
    QTest::newRow("third gone, the second is nearest")
        << ltrb(3192, -8, 4488, 1032) << QList<QRect>{primary, second} << second;
    QTest::newRow("third gone, listed order does not matter")
        << ltrb(3192, -8, 4488, 1032) << QList<QRect>{second, primary} << second;
    // The saved rectangle lies almost entirely left of the origin, and the primary is the nearer
    // of the two that remain.
    QTest::newRow("left monitor gone")
        << ltrb(-1928, -8, 8, 1088) << QList<QRect>{second, primary} << primary;
}

void TestFormSize::maximizedTakesNearestMonitor()
{
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    QCOMPARE(FormGeometry::restoredBounds(saved, true, screens), expected);
}

// Restore applies saved bounds, closing the shown window writes the moved bounds back, and a
// second window reads them unchanged.
void TestFormSize::roundTripThroughVarenstdIni()
{
    const QRect area = screenArea();
    const QRect saved(area.topLeft() + QPoint(30, 40), QSize(320, 240));
    writeBounds(env_->file("varenstd.ini"), "FrmCustomInfo", saved, false);

    // The designed bounds differ from the saved ones, so an equal result can only come from the
    // file.
    auto form = makeForm("FrmCustomInfo", QRect(area.topLeft(), QSize(200, 100)));
    auto* fs = new TFormSize(form.get());
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->Restore();
    QCOMPARE(bounds(form.get()), saved);
    QVERIFY(!form->isMaximized());

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect moved(area.topLeft() + QPoint(50, 60), QSize(300, 200));
    form->move(moved.topLeft());
    form->resize(moved.size());
    // Window managers apply moves asynchronously, so the comparison is retried until the geometry
    // settles before close saves it.
    QTRY_COMPARE(bounds(form.get()), moved);
    form->close();

    QCOMPARE(readBounds(env_->file("varenstd.ini"), "FrmCustomInfo"), moved);
    // Read as a string to check the exact stored form of false.
    QCOMPARE(IniFile(env_->file("varenstd.ini")).readString("FrmCustomInfo", "Maximized"), QString("0"));

    // And it comes back the same in a new window.
    auto again = makeForm("FrmCustomInfo", QRect(area.topLeft(), QSize(200, 100)));
    auto* fs2 = new TFormSize(again.get());
    fs2->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs2->Restore();
    QCOMPARE(bounds(again.get()), moved);
}

// Without setSaveName the component falls back to FORM.INI, and destroying a shown window is
// enough to save it.
void TestFormSize::savedWhenDestroyedWhileShown()
{
    const QRect area = screenArea();
    const QRect designed(area.topLeft() + QPoint(10, 20), QSize(250, 150));
    auto form = makeForm("FrmBlog", designed);
    // Parented to the form, so it is destroyed with the form when form is reset.
    new TFormSize(form.get());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_COMPARE(bounds(form.get()), designed);
    form.reset();

    // Default file: FORM.INI in the working folder.
    QCOMPARE(readBounds(env_->file("FORM.INI"), "FrmBlog"), designed);
}

// With no file, Restore and LoadFormSettings both leave the designed bounds and the normal state
// untouched.
void TestFormSize::defaultsWhenAbsent()
{
    const QRect designed(QPoint(30, 40), QSize(300, 200));
    auto form = makeForm("FrmReport", designed);
    auto* fs = new TFormSize(form.get());
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->Restore();
    fs->LoadFormSettings();
    QCOMPARE(bounds(form.get()), designed);
    QVERIFY(!form->isMaximized());
    // Reading never creates the file.
    QVERIFY(!QFile::exists(env_->file("varenstd.ini")));

    // A file with the section but only some keys: the rest keep the designed values.
    IniFile(env_->file("varenstd.ini")).writeInteger("FrmReport", "Left", 60);
    // Only Left is stored. The size stays 300 by 200 rather than becoming 270 wide, so a missing
    // Right keeps the designed width, not the designed right edge.
    fs->Restore();
    QCOMPARE(bounds(form.get()), QRect(QPoint(60, 40), QSize(300, 200)));
}

// A 300 by 200 window saved 100 pixels before the right edge and 50 before the bottom overhangs
// both. It is pushed back so its right and bottom meet the available area's.
void TestFormSize::restoredWindowIsKeptOnTheScreen()
{
    const QRect area = screenArea();
    // Saved on a wider desktop, beyond this screen's right and bottom edges.
    const QRect saved(area.topLeft() + QPoint(area.width() - 100, area.height() - 50), QSize(300, 200));
    writeBounds(env_->file("varenstd.ini"), "FrmSales", saved, false);
    auto form = makeForm("FrmSales", QRect(area.topLeft(), QSize(100, 100)));
    auto* fs = new TFormSize(form.get());
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->Restore();
    const QRect expected(QPoint(area.x() + area.width() - 300, area.y() + area.height() - 200), QSize(300, 200));
    QCOMPARE(bounds(form.get()), expected);
}

// Saved 200 pixels beyond the right edge of the available area. With that monitor gone, the window
// is set maximized and its bounds become the available area of the nearest screen.
void TestFormSize::maximizedOnMissingMonitorOpensMaximized()
{
    const QRect area = screenArea();
    // Maximized on a monitor right of this one that is no longer attached.
    const QRect saved(QPoint(area.x() + area.width() + 200, area.y()), QSize(1280, 1024));
    writeBounds(env_->file("varenstd.ini"), "FrmGoodsReport", saved, true);
    auto form = makeForm("FrmGoodsReport", QRect(area.topLeft(), QSize(200, 100)));
    auto* fs = new TFormSize(form.get());
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->Restore();
    QVERIFY(form->windowState().testFlag(Qt::WindowMaximized));
    QCOMPARE(bounds(form.get()), area);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->isMaximized());
    QVERIFY(area.contains(form->geometry()));
    form->close();
    // Closing a window that is still maximized keeps the stored flag true.
    QVERIFY(IniFile(env_->file("varenstd.ini")).readBool("FrmGoodsReport", "Maximized", false));
}

// setSaveSize and setSavePosition control what Restore applies and what closing writes.
// SaveFormSettings and LoadFormSettings handle every value regardless.
void TestFormSize::savePositionAndSizeSwitches()
{
    const QString ini = env_->file("varenstd.ini");
    const QRect area = screenArea();
    const QRect designed(area.topLeft() + QPoint(10, 10), QSize(200, 150));

    // Position only: the size stays as designed and is not written.
    writeBounds(ini, "FrmCompanyInfo", QRect(area.topLeft() + QPoint(40, 50), QSize(500, 400)), false);
    auto form = makeForm("FrmCompanyInfo", designed);
    auto* fs = new TFormSize(form.get());
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->setSaveSize(false);
    fs->Restore();
    // The stored 500 by 400 size is ignored and only the position is taken.
    QCOMPARE(bounds(form.get()), QRect(area.topLeft() + QPoint(40, 50), designed.size()));
    // The section is erased before close, so anything found afterwards was written by that close
    // alone.
    QVERIFY(IniFile(ini).eraseSection("FrmCompanyInfo"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->close();
    QVERIFY(IniFile(ini).valueExists("FrmCompanyInfo", "Left"));
    // With size saving off, neither the size edges nor the maximized flag are written.
    QVERIFY(!IniFile(ini).valueExists("FrmCompanyInfo", "Right"));
    QVERIFY(!IniFile(ini).valueExists("FrmCompanyInfo", "Maximized"));

    // Position off: closing writes nothing, the explicit save writes everything.
    QVERIFY(IniFile(ini).eraseSection("FrmCompanyInfo"));
    fs->setSavePosition(false);
    fs->setSaveSize(true);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->close();
    // With position saving off, closing writes nothing at all, not even the size that is still
    // switched on.
    QVERIFY(!IniFile(ini).sectionExists("FrmCompanyInfo"));
    QVERIFY(fs->SaveFormSettings());
    // The explicit save ignores both switches and stores the full current bounds.
    QCOMPARE(readBounds(ini, "FrmCompanyInfo"), bounds(form.get()));

    // Position off: Restore takes the stored size only, LoadFormSettings both.
    writeBounds(ini, "FrmCompanyInfo", QRect(area.topLeft() + QPoint(70, 80), QSize(260, 190)), false);
    form->move(designed.topLeft());
    form->resize(designed.size());
    // Position saving is off, so Restore keeps the designed top-left and takes only the stored 260
    // by 190.
    fs->Restore();
    QCOMPARE(bounds(form.get()), QRect(designed.topLeft(), QSize(260, 190)));
    fs->LoadFormSettings();
    QCOMPARE(bounds(form.get()), QRect(area.topLeft() + QPoint(70, 80), QSize(260, 190)));
}

// Right equal to Left gives zero width and Bottom above Top gives negative height. The stored
// position is kept and the designed 320 by 200 size is used.
void TestFormSize::damagedSizeKeepsDesignedSize()
{
    const QString ini = env_->file("FORM.INI");
    IniFile f(ini);
    f.writeInteger("FrmFindZipcode", "Left", 40);
    f.writeInteger("FrmFindZipcode", "Top", 30);
    f.writeInteger("FrmFindZipcode", "Right", 40);
    f.writeInteger("FrmFindZipcode", "Bottom", 10);
    auto form = makeForm("FrmFindZipcode", QRect(QPoint(0, 0), QSize(320, 200)));
    auto* fs = new TFormSize(form.get());
    fs->Restore();
    QCOMPARE(bounds(form.get()), QRect(QPoint(40, 30), QSize(320, 200)));

    // Values at the ends of the integer range still give a window on the screen.
    f.writeInteger("FrmFindZipcode", "Left", -2147483647 - 1);
    f.writeInteger("FrmFindZipcode", "Top", 2147483647);
    f.writeInteger("FrmFindZipcode", "Right", 2147483647);
    f.writeInteger("FrmFindZipcode", "Bottom", -2147483647 - 1);
    // Edges at the extremes of the 32-bit range must not leave the window off the screen or with
    // an empty size.
    fs->Restore();
    QVERIFY(screenArea().intersects(form->geometry()));
    QVERIFY(form->width() > 0 && form->height() > 0);
}

// The section is the form's object name, then a dash and the user name, then a dash and the
// computer name, each only when its switch is on, in that order.
void TestFormSize::sectionNames_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("machine");
    QTest::addColumn<QString>("expected");
    const QString user = TFormSize::currentUserName();
    const QString host = TFormSize::computerName();
    QTest::newRow("plain") << false << false << QString("FrmSales");
    QTest::newRow("user") << true << false << "FrmSales-" + user;
    QTest::newRow("machine") << false << true << "FrmSales-" + host;
    QTest::newRow("user and machine") << true << true << "FrmSales-" + user + "-" + host;
}

void TestFormSize::sectionNames()
{
    QFETCH(bool, user);
    QFETCH(bool, machine);
    QFETCH(QString, expected);
    // The expected names are built from these values, so empty ones would make the rows
    // meaningless.
    QVERIFY(!TFormSize::currentUserName().isEmpty());
    QVERIFY(!TFormSize::computerName().isEmpty());

    const QRect area = screenArea();
    const QRect designed(area.topLeft() + QPoint(5, 6), QSize(210, 110));
    auto form = makeForm("FrmSales", designed);
    auto* fs = new TFormSize(form.get());
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->setSaveUser(user);
    fs->setSaveMachine(machine);
    QCOMPARE(fs->SectionName(), expected);
    QVERIFY(fs->SaveFormSettings());
    const IniFile ini(env_->file("varenstd.ini"));
    // Saving creates exactly one section, the one named for the current switches.
    QCOMPARE(ini.sections(), QStringList{expected});
    QCOMPARE(readBounds(ini.fileName(), expected), designed);

    // Another user's or machine's geometry is not taken.
    writeBounds(ini.fileName(), "FrmSales-someone-else", QRect(area.topLeft(), QSize(400, 300)), false);
    // Loading looks only in its own section, so the foreign one leaves the designed bounds.
    fs->LoadFormSettings();
    QCOMPARE(bounds(form.get()), designed);
}

void TestFormSize::registryLocation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Points the registry layer at an INI file in a temporary folder, so the test touches no real
    // registry. cleanup clears it again.
    Registry::setStoreFile(dir.filePath("registry.ini"));

    const QRect area = screenArea();
    const QRect designed(area.topLeft() + QPoint(15, 25), QSize(230, 170));
    auto form = makeForm("FrmMain", designed);
    auto* fs = new TFormSize(form.get());
    fs->setLocation(TFormSize::InRegistry);
    fs->setSaveName(QStringLiteral("Software\\Varen"));
    QVERIFY(fs->SaveFormSettings());

    const Registry reg;
    // The save name becomes the key path and the form's name is appended after a backslash to form
    // the key.
    QCOMPARE(reg.readInteger("Software\\Varen\\FrmMain", "Left", -1), designed.x());
    QCOMPARE(reg.readInteger("Software\\Varen\\FrmMain", "Bottom", -1), designed.y() + designed.height());
    // Storing in the registry creates no INI file.
    QVERIFY(!QFile::exists(env_->file("FORM.INI")));

    Registry().writeInteger("Software\\Varen\\FrmMain", "Left", designed.x() + 7);
    fs->LoadFormSettings();
    QCOMPARE(form->x(), designed.x() + 7);
}

// The form is restored before it is wrapped in a subwindow. The subwindow then takes the saved
// bounds, and a later load can maximize it inside the area.
void TestFormSize::mdiChildRestoredBeforeEmbedding()
{
    QMdiArea area;
    area.resize(700, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    const QRect saved = ltrb(30, 20, 330, 220);
    writeBounds(env_->file("varenstd.ini"), "FrmCustomSalesInfo", saved, false);

    // The window restores at the end of its construction, before the hub puts it into the area.
    auto* form = new QWidget;
    form->setObjectName("FrmCustomSalesInfo");
    form->resize(150, 100);
    auto* fs = new TFormSize(form);
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->Restore();
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->show();
    QCOMPARE(bounds(sub), saved);

    // Saved maximized: maximized inside the area.
    writeBounds(env_->file("varenstd.ini"), "FrmCustomSalesInfo", saved, true);
    fs->LoadFormSettings();
    // Maximizing inside the area is applied asynchronously, so the check is retried.
    QTRY_VERIFY(sub->isMaximized());
}

// Both the form and its subwindow delete themselves on close, so the save must happen on the way
// to deletion. The stored bounds are the subwindow's, under the user-suffixed section.
void TestFormSize::mdiChildSavedWhenClosed()
{
    QMdiArea area;
    area.resize(700, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    auto* form = new QWidget;
    form->setObjectName("FrmCompanyBuyInfo");
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    auto* fs = new TFormSize(form);
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    fs->setSaveUser(true);
    sub->show();
    const QRect placed = ltrb(40, 50, 440, 350);
    sub->setGeometry(placed);
    const QString section = fs->SectionName();
    QCOMPARE(section, "FrmCompanyBuyInfo-" + TFormSize::currentUserName());

    QPointer<QMdiSubWindow> watch(sub);
    sub->close();
    // The guarded pointer turns null once the subwindow is deleted, which marks the point the save
    // must already have happened.
    QTRY_VERIFY(watch.isNull());
    QCOMPARE(readBounds(env_->file("varenstd.ini"), section), placed);
    // The default here is true, so passing proves a false was actually written.
    QVERIFY(!IniFile(env_->file("varenstd.ini")).readBool(section, "Maximized", true));
}

// Once the form sits in another window's layout, it is no longer a window of its own. Loading
// leaves it where the layout put it, saving reports failure, and closing the host leaves the
// stored values unchanged.
void TestFormSize::embeddedFormNeitherReadsNorWrites()
{
    writeBounds(env_->file("varenstd.ini"), "FrmSales", ltrb(10, 10, 500, 400), false);
    QWidget host;
    host.resize(600, 400);
    auto* layout = new QVBoxLayout(&host);

    // Created as a window, then embedded in a panel of another window.
    auto* form = new QWidget;
    form->setObjectName("FrmSales");
    auto* fs = new TFormSize(form);
    fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
    layout->addWidget(form);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QRect placed = bounds(form);
    fs->LoadFormSettings();
    QCOMPARE(bounds(form), placed);
    QVERIFY(!fs->SaveFormSettings());
    host.close();
    QCOMPARE(readBounds(env_->file("varenstd.ini"), "FrmSales"), ltrb(10, 10, 500, 400));
}

// The component refuses a second instance on the same form and any parent that is not a top-level
// window, including null, by throwing std::logic_error with a fixed message.
void TestFormSize::refusals()
{
    QWidget form;
    form.setObjectName("FrmBlog");
    new TFormSize(&form);
    try {
        new TFormSize(&form);
        QFAIL("a second component was accepted");
    } catch (const std::logic_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("The form already contains a TFormSize component"));
    }
    // The refused second instance is not left behind as a child of the form.
    QCOMPARE(form.findChildren<TFormSize*>().size(), 1);

    auto* button = new QPushButton(&form);
    for (QWidget* notAForm : {static_cast<QWidget*>(button), static_cast<QWidget*>(nullptr)}) {
        try {
            new TFormSize(notAForm);
            QFAIL("a control was accepted as a form");
        } catch (const std::logic_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("Control parent must be a form!"));
        }
    }
    // Nothing is left attached to the refused button either.
    QVERIFY(button->findChildren<TFormSize*>().isEmpty());
}

// One row stores bytes that are not valid in any encoding, and the other puts a folder where the
// file should be.
void TestFormSize::brokenFileReportedOncePerRun_data()
{
    QTest::addColumn<QString>("broken");
    QTest::newRow("bytes of no encoding") << "bytes";
    QTest::newRow("a folder in its place") << "folder";
}

// varenstd.ini that cannot be rewritten without loss, or not read at all: windows keep their
// designed bounds (or what could be read), the file stays as it was, and the user hears of it once
// in the run, not at every window that opens and closes.
void TestFormSize::brokenFileReportedOncePerRun()
{
    QFETCH(QString, broken);
    const QString path = env_->file("varenstd.ini");
    // "한글" in code page 949 and a byte that is none of it.
    const QByteArray bytes("[FrmSales]\r\nLeft=10\r\nTop=20\r\nName=\xC7\xD1\xB1\xDB\xFF\r\n");
    if (broken == u"bytes")
        env_->writeFile("varenstd.ini", bytes);
    else
        QVERIFY(QDir().mkpath(path));

    const QRect area = screenArea();
    const QRect designed(area.topLeft() + QPoint(30, 40), QSize(300, 200));
    // Two windows open and close in turn, so a second report would show up as a second recorded
    // dialog.
    for (int i = 0; i < 2; ++i) {
        auto form = makeForm("FrmSales", designed);
        auto* fs = new TFormSize(form.get());
        fs->setSaveName(QStringLiteral(".\\varenstd.ini"));
        fs->Restore();
        if (broken == u"bytes")
            QCOMPARE(bounds(form.get()).topLeft(), QPoint(10, 20));
        else
            QCOMPARE(bounds(form.get()), designed);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->move(area.topLeft() + QPoint(50, 60));
        // Saving must fail rather than rewrite the file and lose the unreadable bytes.
        QVERIFY(!fs->SaveFormSettings());
        form->close();
        // After each close the count is still one, including after the second window.
        QTRY_COMPARE(env_->dialogs().shown().size(), size_t(1));
    }
    // Gives a late dialog time to appear before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(env_->dialogs().shown().size(), size_t(1));
    const auto& box = env_->dialogs().shown().front();
    QCOMPARE(box.title, QStringLiteral("설정 파일 오류"));
    QVERIFY2(box.text.contains(QStringLiteral("varenstd.ini")), qPrintable(box.text));
    QCOMPARE(box.icon, MsgIcon::Warning);
    if (broken == u"bytes")
        QCOMPARE(env_->readFile("varenstd.ini"), bytes);
    else
        QVERIFY(QFileInfo(path).isDir());
}

QTEST_MAIN(TestFormSize)
#include "tst_formsize.moc"
