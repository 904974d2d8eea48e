/*
 * Qt Test cases for the CID, card reader and receipt printer settings window, driven the way a
 * user would drive it. Each case writes the settings file through VarenConf, or leaves it absent.
 * It then opens the window shown and active, sets its combo boxes, number edits, notice edit and
 * printer checklist, and calls btnOkClick. The checks read the messages TestEnv recorded, the
 * dialog result and the file's values or raw bytes. Before every case, init builds a fresh TestEnv
 * and a fixed printer list through TMiniPrnter::SetPrinterSource, and cleanup undoes both. PtyPair
 * supplies socat ports for the port cases, and ReadOnlyFile makes the settings file unwritable for
 * the failure case.
 */
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/IniFile.h"
#include "devices/FrmReaderCidSet.h"
#include "sales/MiniPrinter.h"
#include "sales/NumEdit.h"
#include "support/Child.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

using Values = std::vector<std::pair<QString, QString>>;

// Two joined pseudo-terminals made by socat, reached through two links in a folder of the test: the
// kind of names /dev/serial/by-id gives to real ports.
class PtyPair {
public:
    // Returns early with ready_ still false when socat is not on the path or does not start;
    // callers test ready() with QVERIFY2, so such a run fails instead of being skipped.
    explicit PtyPair(const QString& folder)
        : a_(folder + QStringLiteral("/portA")), b_(folder + QStringLiteral("/portB"))
    {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty())
            return;
        // Each argument asks socat for a raw pseudo-terminal with echo off and a symlink at the
        // given path, so the window only ever sees plain paths inside the test's temporary folder.
        socat_.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + a_, QStringLiteral("pty,raw,echo=0,link=") + b_});
        if (!socat_.waitForStarted())
            return;
        // Waits for the links, not for a time: the deadline only keeps a broken socat from hanging the run.
        const QDeadlineTimer deadline(60000);
        // The loop ends as soon as both links exist, socat has stopped, or 60 seconds pass; qWait
        // keeps the event loop running between checks.
        while (!(QFileInfo::exists(a_) && QFileInfo::exists(b_)) && socat_.state() == QProcess::Running
               && !deadline.hasExpired())
            QTest::qWait(10);
        // Readiness depends only on the links, so a socat that stops after making them still
        // counts as ready.
        ready_ = QFileInfo::exists(a_) && QFileInfo::exists(b_);
    }
    ~PtyPair()
    {
        // Runs whether or not the constructor got far, so that no socat outlives the test that
        // started it.
        socat_.terminate();
        socat_.waitForFinished();
    }
    bool ready() const { return ready_; }
    const QString& a() const { return a_; }
    const QString& b() const { return b_; }
    // The pseudo-terminal that link A leads to (/dev/pts/N).
    QString aTarget() const { return QFileInfo(a_).canonicalFilePath(); }

private:
    QProcess socat_;
    QString a_;
    QString b_;
    // Stays false until the constructor has seen both links.
    bool ready_ = false;
};

// The settings file before the window opens.
void writeConf(const QString& cidModel, const QString& cidPort, const QString& model, const QString& port, int left,
               int length, const QString& message)
{
    // QVERIFY inside a void helper returns only from this helper: a failed write marks the case
    // failed, but the caller carries on.
    QVERIFY(VarenConf::writeCid({cidModel, cidPort}));
    VarenConf::ReaderSettings r;
    r.model = model;
    r.comPort = port;
    r.left = left;
    r.length = length;
    r.message = message;
    QVERIFY(VarenConf::writeReader(r));
}

