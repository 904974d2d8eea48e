/*
 * Tests the business-information window TFrmUserInfo: each test builds its own TestEnv and a fresh
 * database from SchemaScript, opens the window on that attachment, types into its fields by object
 * name through fill and clicks its buttons. What reached TB_USERINFO is read back through stored
 * on a separate transaction and compared with the row that was typed. Boxes and file choices are
 * scripted by the TestEnv, so any answer is queued before the click that asks for it and the shown
 * list is checked afterwards. The Execute tests connect a whole shop and reach the running window
 * through a zero-delay timer in whileExecuted, while the logo tests save pictures made by
 * twoColours and examine the BMP written to the receipt logo file and the preview label.
 */
#include "app/AppPaths.h"
#include "app/Dialogs.h"
#include "app/SharedRecords.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "shell/FrmUserInfo.h"
#include "shell/UserInfoStore.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/ShopDm.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QtTest>

namespace {

// rows counts every row in the table, and first holds the one with the lowest NUM, left at its
// defaults when the table is empty.
struct Stored {
    int rows = 0;
    TUserInfoRow first;
};

// What TB_USERINFO holds now, read on its own transaction.
Stored stored(fb::Attachment& db)
{
    Stored s;
    fb::Transaction tr(db);
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT NUM, SANGHO, SANO, CEONAME, UPTAE, JONGMOK, ZIPCODE, JUSO1, JUSO2, TEL, DDD, NOTICE "
                                   "FROM TB_USERINFO ORDER BY NUM"));
    q.execute();
    while (q.fetch()) {
        // Each fetch is counted, but only the first fills first; the rest are read past.
        if (s.rows++ > 0)
            continue;
        TUserInfoRow& r = s.first;
        r.NUM = q.field(0).toInt();
        r.SANGHO = q.field(1).toString();
        r.SANO = q.field(2).toString();
        r.CEONAME = q.field(3).toString();
        r.UPTAE = q.field(4).toString();
        r.JONGMOK = q.field(5).toString();
        r.ZIPCODE = q.field(6).toString();
        r.JUSO1 = q.field(7).toString();
        r.JUSO2 = q.field(8).toString();
        r.TEL = q.field(9).toString();
        r.DDD = q.field(10).toString();
        r.NOTICE = q.field(11).toString();
    }
    // Committed before returning, so no transaction of the check stays open while the window
    // saves.
    tr.commit();
    return s;
}

// Sets the eleven text fields by object name; NUM has no field, so a save keeps whichever row key
// the window loaded.
void fill(TFrmUserInfo& w, const TUserInfoRow& r)
{
    child<QLineEdit>(w, "SANGHO")->setText(r.SANGHO);
    child<QLineEdit>(w, "SANO")->setText(r.SANO);
    child<QLineEdit>(w, "CEONAME")->setText(r.CEONAME);
    child<QLineEdit>(w, "UPTAE")->setText(r.UPTAE);
    child<QLineEdit>(w, "JONGMOK")->setText(r.JONGMOK);
    child<QLineEdit>(w, "ZIPCODE")->setText(r.ZIPCODE);
    child<QLineEdit>(w, "JUSO1")->setText(r.JUSO1);
    child<QLineEdit>(w, "JUSO2")->setText(r.JUSO2);
    child<QLineEdit>(w, "TEL")->setText(r.TEL);
    child<QLineEdit>(w, "DDD")->setText(r.DDD);
    child<QLineEdit>(w, "NOTICE")->setText(r.NOTICE);
}

// NUM stays at its default, which the row made on first opening also has, so whole rows compare
// equal after a save; the SANO here passes the number check.
TUserInfoRow koreanRow()
{
    TUserInfoRow r;
    r.SANGHO = QStringLiteral("행복 미용실");
    r.SANO = QStringLiteral("123-45-67891");
    r.CEONAME = QStringLiteral("김영희");
    r.UPTAE = QStringLiteral("서비스");
    r.JONGMOK = QStringLiteral("미용");
    r.ZIPCODE = QStringLiteral("06236");
    r.JUSO1 = QStringLiteral("서울특별시 강남구 테헤란로 1");
    r.JUSO2 = QStringLiteral("2층 201호");
    r.TEL = QStringLiteral("02-555-1234");
    r.DDD = QStringLiteral("02");
    r.NOTICE = QStringLiteral("교환·환불은 7일 이내 영수증 지참");
    return r;
}

