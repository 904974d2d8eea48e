/*
 * Checks the pure helpers behind the device settings: notice text measured and cut by its CP949
 * byte length, the serial port list offered, whether two port names mean one device, and what a
 * chosen model allows. Most tests are data-driven, with a _data slot supplying rows and a matching
 * slot comparing one helper's result. linksOfPorts and samePort build real files and symbolic
 * links in a QTemporaryDir, so link resolution runs against the file system.
 */
#include "devices/DeviceSettings.h"
#include "devices/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstDeviceSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noticeBytes_data();
    void noticeBytes();
    void noticeCut_data();
    void noticeCut();
    void portList_data();
    void portList();
    void linksOfPorts();
    void samePort_data();
    void samePort();
    void chosenModel_data();
    void chosenModel();
};

void TstDeviceSettings::noticeBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("fits");
    // U+AC00 is a Hangul syllable that takes two bytes in CP949.
    const QString ga(1, QChar(0xAC00));  // 가
    // Together the rows show that a notice fits only with at most 27 characters and at most 50
    // bytes. 28 letters fail on characters. 26 syllables are 26 characters but 52 bytes, so they
    // fail on bytes, and 24 syllables with 3 letters make 51 bytes.
    QTest::newRow("empty") << QString() << 0 << true;
    QTest::newRow("27 letters") << QString(27, u'a') << 27 << true;
    QTest::newRow("28 letters") << QString(28, u'a') << 28 << false;
    QTest::newRow("25 syllables") << ga.repeated(25) << 50 << true;
    QTest::newRow("26 syllables: 26 characters but 52 bytes") << ga.repeated(26) << 52 << false;
    QTest::newRow("24 syllables and 2 letters") << ga.repeated(24) + QStringLiteral("ab") << 50 << true;
    QTest::newRow("24 syllables and 3 letters") << ga.repeated(24) + QStringLiteral("abc") << 51 << false;
    QTest::newRow("a syllable outside the old set counts two") << QStringLiteral("똠") << 2 << true;
    // The emoji is two UTF-16 units, and the helper counts it as two bytes.
    QTest::newRow("a character the code page lacks counts two") << QString::fromUtf16(u"\U0001F600") << 2 << true;
}

void TstDeviceSettings::noticeBytes()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(bool, fits);
    QCOMPARE(DeviceSettings::Cp949Length(text), bytes);
    QCOMPARE(DeviceSettings::NoticeFits(text), fits);
}

void TstDeviceSettings::noticeCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fit");
    const QString ga(1, QChar(0xAC00));
    QTest::newRow("fits already") << QStringLiteral("영업시간 10시-22시") << QStringLiteral("영업시간 10시-22시");
    // Cutting keeps 25 syllables, 50 bytes, which is the byte limit. 28 letters are cut to 27, the
    // character limit.
    QTest::newRow("27 syllables to 25") << ga.repeated(27) << ga.repeated(25);
    QTest::newRow("28 letters to 27") << QString(28, u'x') << QString(27, u'x');
    // 24 syllables are 48 bytes, and the first emoji brings the total to 50. The second would pass
    // 50, so it is dropped whole instead of leaving half of a surrogate pair.
    QTest::newRow("no half of a pair") << ga.repeated(24) + QString::fromUtf16(u"\U0001F600\U0001F600")
                                      << ga.repeated(24) + QString::fromUtf16(u"\U0001F600");
}

void TstDeviceSettings::noticeCut()
{
    QFETCH(QString, text);
    QFETCH(QString, fit);
    QCOMPARE(DeviceSettings::FitNotice(text), fit);
}

void TstDeviceSettings::portList_data()
{
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("list");
    // The fallback list is NONE, then ttyS0 to ttyS9, then ttyUSB0 to ttyUSB3, 15 entries in all,
    // offered when no real port is found.
    QStringList fixed{QStringLiteral("NONE")};
    for (int i = 0; i <= 9; ++i)
        fixed << QStringLiteral("/dev/ttyS%1").arg(i);
    for (int i = 0; i <= 3; ++i)
        fixed << QStringLiteral("/dev/ttyUSB%1").arg(i);
    const QString link = QStringLiteral("/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");
    QTest::newRow("nothing found") << QStringList() << QStringList() << fixed;
    // Pseudo-terminals are not counted as found ports, so the fallback list is offered.
    QTest::newRow("only pseudo-terminals") << QStringList{QStringLiteral("/dev/pts/3"), QStringLiteral("/dev/ptmx")}
                                           << QStringList() << fixed;
    // When real ports are found, the list is NONE, then the found ports in order, then the by-id
    // links, and the fixed names are left out.
    QTest::newRow("ports then links") << QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}
                                      << QStringList{link}
                                      << QStringList{QStringLiteral("NONE"), QStringLiteral("/dev/ttyS0"),
                                                     QStringLiteral("/dev/ttyUSB0"), link};
    QTest::newRow("a link alone") << QStringList() << QStringList{link} << QStringList{QStringLiteral("NONE"), link};
    // A port found twice is listed once.
    QTest::newRow("no repeats") << QStringList{QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS1")}
                                << QStringList() << QStringList{QStringLiteral("NONE"), QStringLiteral("/dev/ttyS1")};
}