// Gives an empty array when the file cannot be opened; cases compare these bytes before and after
// a refused Apply to show that nothing at all was rewritten.
QByteArray confBytes()
{
    QFile f(ConfigFiles::varenConfPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window shown and active, so that focus can enter and leave its edits.
std::unique_ptr<TFrmReaderCidSet> openWindow()
{
    auto w = std::make_unique<TFrmReaderCidSet>();
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
}

void choose(QComboBox* box, const QString& item)
{
    // QVERIFY2 puts the missing item's text in the failure message.
    const int index = box->findText(item);
    QVERIFY2(index >= 0, qPrintable(item));
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt reserves for user picks, so the
    // helper emits it to run the window's handler for a user choice.
    emit box->activated(index);
}

// Letters as key presses; Hangul as the input method hands it over, one committed syllable at a time.
void typeInto(QWidget* w, const QString& keys)
{
    // Focus is set as if by Tab, so the widget that held it loses it first.
    w->setFocus(Qt::TabFocusReason);
    for (QChar c : keys) {
        // Code points below 0x80 become key clicks through toLatin1; this includes the '\b' that
        // rangeCheckedOnApply sends, which QTest turns into Backspace.
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            // Each non-ASCII character is committed on its own, so the edit's length check runs
            // once per syllable.
            commit.setCommitString(QString(c));
            QApplication::sendEvent(w, &commit);
        }
    }
}

// A file the process cannot replace: read-only, and immutable where permissions do not bind this user.
class ReadOnlyFile {
public:
    // First drops every write bit; if that alone makes the file unwritable, ok_ is set and nothing
    // else is done.
    explicit ReadOnlyFile(QString path) : path_(std::move(path))
    {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (!QFileInfo(path_).isWritable()) {
            ok_ = true;
            return;
        }
        // Write bits do not bind some users, root among them; for those, chattr +i is tried, and
        // ok_ is true only if chattr exits with 0.
        const QString chattr = QStandardPaths::findExecutable(QStringLiteral("chattr"));
        if (!chattr.isEmpty())
            immutable_ = ok_ = QProcess::execute(chattr, {QStringLiteral("+i"), path_}) == 0;
    }
    ~ReadOnlyFile()
    {
        // chattr -i runs only if this object set the flag, and it must come before setPermissions,
        // which an immutable file would refuse.
        if (immutable_)
            QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("chattr")), {QStringLiteral("-i"), path_});
        // Leaves the owner able to read and write the file again.
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool ok() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
    bool immutable_ = false;
};

// Compared exactly, \r\n included; kClash is shown when the CID and the reader resolve to one
// port, kNoticeTooLong when the notice passes its length limit.
const QString kClash = QStringLiteral("설정한 CID와 리더기의 시리얼 포트가 충돌합니다.\r\n\r\n다시 설정하세요.");
const QString kNoticeTooLong = QStringLiteral("안내문은 한글 25자(영문 50자) 이내로 입력하세요.");

} // namespace

class TstReaderCidSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAndDefaults();
    void writesEveryKey();
    void portClash_data();
    void portClash();
    void modelChoice_data();
    void modelChoice();
    void storedShownAsStored_data();
    void storedShownAsStored();
    void noticeTyped_data();
    void noticeTyped();
    void noticeTooLongOnApply();
    void rangeCheckedOnApply_data();
    void rangeCheckedOnApply();
    void printerChecks();
    void unwritableFile();
    void cancelWritesNothing();

private:
    std::unique_ptr<TestEnv> env_;
    // The fake printer source gets a copy of this list; printerChecks prepends to it and installs
    // the source again.
    QStringList printers_{QStringLiteral("Microsoft Print to PDF"), QStringLiteral("영수증 프린터"),
                          QStringLiteral("사무실 레이저")};
};

void TstReaderCidSet::init()
{
    env_ = std::make_unique<TestEnv>();
    const QStringList printers = printers_;
    // The lambda captures its own copy, so later edits to printers_ reach the window only through
    // a new SetPrinterSource call.
    TMiniPrnter::SetPrinterSource([printers] { return printers; });
}

void TstReaderCidSet::cleanup()
{
    // Removes the fake source before the environment is dropped, so nothing afterwards calls this
    // case's lambda.
    TMiniPrnter::SetPrinterSource(nullptr);
    env_.reset();
}