// A picture whose left half is red and right half blue.
QImage twoColours(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, width / 2, height, Qt::red);
    // The right half takes the odd column: a width of 5 gives 2 red and 3 blue columns.
    p.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return img;
}

// Runs `whileShown` on the business information window once TFrmUserInfo::Execute shows it.
void whileExecuted(QWidget* parent, const std::function<void(TFrmUserInfo&)>& whileShown)
{
    // The timer fires once, from within the loop Execute runs while the window is shown; only a
    // visible TFrmUserInfo is handed over, and if none is, whileShown never runs.
    QTimer::singleShot(0, [&whileShown] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = qobject_cast<TFrmUserInfo*>(top);
            if (w && w->isVisible())
                whileShown(*w);
        }
    });
    TFrmUserInfo::Execute(parent);
}

} // namespace

class TstUserInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The database engine is prepared once; every test then makes its own TestEnv and database.
    void initTestCase() { FbTestDb::prepareEngine(); }

    void firstOpeningCreatesEmptyRow();
    void saveInsertsThenUpdates();
    void updatesTheExistingRowByItsNum();
    void rowDeletedMeanwhileIsInserted();
    void cancelLeavesTableUnchanged();
    void databaseErrorIsShownAndRolledBack();
    void bizNoCheck_data();
    void bizNoCheck();
    void windowLayout();
    void executeReloadsSharedRecord();
    void centredOnItsParent_data();
    void centredOnItsParent();
    void addressFitsItsBox_data();
    void addressFitsItsBox();

    void logoIsStoredStretched_data();
    void logoIsStoredStretched();
    void logoCancelledOrUnreadable();
    void logoPreview_data();
    void logoPreview();
};

// An empty table gets one default row as soon as the window is constructed, with no box shown.
void TstUserInfo::firstOpeningCreatesEmptyRow()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    QCOMPARE(stored(db.attachment()).rows, 0);
    TFrmUserInfo w(db.attachment());
    QVERIFY(w.Loaded());
    const Stored s = stored(db.attachment());
    QCOMPARE(s.rows, 1);
    QCOMPARE(s.first, TUserInfoRow{});
    QCOMPARE(w.Row(), TUserInfoRow{});
    QVERIFY(env.dialogs().shown().empty());
}

// The first apply inserts the row, a second window loads it back, and the changed name and cleared
// notice update that same row instead of adding one.
void TstUserInfo::saveInsertsThenUpdates()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    TUserInfoRow r = koreanRow();
    {
        TFrmUserInfo w(db.attachment());
        fill(w, r);
        child<QPushButton>(w, "btnOk")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QCOMPARE(stored(db.attachment()).rows, 1);
    QCOMPARE(stored(db.attachment()).first, r);

    TFrmUserInfo again(db.attachment());
    QCOMPARE(again.Row(), r);
    r.SANGHO = QStringLiteral("행복 헤어살롱");
    r.NOTICE = QString();
    fill(again, r);
    child<QPushButton>(again, "btnOk")->click();
    QCOMPARE(again.result(), int(QDialog::Accepted));
    const Stored s = stored(db.attachment());
    QCOMPARE(s.rows, 1);
    QCOMPARE(s.first, r);
    QVERIFY(env.dialogs().shown().empty());
}

// The update is aimed at the loaded NUM 7, not at a fixed key.
void TstUserInfo::updatesTheExistingRowByItsNum()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    db.runScript(QStringLiteral("INSERT INTO TB_USERINFO (NUM, SANGHO) VALUES (7, 'old');"));
    TFrmUserInfo w(db.attachment());
    QCOMPARE(child<QLineEdit>(w, "SANGHO")->text(), QStringLiteral("old"));
    child<QLineEdit>(w, "SANGHO")->setText(QStringLiteral("새 상호"));
    child<QPushButton>(w, "btnOk")->click();
    const Stored s = stored(db.attachment());
    QCOMPARE(s.rows, 1);
    QCOMPARE(s.first.NUM, 7);
    QCOMPARE(s.first.SANGHO, QStringLiteral("새 상호"));
}

// The row vanishes between loading and applying; the save then inserts a fresh row instead of
// failing or updating nothing.
void TstUserInfo::rowDeletedMeanwhileIsInserted()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    TFrmUserInfo w(db.attachment());
    db.runScript(QStringLiteral("DELETE FROM TB_USERINFO;"));
    fill(w, koreanRow());
    child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const Stored s = stored(db.attachment());
    QCOMPARE(s.rows, 1);
    QCOMPARE(s.first, koreanRow());
}

