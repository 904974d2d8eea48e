/*
 * Checks the about dialog: its title, modality and two tabs, the supplier details it takes from
 * SalerInfo(), the homepage and mail link labels, and how the change notes in varenstd.txt are
 * read and shown. Each test builds its own TestEnv before creating the dialog. cleanup() resets
 * SalerInfo() after every test so the supplier set in one test does not carry into the next. The
 * release-notes test is data-driven over several encodings of the same text. The last test checks
 * that a click on the logo closes the window.
 */
#include "app/DeployConfig.h"
#include "app/SharedRecords.h"
#include "app/VersionInfo.h"
#include "controls/LinkLabel.h"
#include "shell/FrmAbout.h"
#include "shell/ReleaseNotes.h"
#include "support/Child.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

namespace {

} // namespace

class TstAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // SalerInfo() is assigned to here, so it hands out a shared record. Resetting it after each
    // test leaves the later tests with an empty supplier.
    void cleanup() { SalerInfo() = TSalerInfo{}; }

    void showsProgramAndSupplier();
    void releaseNotes_data();
    void releaseNotes();
    void missingReleaseNotes();
    void logoClickCloses();
};

void TstAbout::showsProgramAndSupplier()
{
    TestEnv env;
    env.writeDeployConf();
    // The fields fill homepage, mail, supplier name and phone, which are the four values checked
    // below; the fifth field is left empty.
    SalerInfo() = TSalerInfo{QStringLiteral("https://dealer.example.kr"), QStringLiteral("help@dealer.example.kr"),
                             QStringLiteral("한빛정보"), QStringLiteral("1588-1234"), QString()};
    TFrmAbout w;
    QCOMPARE(w.windowTitle(), QStringLiteral("프로그램 정보"));
    QVERIFY(w.isModal());
    auto* tabs = child<QTabWidget>(w, "PageControl1");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("프로그램 정보"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("변경 사항"));
    QCOMPARE(child<QLabel>(w, "lblTitle")->text(), QStringLiteral("Varen고객관리(Varen CRM)"));
    QCOMPARE(child<QLabel>(w, "lblEdition")->text(), QStringLiteral("일반형"));
    QCOMPARE(child<QLabel>(w, "lblVersion")->text(), GetVersionText());
    QCOMPARE(child<QLabel>(w, "lblSaler")->text(), QStringLiteral("한빛정보"));
    QCOMPARE(child<QLabel>(w, "lblTel")->text(), QStringLiteral("1588-1234"));
    auto* home = child<TLinkLabel>(w, "lnkHomepage");
    // The homepage label shows the address in parentheses, while its Url() holds the bare address.
    QCOMPARE(home->text(), QStringLiteral("(https://dealer.example.kr)"));
    QCOMPARE(home->Url(), QUrl(QStringLiteral("https://dealer.example.kr")));
    auto* mail = child<TLinkLabel>(w, "lnkEmail");
    QCOMPARE(mail->text(), QStringLiteral("help@dealer.example.kr"));
    // The mail address becomes a mailto URL whose path is the address itself, and isOpenable must
    // accept that scheme.
    QCOMPARE(mail->Url().scheme(), QStringLiteral("mailto"));
    QCOMPARE(mail->Url().path(), QStringLiteral("help@dealer.example.kr"));
    QVERIFY(TLinkLabel::isOpenable(mail->Url()));

    // Fixed captions are found by their text among all labels rather than by object name. QVERIFY2
    // reports the caption that is missing.
    QStringList labels;
    for (const QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"공급자  :", "연락처  :", "이메일 :", "공식블러그  :"})
        QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
}

void TstAbout::releaseNotes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const QString text = QStringLiteral("변경 사항\n- 영수증 로고 지정");
    QTest::newRow("utf-8") << text.toUtf8() << text;
    // A mark placed before the UTF-8 bytes must be dropped, so the shown text is identical to the
    // plain row.
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text;
    // "변경 사항" / "- 로고" in code page 949, lines ended the Windows way.
    QTest::newRow("cp949 crlf") << QByteArray("\xBA\xAF\xB0\xE6 \xBB\xE7\xC7\xD7\r\n- \xB7\xCE\xB0\xED")
                                << QStringLiteral("변경 사항\n- 로고");
    // An empty file still yields a value: an empty string, not a missing optional.
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TstAbout::releaseNotes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    TestEnv env;
    env.writeFile(QStringLiteral("varenstd.txt"), bytes);
    // ReadReleaseNotes is checked on its own first. The dialog must then put the same text, with
    // CRLF turned into a line feed, into the read-only Memo1.
    QCOMPARE(ReadReleaseNotes(), std::optional<QString>(shown));
    TFrmAbout w;
    auto* memo = child<QPlainTextEdit>(w, "Memo1");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), shown);
}

void TstAbout::missingReleaseNotes()
{
    TestEnv env;
    // With no varenstd.txt written, ReadReleaseNotes returns an empty optional and the dialog
    // shows a fixed notice instead of notes.
    QVERIFY(!ReadReleaseNotes());
    TFrmAbout w;
    QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QStringLiteral("변경 정보를 표시할 수 없습니다."));
}

void TstAbout::logoClickCloses()
{
    TestEnv env;
    TFrmAbout w;
    w.show();
    // The click is sent only once the window is exposed, so the visibility check is made on a
    // window that really appeared.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(child<QLabel>(w, "imgLogo"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