void TstReaderCidSet::controlsAndDefaults()
{
    // No settings file has been written here, so everything shown is the window's default.
    auto w = openWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("발신자 정보 표시기(CID) , 카드 장비 및 영수증 프린터 설정"));
    // The hub hides a group of that name; every group here must stay visible.
    QVERIFY(!w->findChild<QGroupBox*>(QStringLiteral("GroupBox4")));
    auto* cidPort = child<QComboBox>(*w, "CidComPort");
    QCOMPARE(cidPort->itemText(0), QStringLiteral("NONE"));
    QVERIFY(cidPort->isEditable());
    QVERIFY(child<QComboBox>(*w, "ReaderComPort")->isEditable());
    // The port list leaves pseudo-terminals out; the socat ports in other cases are typed in
    // instead.
    for (int i = 0; i < cidPort->count(); ++i)
        QVERIFY2(!cidPort->itemText(i).startsWith(QLatin1String("/dev/pts/")), qPrintable(cidPort->itemText(i)));
    QCOMPARE(child<QComboBox>(*w, "Cid")->currentText(), QStringLiteral("NONE"));
    QCOMPARE(cidPort->currentText(), QStringLiteral("NONE"));
    QCOMPARE(child<QComboBox>(*w, "ReaderModel")->currentText(), QStringLiteral("NONE"));
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLeft")->Value(), 1);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLength")->Value(), 7);
    // NONE is no terminal: the card-number part is open, the notice closed.
    QVERIFY(child<TNumIntEdit>(*w, "ReaderLeft")->isEnabled());
    QVERIFY(!child<QLineEdit>(*w, "edtMessage")->isEnabled());
    auto* list = child<QListWidget>(*w, "CheckListBox");
    // One row per printer the fake source returns: three in this case.
    QCOMPARE(list->count(), printers_.size());
    // Stored position 0 with no stored name: the first printer.
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    // Opening with no stored settings shows no message.
    QVERIFY(env_->dialogs().texts().isEmpty());
}

void TstReaderCidSet::writesEveryKey()
{
    QTemporaryDir ports;
    PtyPair pty(ports.path());
    // The ports must exist, because the window resolves what is typed into them.
    QVERIFY2(pty.ready(), "socat makes the test's serial ports");
    auto w = openWindow();
    choose(child<QComboBox>(*w, "Cid"), QStringLiteral("SEEID"));
    child<QComboBox>(*w, "CidComPort")->setEditText(pty.a());
    choose(child<QComboBox>(*w, "ReaderModel"), QStringLiteral("JST1320"));
    child<QComboBox>(*w, "ReaderComPort")->setEditText(pty.b());
    // A single key press each; with 2 and 12 the file then holds LEFT=2 and LENGTH=12.
    typeInto(child<TNumIntEdit>(*w, "ReaderLeft"), QStringLiteral("2"));
    typeInto(child<TNumIntEdit>(*w, "ReaderLength"), QStringLiteral("12"));
    child<QLineEdit>(*w, "edtMessage")->setText(QStringLiteral("적립 5% 행사"));
    child<QListWidget>(*w, "CheckListBox")->item(2)->setCheckState(Qt::Checked);
    w->btnOkClick();
    QCOMPARE(env_->dialogs().texts(), QStringList());
    QCOMPARE(w->result(), int(QDialog::Accepted));

    const QByteArray bytes = confBytes();
    // The file starts with the UTF-16 little-endian byte order mark FF FE.
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    IniFile conf(ConfigFiles::varenConfPath());
    // sectionValues is a list of pairs, so this also fixes the keys' order and case, such as
    // "Message" and "indx".
    QCOMPARE(conf.sectionValues(QStringLiteral("CID")),
             (Values{{QStringLiteral("MODEL"), QStringLiteral("SEEID")}, {QStringLiteral("COMPORT"), pty.a()}}));
    QCOMPARE(conf.sectionValues(QStringLiteral("READER")),
             (Values{{QStringLiteral("MODEL"), QStringLiteral("JST1320")},
                     {QStringLiteral("COMPORT"), pty.b()},
                     {QStringLiteral("LEFT"), QStringLiteral("2")},
                     {QStringLiteral("LENGTH"), QStringLiteral("12")},
                     {QStringLiteral("Message"), QStringLiteral("적립 5% 행사")}}));
    // Checking item 2 stores both its position and its name.
    QCOMPARE(conf.sectionValues(QStringLiteral("Printer")),
             (Values{{QStringLiteral("indx"), QStringLiteral("2")}, {QStringLiteral("name"), printers_[2]}}));
    // The receipts go where the window said.
    QCOMPARE(TMiniPrnter::ChosenPrinter().name, printers_[2]);
}