// Cancel after editing gives Rejected, and the row read before is still the only one, unchanged.
void TstUserInfo::cancelLeavesTableUnchanged()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    db.runScript(QStringLiteral("INSERT INTO TB_USERINFO (NUM, SANGHO, TEL) VALUES (1, 'shop', '02-1');"));
    const Stored before = stored(db.attachment());
    {
        TFrmUserInfo w(db.attachment());
        fill(w, koreanRow());
        child<QPushButton>(w, "btnCancel")->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    const Stored after = stored(db.attachment());
    QCOMPARE(after.rows, 1);
    QCOMPARE(after.first, before.first);
}

void TstUserInfo::databaseErrorIsShownAndRolledBack()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    db.runScript(QStringLiteral("INSERT INTO TB_USERINFO (NUM, SANGHO) VALUES (1, 'shop');"));
    // The update writes a log row first, then fails: the log row must go with it.
    db.runScript(QStringLiteral("CREATE TABLE T_LOG (ID INTEGER);\n"
                                "CREATE EXCEPTION E_REFUSED 'business row refused';\n"
                                "SET TERM ^;\n"
                                "CREATE TRIGGER TB_USERINFO_REFUSE FOR TB_USERINFO BEFORE UPDATE AS\n"
                                "BEGIN INSERT INTO T_LOG VALUES (1); EXCEPTION E_REFUSED; END^\n"
                                "SET TERM ;^\n"));
    TFrmUserInfo w(db.attachment());
    // Shown so that isVisible below tells whether the failed apply closed it.
    w.show();
    fill(w, koreanRow());
    child<QPushButton>(w, "btnOk")->click();

    // Exactly one error box, carrying the exception's text.
    QCOMPARE(env.dialogs().shown().size(), size_t(1));
    QVERIFY2(env.dialogs().last()->text.contains(QStringLiteral("business row refused")), qPrintable(env.dialogs().last()->text));
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Error);
    // The window stays open with what was typed.
    QVERIFY(w.isVisible());
    QCOMPARE(w.Row(), koreanRow());
    QCOMPARE(stored(db.attachment()).first.SANGHO, QStringLiteral("shop"));
    // The unchanged SANGHO and an empty T_LOG together show that the trigger's insert and the
    // update were undone as one.
    QCOMPARE(ReadInt(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM T_LOG")), 0);
}

// Empty and blank numbers are not checked; ten digits pass with or without hyphens, while a
// changed last digit, nine digits or a letter draw the warning.
void TstUserInfo::bizNoCheck_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("warned");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks only") << QStringLiteral("   ") << false;
    QTest::newRow("valid with hyphens") << QStringLiteral("123-45-67891") << false;
    QTest::newRow("valid digits only") << QStringLiteral("1234567891") << false;
    QTest::newRow("wrong check digit") << QStringLiteral("123-45-67890") << true;
    QTest::newRow("nine digits") << QStringLiteral("123456789") << true;
    QTest::newRow("letter") << QStringLiteral("12a-45-67891") << true;
}

void TstUserInfo::bizNoCheck()
{
    QFETCH(QString, number);
    QFETCH(bool, warned);
    TestEnv env;
    FbTestDb db(SchemaScript());
    TFrmUserInfo w(db.attachment());
    child<QLineEdit>(w, "SANO")->setText(number);
    // Called directly, as when the field is left.
    w.SANOExit();
    if (!warned) {
        QVERIFY(env.dialogs().shown().empty());
    } else {
        QCOMPARE(env.dialogs().shown().size(), size_t(1));
        QCOMPARE(env.dialogs().last()->title, QStringLiteral("입력 오류"));
        QCOMPARE(env.dialogs().last()->text, QStringLiteral("사업자 번호가 올바르지 않습니다.\r\n확인하세요."));
        QCOMPARE(env.dialogs().last()->icon, MsgIcon::Warning);
        // Neither cleared nor blocking: the number is saved as typed.
        QCOMPARE(child<QLineEdit>(w, "SANO")->text(), number);
    }
    // Apply is accepted in every row, and the number is stored exactly as typed, blanks and bad
    // numbers included.
    child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(stored(db.attachment()).first.SANO, number);
}