void TstDeviceSettings::portList()
{
    QFETCH(QStringList, found);
    QFETCH(QStringList, links);
    QFETCH(QStringList, list);
    QCOMPARE(SerialPorts::PortList(found, links), list);
}

void TstDeviceSettings::linksOfPorts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("by-id")));
    QFile device(root.filePath(QStringLiteral("ttyUSB0")));
    QVERIFY(device.open(QIODevice::WriteOnly));
    const QString folder = root.filePath(QStringLiteral("by-id"));
    QVERIFY(QFile::link(device.fileName(), folder + QStringLiteral("/usb-b-if00-port0")));
    QVERIFY(QFile::link(device.fileName(), folder + QStringLiteral("/usb-a-if00-port0")));
    // Links are returned sorted by name, even though b was created before a.
    QCOMPARE(SerialPorts::LinksIn(folder),
             (QStringList{folder + QStringLiteral("/usb-a-if00-port0"), folder + QStringLiteral("/usb-b-if00-port0")}));
    // No port plugged in: the folder does not exist.
    QCOMPARE(SerialPorts::LinksIn(root.filePath(QStringLiteral("none"))), QStringList());
}

void TstDeviceSettings::samePort_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // Names in the folder below: "dev" is a file, "link" and "link2" lead to it, "other" is another file.
    QTest::newRow("equal paths") << "@/dev" << "@/dev" << true;
    QTest::newRow("a link and its target") << "@/link" << "@/dev" << true;
    QTest::newRow("two links to one device") << "@/link" << "@/link2" << true;
    QTest::newRow("a path with dots") << "@/sub/../dev" << "@/dev" << true;
    QTest::newRow("different devices") << "@/link" << "@/other" << false;
    QTest::newRow("older names") << "COM3" << "COM3" << true;
    QTest::newRow("older names differ") << "COM3" << "COM4" << false;
    // NONE and blank names never match, even against themselves, so an unset port cannot be taken
    // for a shared one.
    QTest::newRow("NONE twice") << "NONE" << "NONE" << false;
    QTest::newRow("blank twice") << "" << " " << false;
    // Paths that do not resolve fall back to a comparison of their text.
    QTest::newRow("missing paths compare as text") << "@/gone" << "@/gone" << true;
    QTest::newRow("missing and present") << "@/gone" << "@/dev" << false;
}

void TstDeviceSettings::samePort()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    for (const char* name : {"dev", "other"}) {
        QFile f(QDir(root).filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(QDir(root).filePath(QStringLiteral("dev")), QDir(root).filePath(QStringLiteral("link"))));
    // link2 points at link, so resolving it needs two hops to reach dev.
    QVERIFY(QFile::link(QDir(root).filePath(QStringLiteral("link")), QDir(root).filePath(QStringLiteral("link2"))));
    a.replace(u'@', root);
    b.replace(u'@', root);
    QCOMPARE(SerialPorts::SamePort(a, b), same);
    // Both argument orders are checked, so the relation must be symmetric.
    QCOMPARE(SerialPorts::SamePort(b, a), same);
}

void TstDeviceSettings::chosenModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("cardNumber");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("length");
    // Every model without a card number reports left 1. KB205S carries five characters where the
    // others carry seven.
    QTest::newRow("NONE") << "NONE" << false << false << 1 << 7;
    QTest::newRow("TP3800") << "TP3800" << false << true << 1 << 7;
    QTest::newRow("KB205S carries five characters") << "KB205S" << false << true << 1 << 5;
    QTest::newRow("KBTYPE") << "KBTYPE" << true << false << 1 << 7;
    QTest::newRow("JST1320") << "JST1320" << true << false << 1 << 7;
}

void TstDeviceSettings::chosenModel()
{
    QFETCH(QString, model);
    QFETCH(bool, cardNumber);
    QFETCH(bool, notice);
    QFETCH(int, left);
    QFETCH(int, length);
    QCOMPARE(DeviceSettings::CardNumberChosen(model), cardNumber);
    QCOMPARE(DeviceSettings::NoticeUsed(model), notice);
    // PartForChosenModel is checked only for models without a card number.
    if (!cardNumber) {
        const auto part = DeviceSettings::PartForChosenModel(model);
        QCOMPARE(part.left, left);
        QCOMPARE(part.length, length);
    }
}

QTEST_GUILESS_MAIN(TstDeviceSettings)
#include "tst_devicesettings.moc"