void TstReaderCidSet::portClash_data()
{
    QTest::addColumn<QString>("cidPort");
    QTest::addColumn<QString>("readerPort");
    QTest::addColumn<bool>("clash");
    // A and B are the links of two pseudo-terminals, A* the device that A leads to.
    QTest::newRow("same link") << "A" << "A" << true;
    QTest::newRow("a link and its device") << "A" << "A*" << true;
    QTest::newRow("the device and its link") << "A*" << "A" << true;
    QTest::newRow("two ports") << "A" << "B" << false;
    QTest::newRow("both NONE") << "NONE" << "NONE" << false;
    QTest::newRow("card device without port") << "A" << "NONE" << false;
    // Names that are not files are compared as plain text.
    QTest::newRow("older names alike") << "COM3" << "COM3" << true;
}

void TstReaderCidSet::portClash()
{
    QFETCH(QString, cidPort);
    QFETCH(QString, readerPort);
    QFETCH(bool, clash);
    QTemporaryDir ports;
    PtyPair pty(ports.path());
    QVERIFY2(pty.ready(), "socat makes the test's serial ports");
    // Maps A, B and A* to the socat paths; anything else, such as NONE or COM3, is passed through
    // unchanged.
    const auto port = [&pty](const QString& token) {
        return token == QLatin1String("A") ? pty.a() : token == QLatin1String("B") ? pty.b()
             : token == QLatin1String("A*") ? pty.aTarget() : token;
    };
    // Everything NONE first, so "before" holds known bytes and a refused Apply can be detected
    // byte for byte.
    writeConf(QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("NONE"), 1, 7,
              QString());
    const QByteArray before = confBytes();

    auto w = openWindow();
    choose(child<QComboBox>(*w, "Cid"), QStringLiteral("CTIXXX"));
    child<QComboBox>(*w, "CidComPort")->setEditText(port(cidPort));
    choose(child<QComboBox>(*w, "ReaderModel"), QStringLiteral("JST1320"));
    child<QComboBox>(*w, "ReaderComPort")->setEditText(port(readerPort));
    // Non-default values, checked later to show that the clash message does not reset them.
    typeInto(child<TNumIntEdit>(*w, "ReaderLeft"), QStringLiteral("5"));
    typeInto(child<TNumIntEdit>(*w, "ReaderLength"), QStringLiteral("10"));
    w->btnOkClick();
    if (!clash) {
        QCOMPARE(env_->dialogs().texts(), QStringList());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(VarenConf::readCid().comPort, port(cidPort));
        QCOMPARE(VarenConf::readReader().comPort, port(readerPort));
        return;
    }
    QCOMPARE(env_->dialogs().texts(), QStringList{kClash});
    QCOMPARE(env_->dialogs().last()->title, QStringLiteral("오류 알림"));
    QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Error);
    QVERIFY(w->isVisible());
    QCOMPARE(confBytes(), before);
    // The window comes back to the front when the message closes; that reads nothing again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w.get(), &activate);
    // Every choice is still on screen: only the port needs setting again.
    QCOMPARE(child<QComboBox>(*w, "Cid")->currentText(), QStringLiteral("CTIXXX"));
    QCOMPARE(child<QComboBox>(*w, "ReaderModel")->currentText(), QStringLiteral("JST1320"));
    QCOMPARE(child<QComboBox>(*w, "CidComPort")->currentText(), port(cidPort));
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLeft")->Value(), 5);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLength")->Value(), 10);
    // With the reader set to NONE the clash is gone, so the second Apply is accepted and saves the
    // choices that were kept.
    child<QComboBox>(*w, "ReaderComPort")->setEditText(QStringLiteral("NONE"));
    w->btnOkClick();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    const auto reader = VarenConf::readReader();
    QCOMPARE(reader.model, QStringLiteral("JST1320"));
    QCOMPARE(reader.left, 5);
    QCOMPARE(reader.length, 10);
    QCOMPARE(VarenConf::readCid().model, QStringLiteral("CTIXXX"));
}