void TstUserInfo::windowLayout()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    TFrmUserInfo w(db.attachment());
    QCOMPARE(w.windowTitle(), QStringLiteral("사업자 정보"));
    QVERIFY(w.isModal());
    QCOMPARE(child<QPushButton>(w, "btnOk")->text(), QStringLiteral("적용"));
    QCOMPARE(child<QPushButton>(w, "btnCancel")->text(), QStringLiteral("취소"));
    QCOMPARE(child<QPushButton>(w, "btnLogo")->text(), QStringLiteral("지정"));
    QStringList labels;
    for (const QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    // Each caption must appear as the full text of some label in the window.
    for (const char* caption : {"상호", "사업자번호", "대표자", "업태", "종목", "주소", "전화번호", "지역번호", "영수증알림", "로고 이미지"})
        QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
    // Nothing longer than its column can be typed.
    QCOMPARE(child<QLineEdit>(w, "SANO")->maxLength(), 20);
    QCOMPARE(child<QLineEdit>(w, "NOTICE")->maxLength(), 1000);
}

void TstUserInfo::executeReloadsSharedRecord()
{
    TestEnv env;
    TDm dm;
    QVERIFY(ConnectSingleShop(env, dm));
    // The shared record is reset before and after, so a value left by another test can neither
    // pass this one nor leak out of it.
    UserInfo() = TUserInfo();

    bool answered = false;
    whileExecuted(nullptr, [&answered](TFrmUserInfo& w) {
        fill(w, koreanRow());
        child<QPushButton>(w, "btnOk")->click();
        answered = true;
    });
    QVERIFY(answered);
    // After the apply, Execute has put the saved fields into the shared record; three of them are
    // checked.
    QCOMPARE(UserInfo().FSangho, koreanRow().SANGHO);
    QCOMPARE(UserInfo().FSaNo, koreanRow().SANO);
    QCOMPARE(UserInfo().FNotice, koreanRow().NOTICE);
    UserInfo() = TUserInfo();
    dm.DataModuleDestroy();
}

void TstUserInfo::centredOnItsParent_data()
{
    QTest::addColumn<QRect>("parentGeometry");   // null: no parent, the screen instead
    QTest::addColumn<bool>("centred");           // false: at the screen's edge, where Qt has the say
    QTest::newRow("main window on the whole screen") << QRect(0, 0, 800, 600) << true;
    QTest::newRow("main window off to the right") << QRect(180, 70, 560, 500) << true;
    QTest::newRow("small main window") << QRect(320, 230, 160, 120) << true;
    QTest::newRow("no parent") << QRect() << true;
    QTest::newRow("main window in the corner") << QRect(620, 480, 180, 120) << false;
}

// The placement is compared with a plain QDialog of the same size over the same parent, shown
// while the window is still up; the centring check applies only to rows marked centred.
void TstUserInfo::centredOnItsParent()
{
    QFETCH(QRect, parentGeometry);
    QFETCH(bool, centred);
    TestEnv env;
    TDm dm;
    QVERIFY(ConnectSingleShop(env, dm));
    std::unique_ptr<QWidget> mainWindow;
    if (!parentGeometry.isNull()) {
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(parentGeometry);
        mainWindow->show();
    }

    QRect shown, plain;
    whileExecuted(mainWindow.get(), [&](TFrmUserInfo& w) {
        shown = w.frameGeometry();
        // Where Qt puts any dialog of this size over the same window: the other dialogs' place.
        QDialog other(mainWindow.get());
        other.resize(w.size());
        other.show();
        plain = other.frameGeometry();
        other.hide();
        // Cancel ends Execute once the measurements are taken.
        child<QPushButton>(w, "btnCancel")->click();
    });
    QVERIFY(shown.isValid());
    QCOMPARE(shown, plain);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (centred) {
        // Qt leaves room for a title bar it cannot measure here: up to 10 pixels across, 40 down.
        const QPoint centre = mainWindow ? mainWindow->frameGeometry().center() : screen.center();
        const QPoint off = shown.center() - centre;
        QVERIFY2(qAbs(off.x()) <= 10 && qAbs(off.y()) <= 40,
                 qPrintable(QStringLiteral("%1, %2 away from the centre").arg(off.x()).arg(off.y())));
    }
    dm.DataModuleDestroy();
}

void TstUserInfo::addressFitsItsBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("road address") << "JUSO1" << "경상남도 창원시 마산합포구 진동면 진북산단로 123-45 (진동리, 한빛빌딩)";
    QTest::newRow("road address with a long name") << "JUSO1" << "서울특별시 서대문구 연희로 11가길 39-12 (연희동, 연희센트럴아파트)";
    QTest::newRow("detail line") << "JUSO2" << "경기도 성남시 분당구 판교역로 235 에이치스퀘어 엔동 7층 701호";
    // Forty copies of one Hangul syllable character.
    QTest::newRow("forty syllables") << "JUSO1" << QString(40, QChar(0xD7A3));
}