void TstReaderCidSet::modelChoice_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cardNumber");
    QTest::addColumn<bool>("notice");
    // From a swipe reader with position 5 and length 10.
    QTest::newRow("TP3800") << "TP3800" << 1 << 7 << false << true;
    QTest::newRow("KB205S holds five characters") << "KB205S" << 1 << 5 << false << true;
    QTest::newRow("NONE") << "NONE" << 1 << 7 << false << true;
    // These models keep the stored 5 and 10, open the card-number edits and close the notice.
    QTest::newRow("KBTYPE keeps them") << "KBTYPE" << 5 << 10 << true << false;
    QTest::newRow("JST1320 again") << "JST1320" << 5 << 10 << true << false;
}

void TstReaderCidSet::modelChoice()
{
    QFETCH(QString, model);
    QFETCH(int, left);
    QFETCH(int, length);
    QFETCH(bool, cardNumber);
    QFETCH(bool, notice);
    // A stored JST1320 opens the card-number part on start, which the two checks below confirm.
    writeConf(QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("JST1320"), QStringLiteral("NONE"), 5, 10,
              QString());
    auto w = openWindow();
    QVERIFY(child<TNumIntEdit>(*w, "ReaderLeft")->isEnabled());
    QVERIFY(!child<QLineEdit>(*w, "edtMessage")->isEnabled());
    choose(child<QComboBox>(*w, "ReaderModel"), model);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLeft")->Value(), left);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLength")->Value(), length);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLeft")->isEnabled(), cardNumber);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLength")->isEnabled(), cardNumber);
    QCOMPARE(child<QLineEdit>(*w, "edtMessage")->isEnabled(), notice);
    w->btnOkClick();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    const auto stored = VarenConf::readReader();
    QCOMPARE(stored.model, model);
    QCOMPARE(stored.left, left);
    // The file must hold exactly what the window showed after the choice, including the reset
    // numbers.
    QCOMPARE(stored.length, length);
}

void TstReaderCidSet::storedShownAsStored_data()
{
    QTest::addColumn<QString>("cidModel");
    QTest::addColumn<QString>("cidPort");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("notice");
    // "notice" is whether the notice edit is enabled; the length edit must be enabled in exactly
    // the opposite case.
    QTest::newRow("KB205S with seven") << "SEEID" << "COM1" << "KB205S" << "COM3" << 7 << true;
    QTest::newRow("TP3800 with nine") << "NONE" << "NONE" << "TP3800" << "/dev/ttyUSB7" << 9 << true;
    // Stored values missing from the lists, such as a port gone from the system or an unknown
    // model, are still shown as stored, because the combo boxes are editable.
    QTest::newRow("a port missing from the list")
        << "CTIXXX" << "/dev/serial/by-id/usb-gone-if00" << "JST1320" << "NONE" << 12 << false;
    QTest::newRow("a model this version lacks") << "XCID" << "COM2" << "MSR90" << "COM4" << 8 << false;
}

void TstReaderCidSet::storedShownAsStored()
{
    QFETCH(QString, cidModel);
    QFETCH(QString, cidPort);
    QFETCH(QString, model);
    QFETCH(QString, port);
    QFETCH(int, length);
    QFETCH(bool, notice);
    // Start 3 and a short notice are common to every row; only the columns vary.
    writeConf(cidModel, cidPort, model, port, 3, length, QStringLiteral("안내"));
    auto w = openWindow();
    QCOMPARE(child<QComboBox>(*w, "Cid")->currentText(), cidModel);
    QCOMPARE(child<QComboBox>(*w, "CidComPort")->currentText(), cidPort);
    QCOMPARE(child<QComboBox>(*w, "ReaderModel")->currentText(), model);
    QCOMPARE(child<QComboBox>(*w, "ReaderComPort")->currentText(), port);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLeft")->Value(), 3);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLength")->Value(), length);
    QCOMPARE(child<QLineEdit>(*w, "edtMessage")->isEnabled(), notice);
    QCOMPARE(child<TNumIntEdit>(*w, "ReaderLength")->isEnabled(), !notice);
    // Applied untouched, the file says the same.
    w->btnOkClick();
    QCOMPARE(env_->dialogs().texts(), QStringList());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    const auto reader = VarenConf::readReader();
    QCOMPARE(reader.model, model);
    QCOMPARE(reader.comPort, port);
    QCOMPARE(reader.left, 3);
    QCOMPARE(reader.length, length);
    QCOMPARE(VarenConf::readCid().model, cidModel);
    QCOMPARE(VarenConf::readCid().comPort, cidPort);
}

void TstReaderCidSet::noticeTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // "message" says whether typing the text raises kNoticeTooLong.
    QTest::addColumn<bool>("message");
    const QString ga(1, QChar(0xAC00));
    // The limit counts a syllable as 2 and a letter as 1, up to 50: 25 syllables make exactly 50
    // and are kept whole.
    QTest::newRow("25 syllables") << ga.repeated(25) << ga.repeated(25) << false;
    // 26 syllables would make 52, so the 26th is refused and the message shown.
    QTest::newRow("26 syllables are 52 bytes") << ga.repeated(26) << ga.repeated(25) << true;
    QTest::newRow("27 letters") << QString(27, u'a') << QString(27, u'a') << false;
    // 24 syllables make 48, "01" makes 50, and the last syllable would push it to 52, so it is
    // dropped.
    QTest::newRow("mixed, 50 bytes then a syllable") << ga.repeated(24) + QStringLiteral("01") + ga
                                                     << ga.repeated(24) + QStringLiteral("01") << true;
}

void TstReaderCidSet::noticeTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, message);
    // TP3800 is stored so that the notice edit starts enabled.
    writeConf(QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("TP3800"), QStringLiteral("NONE"), 1, 7,
              QString());
    auto w = openWindow();
    auto* notice = child<QLineEdit>(*w, "edtMessage");
    QVERIFY(notice->isEnabled());
    typeInto(notice, typed);
    QCOMPARE(notice->text(), kept);
    // The message comes while typing; the Apply below then succeeds with the trimmed text.
    QCOMPARE(env_->dialogs().texts(), message ? QStringList{kNoticeTooLong} : QStringList());
    w->btnOkClick();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(VarenConf::readReader().message, kept);
}

void TstReaderCidSet::noticeTooLongOnApply()
{
    // Written by hand or by an older version: 26 syllables.
    const QString ga(1, QChar(0xAC00));
    // A notice loaded from the file is not trimmed on opening; only Apply checks it.
    writeConf(QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("KB205S"), QStringLiteral("NONE"), 1, 5,
              ga.repeated(26));
    const QByteArray before = confBytes();
    auto w = openWindow();
    w->btnOkClick();
    QCOMPARE(env_->dialogs().texts(), QStringList{kNoticeTooLong});
    QVERIFY(w->isVisible());
    QCOMPARE(confBytes(), before);
}

void TstReaderCidSet::rangeCheckedOnApply_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // "shown" is the edit's text after the refused Apply: length is held between 4 and 20, start
    // at most 20, and a blank start becomes 1.
    QTest::newRow("length below 4") << "ReaderLength" << "2" << "4";
    QTest::newRow("length above 20") << "ReaderLength" << "21" << "20";
    QTest::newRow("start above 20") << "ReaderLeft" << "30" << "20";
    QTest::newRow("start blank") << "ReaderLeft" << "" << "1";
}