void TstUserInfo::addressFitsItsBox()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    TestEnv env;
    FbTestDb db(SchemaScript());
    TFrmUserInfo w(db.attachment());
    // Shown first, so the line edit has its laid-out width when measured.
    w.show();
    auto* edit = child<QLineEdit>(w, qPrintable(box));
    edit->setText(text);
    // The text, its two-pixel side margins and the frame: all of it in view, nothing scrolled away.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // For example, an advance of 400 pixels with a 1-pixel frame needs 406 pixels of width.
    const int needed = edit->fontMetrics().horizontalAdvance(text) + 2 * 2 + 2 * frame;
    QVERIFY2(needed <= edit->width(), qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(edit->width())));
    // The text also came through uncut by the field's maximum length.
    QCOMPARE(edit->text(), text);
}

// A square, a tall and a wide source, one of them saved as PNG under a .jpg name; all end up the
// same size.
void TstUserInfo::logoIsStoredStretched_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("square jpeg") << QStringLiteral("shop.jpg") << QByteArray("JPEG") << QSize(300, 300);
    QTest::newRow("tall png named jpg") << QStringLiteral("tall.jpg") << QByteArray("PNG") << QSize(90, 400);
    QTest::newRow("wide jpeg") << QStringLiteral("wide.jpeg") << QByteArray("JPEG") << QSize(2000, 100);
}

void TstUserInfo::logoIsStoredStretched()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    TestEnv env;
    FbTestDb db(SchemaScript());
    const QString source = db.filePath(fileName);
    QVERIFY(twoColours(size.width(), size.height()).save(source, format.constData(), 95));

    TFrmUserInfo w(db.attachment());
    // The queued text answers the open-file box with the source path.
    env.dialogs().answerText(source);
    child<QPushButton>(w, "btnLogo")->click();

    const auto& shown = env.dialogs().shown();
    // Two boxes: the open-file box with its title and filter, then the success message.
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[0].kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(shown[0].title, QStringLiteral("이미지 지정"));
    QCOMPARE(shown[0].filter, QStringLiteral("JPEG Image File (*.jpg)|*.jpg;*.jpeg"));
    QCOMPARE(shown[1].title, QStringLiteral("알림"));
    QCOMPARE(shown[1].text, QStringLiteral("지정되었습니다."));
    QCOMPARE(shown[1].icon, MsgIcon::Information);

    const QString logo = env.file(QStringLiteral("image/logo.bmp"));
    // The file written is the one ReceiptLogoFile names, under image/logo.bmp.
    QCOMPARE(logo, ReceiptLogoFile());
    const QByteArray bytes = env.readFile(QStringLiteral("image/logo.bmp"));
    QVERIFY(bytes.startsWith("BM"));
    QVERIFY(bytes.size() > 30);
    // Bytes 28 and 29 of a BMP hold that count little-endian, so 24 is stored as 0x18 followed by
    // 0x00.
    QCOMPARE(int(quint8(bytes[28])) | int(quint8(bytes[29])) << 8, 24);  // bits per pixel
    QImage stored;
    QVERIFY(stored.loadFromData(bytes, "BMP"));
    // Always 800 by 150 whatever the source size: 300 by 300, 90 by 400 and 2000 by 100 alike.
    QCOMPARE(stored.size(), QSize(800, 150));
    // Stretched, not cropped or letterboxed: each half keeps its colour across the whole width.
    const QColor left = stored.pixelColor(200, 75);
    const QColor right = stored.pixelColor(600, 75);
    QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    // The corners too: red at the top left, blue at the bottom right.
    QVERIFY(stored.pixelColor(5, 5).red() > 200);
    QVERIFY(stored.pixelColor(795, 145).blue() > 200);
    // The logo does not wait for the apply button.
    QVERIFY(w.result() != QDialog::Accepted);
}