void TstReaderCidSet::rangeCheckedOnApply()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // KBTYPE keeps both number edits enabled, with 2 and 9 stored.
    writeConf(QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("KBTYPE"), QStringLiteral("NONE"), 2, 9,
              QString());
    const QByteArray before = confBytes();
    auto w = openWindow();
    auto* e = child<TNumIntEdit>(*w, edit.toLatin1().constData());
    // Typed, and Apply pressed by Enter while the edit still has the focus.
    typeInto(e, text.isEmpty() ? QStringLiteral("\b") : text);
    if (text.isEmpty())
        e->clear();
    // The edit keeps the out-of-range text while typing; only Apply checks it.
    QCOMPARE(e->text(), text);
    w->btnOkClick();
    // The single message is the edit's own ErrorMessage.
    QCOMPARE(env_->dialogs().texts(), QStringList{e->ErrorMessage()});
    // The edit now shows the nearest allowed value, yet the file stays as it was.
    QCOMPARE(e->text(), shown);
    QVERIFY(w->isVisible());
    QCOMPARE(confBytes(), before);
}

void TstReaderCidSet::printerChecks()
{
    // A stored position with no stored name selects by position.
    QVERIFY(VarenConf::setPrinterIndex(1));
    {
        auto w = openWindow();
        auto* list = child<QListWidget>(*w, "CheckListBox");
        QCOMPARE(list->item(1)->checkState(), Qt::Checked);
        list->item(2)->setCheckState(Qt::Checked);
        // Checking one printer unchecks the others, so at most one is checked.
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
        // None checked: the stored printer stays.
        list->item(2)->setCheckState(Qt::Unchecked);
        w->btnOkClick();
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }
    // Applying with none checked keeps the stored position 1.
    QCOMPARE(VarenConf::printerIndex(), 1);
    // A printer added in front moves the positions; the stored name still finds it.
    QVERIFY(VarenConf::setPrinterName(printers_[1]));
    printers_.prepend(QStringLiteral("새 프린터"));
    const QStringList printers = printers_;
    TMiniPrnter::SetPrinterSource([printers] { return printers; });
    auto w = openWindow();
    auto* list = child<QListWidget>(*w, "CheckListBox");
    QCOMPARE(list->item(2)->checkState(), Qt::Checked);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    w->btnOkClick();
    QCOMPARE(VarenConf::printerIndex(), 2);
    QCOMPARE(VarenConf::printerName(), printers_[2]);
}

void TstReaderCidSet::unwritableFile()
{
    writeConf(QStringLiteral("SEEID"), QStringLiteral("COM1"), QStringLiteral("NONE"), QStringLiteral("NONE"), 1, 7,
              QString());
    const QByteArray before = confBytes();
    ReadOnlyFile readOnly(ConfigFiles::varenConfPath());
    // Skipped only when neither the permission bits nor chattr can stop this user from writing.
    if (!readOnly.ok())
        QSKIP("this user can write any file and cannot make one immutable");
    auto w = openWindow();
    choose(child<QComboBox>(*w, "Cid"), QStringLiteral("CTIXXX"));
    w->btnOkClick();
    // Exactly one message, with an error icon and the file's path in its text.
    QCOMPARE(env_->dialogs().shown().size(), size_t(1));
    QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Error);
    QVERIFY(env_->dialogs().last()->text.contains(ConfigFiles::varenConfPath()));
    QVERIFY(w->isVisible());
    // The window stays open, not accepted, with the user's choice still shown.
    QVERIFY(w->result() != QDialog::Accepted);
    QCOMPARE(child<QComboBox>(*w, "Cid")->currentText(), QStringLiteral("CTIXXX"));
    QCOMPARE(confBytes(), before);
}

void TstReaderCidSet::cancelWritesNothing()
{
    auto w = openWindow();
    choose(child<QComboBox>(*w, "Cid"), QStringLiteral("SEEID"));
    child<QPushButton>(*w, "btnCancel")->click();
    QCOMPARE(w->result(), int(QDialog::Rejected));
    // No file existed before, and Cancel still creates none.
    QVERIFY(!QFileInfo::exists(ConfigFiles::varenConfPath()));
}

QTEST_MAIN(TstReaderCidSet)
#include "tst_readercidset.moc"