// Both failures must leave the file written beforehand unchanged byte for byte.
void TstUserInfo::logoCancelledOrUnreadable()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    env.writeFile(QStringLiteral("image/logo.bmp"), "old logo");
    TFrmUserInfo w(db.attachment());

    // Cancelled choice: nothing else shown, nothing written.
    child<QPushButton>(w, "btnLogo")->click();
    // No answer is queued, and only the open-file box appears.
    QCOMPARE(env.dialogs().shown().size(), size_t(1));
    QCOMPARE(env.readFile(QStringLiteral("image/logo.bmp")), QByteArray("old logo"));

    // Not a picture: an error instead of the success message, the old logo kept.
    env.dialogs().clear();
    const QString broken = db.filePath(QStringLiteral("broken.jpg"));
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A few bytes and some text, not a decodable picture, though named .jpg.
        f.write("\xFF\xD8 this is not a picture");
    }
    env.dialogs().answerText(broken);
    child<QPushButton>(w, "btnLogo")->click();
    // The open-file box and an error box, never the success text.
    QCOMPARE(env.dialogs().shown().size(), size_t(2));
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Error);
    QVERIFY(!env.dialogs().texts().contains(QStringLiteral("지정되었습니다.")));
    QCOMPARE(env.readFile(QStringLiteral("image/logo.bmp")), QByteArray("old logo"));
}

void TstUserInfo::logoPreview_data()
{
    QTest::addColumn<QString>("stored");   // "": no logo file, "picture": red | blue, "garbage": not a picture
    QTest::addColumn<bool>("choose");      // a blue | red picture chosen through btnLogo
    QTest::addColumn<QString>("preview");  // "none", "red|blue" or "blue|red"
    QTest::newRow("no logo") << "" << false << "none";
    QTest::newRow("stored logo") << "picture" << false << "red|blue";
    QTest::newRow("unreadable logo") << "garbage" << false << "none";
    QTest::newRow("chosen where there was none") << "" << true << "blue|red";
    QTest::newRow("chosen over the stored one") << "picture" << true << "blue|red";
}

void TstUserInfo::logoPreview()
{
    QFETCH(QString, stored);
    QFETCH(bool, choose);
    QFETCH(QString, preview);
    TestEnv env;
    FbTestDb db(SchemaScript());
    // A readable logo written the way the program writes it, or plain text under the logo's name.
    if (stored == QLatin1String("picture"))
        QVERIFY(SaveReceiptLogo(twoColours(800, 150), ReceiptLogoFile()));
    else if (stored == QLatin1String("garbage"))
        env.writeFile(QStringLiteral("image/logo.bmp"), "old logo");

    TFrmUserInfo w(db.attachment());
    auto* box = child<QLabel>(w, "imgLogo");
    // Before any choice, the preview holds a picture only when the stored logo can be read.
    QCOMPARE(box->pixmap().isNull(), stored != QLatin1String("picture"));
    if (choose) {
        const QString source = db.filePath(QStringLiteral("swapped.jpg"));
        // The mirrored picture is blue on the left, so a preview of the new choice reads blue|red.
        QVERIFY(twoColours(400, 200).mirrored(true, false).save(source, "JPEG", 95));
        env.dialogs().answerText(source);
        child<QPushButton>(w, "btnLogo")->click();
        QCOMPARE(env.dialogs().last()->text, QStringLiteral("지정되었습니다."));
    }

    const QPixmap shown = box->pixmap();
    if (preview == QLatin1String("none")) {
        QVERIFY(shown.isNull());
        // Without a picture, the label shows a text in its place.
        QCOMPARE(box->text(), QStringLiteral("없음"));
        return;
    }
    QVERIFY(!shown.isNull());
    // With a picture, the label's text is cleared.
    QVERIFY(box->text().isEmpty());
    // Scaled into the box in the logo's own shape, not cut.
    QCOMPARE(shown.size(), box->contentsRect().size());
    // Within one pixel of height of the 800:150 shape: a width of 320 pairs with a height of 60,
    // since 320*150 = 60*800 = 48000; the chosen 400 by 200 picture is previewed in this shape as
    // well.
    QVERIFY(qAbs(shown.width() * 150 - shown.height() * 800) <= 800);
    const QImage image = shown.toImage();
    // Sampled at a quarter and three quarters of the width, halfway down.
    const QColor left = image.pixelColor(image.width() / 4, image.height() / 2);
    const QColor right = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
    const bool redFirst = preview == QLatin1String("red|blue");
    const QColor& red = redFirst ? left : right;
    const QColor& blue = redFirst ? right : left;
    QVERIFY2(red.red() > 200 && red.blue() < 60, qPrintable(red.name()));
    QVERIFY2(blue.blue() > 200 && blue.red() < 60, qPrintable(blue.name()));
}

// A full QApplication, since the tests create and show widgets.
QTEST_MAIN(TstUserInfo)
#include "tst_userinfo.moc"
