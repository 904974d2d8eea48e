/*
 * Exercises IniFile through Qt Test. Each slot builds a fixture file in one shared temporary
 * folder, opens it with IniFile and checks its reads, writes, listings and reported status. The
 * helpers encode text by hand as UTF-16LE, UTF-8 or the few CP949 syllables the tests use, so
 * decoding is checked against bytes IniFile did not produce. writtenText insists on a UTF-16LE
 * mark before decoding, so a mismatch shows up as marker text in a comparison. Fixture names come
 * from a counter, so each call gets a new file and no test reads another's output. Data-driven
 * slots pair a _data function that adds rows with a slot that fetches them by column name.
 */
#include "app/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Splits each UTF-16 code unit into its low byte, then its high byte. A character outside the BMP
// is already two surrogate units in QString, so it comes out as four bytes. Passing bom as false
// gives the unmarked form that utf16LeWithoutMark relies on.
QByteArray utf16le(const QString& text, bool bom = true)
{
    QByteArray b;
    if (bom)
        b.append("\xFF\xFE", 2);
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// Code page 949 by hand for the few syllables the tests use, so the decoder is checked against
// bytes it did not produce itself.
QByteArray cp949(const QString& text)
{
    QByteArray b;
    for (QChar c : text) {
        // ASCII passes through as one byte. Any other character missing from the table aborts the
        // whole run, so a fixture never holds bytes nobody chose.
        if (c.unicode() < 0x80)
            b.append(char(c.unicode()));
        else if (c == u'가')
            b.append("\xB0\xA1", 2);
        else if (c == u'한')
            b.append("\xC7\xD1", 2);
        else if (c == u'글')
            b.append("\xB1\xDB", 2);
        else
            qFatal("no CP949 bytes for this character in the test");
    }
    return b;
}

// Picks the encoder by the row's encoding name. Any name other than the three checked, including
// "cp949", yields CP949 bytes.
QByteArray encodeAs(const QString& encoding, const QString& text)
{
    if (encoding == u"utf16le")
        return utf16le(text);
    if (encoding == u"utf8bom")
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (encoding == u"utf8")
        return text.toUtf8();
    return cp949(text);
}

// The written file's text, checking the form it must have: BOM, UTF-16LE, CRLF only.
QString writtenText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    const QByteArray b = f.readAll();
    // Refuses a file shorter than the mark, one not starting FF FE, or one of odd length, so a
    // stray trailing byte cannot be dropped unnoticed. The marker text returned instead fails any
    // comparison with expected content.
    if (b.size() < 2 || uchar(b[0]) != 0xFF || uchar(b[1]) != 0xFE || b.size() % 2 != 0)
        return QStringLiteral("<not UTF-16LE with BOM>");
    QString t;
    // Rebuilds each code unit low byte first, starting after the two-byte mark. For example, bytes
    // 41 00 give 'A'.
    for (qsizetype i = 2; i + 1 < b.size(); i += 2)
        t.append(QChar(char16_t(uchar(b[i]) | (uchar(b[i + 1]) << 8))));
    return t;
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole test object. QTemporaryDir removes it and every fixture
    // inside it when the object is destroyed.
    QTemporaryDir dir_;
    // Counter behind freshPath. It is pre-incremented, so names start at f1.ini and are never
    // reused within a run.
    int n_ = 0;

    QString freshPath() { return dir_.filePath(QStringLiteral("f%1.ini").arg(++n_)); }
    // Writes the bytes exactly, with no encoding or line-end conversion. It aborts the run rather
    // than let a test go on with a partial fixture.
    QString fileWith(const QByteArray& bytes)
    {
        const QString p = freshPath();
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return p;
    }

private slots:
    void readsEveryEncoding_data();
    void readsEveryEncoding();
    void missingAndEmpty();
    void namesIgnoreCaseFirstMatchWins();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void roundTrip_data();
    void roundTrip();
    void writesUtf16LeWithBomAndCrlf();
    void firstWriteCreatesFileAndFolder();
    void updateKeepsEverythingElse();
    void convertsAnsiFileOnWrite();
    void listsInFileOrder();
    void eraseSectionAndDeleteKey();
    void refusesLineBreaks();
    void unreadableFileIsNotReplaced();
    void utf16LeWithoutMark_data();
    void utf16LeWithoutMark();
    void undecodableFileIsNotRewritten_data();
    void undecodableFileIsNotRewritten();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void missingIsNotUnreadable();
    void failureShownOncePerRun();
};

void TestIniFile::readsEveryEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("eol");
    QTest::newRow("UTF-16LE BOM, CRLF") << "utf16le" << "\r\n";
    QTest::newRow("UTF-8 BOM, LF") << "utf8bom" << "\n";
    QTest::newRow("UTF-8, CRLF") << "utf8" << "\r\n";
    QTest::newRow("CP949, CRLF") << "cp949" << "\r\n";
    QTest::newRow("CP949, LF") << "cp949" << "\n";
}

void TestIniFile::readsEveryEncoding()
{
    QFETCH(QString, encoding);
    QFETCH(QString, eol);
    // The lines check that blanks around the name and value are trimmed, that double and single
    // quotes are removed, that commas stay inside a value, and that only the first '=' splits key
    // from value.
    const QStringList lines = {
        QStringLiteral("; 한글 주석"), // only in the Unicode files
        QStringLiteral("[SalesInfo]"),
        QStringLiteral("Name =  한글,가  "),
        QStringLiteral("Notice=\"가, 한글\""),
        QStringLiteral("Tel='02-765-4321'"),
        QStringLiteral("Home=a=b"),
        QStringLiteral("[Other]"),
        QStringLiteral("Name=x"),
    };
    QStringList used = lines;
    // The CP949 helper knows only three syllables, so the comment line with other Korean text is
    // swapped for ASCII.
    if (encoding == u"cp949")
        used[0] = QStringLiteral("; comment");
    // A line end is appended after the last line too, so every line is terminated the same way.
    const IniFile ini(fileWith(encodeAs(encoding, used.join(eol) + eol)));

    QVERIFY(ini.exists());
    QCOMPARE(ini.readString("SalesInfo", "Name"), QStringLiteral("한글,가"));
    QCOMPARE(ini.readString("SalesInfo", "Notice"), QStringLiteral("가, 한글"));
    QCOMPARE(ini.readString("SalesInfo", "Tel"), QStringLiteral("02-765-4321"));
    QCOMPARE(ini.readString("SalesInfo", "Home"), QStringLiteral("a=b"));
    // The same key name in a later section gives that section's own value.
    QCOMPARE(ini.readString("Other", "Name"), QStringLiteral("x"));
}

void TestIniFile::missingAndEmpty()
{
    // The folder is missing as well as the file, so reads can only fall back to their defaults.
    const IniFile none(dir_.filePath(QStringLiteral("nowhere/none.ini")));
    QVERIFY(!none.exists());
    QCOMPARE(none.readString("A", "k", "def"), QStringLiteral("def"));
    QCOMPARE(none.readInteger("A", "k", 7), 7);
    QVERIFY(none.readBool("A", "k", true));
    QVERIFY(none.sections().isEmpty());
    QVERIFY(!none.sectionExists("A"));

    // "noequals" has no '=' and so is not a key. [B] is an empty last section.
    const IniFile ini(fileWith("[A]\r\nempty=\r\nquotes=\"\"\r\nnoequals\r\n[B]\r\n"));
    QCOMPARE(ini.readString("A", "missing", "def"), QStringLiteral("def"));
    QCOMPARE(ini.readString("Z", "empty", "def"), QStringLiteral("def"));
    // Present but empty is a value, not the default.
    QCOMPARE(ini.readString("A", "empty", "def"), QString());
    QVERIFY(ini.valueExists("A", "empty"));
    // A pair of quotes with nothing between them reads as an empty value, not as the default.
    QCOMPARE(ini.readString("A", "quotes", "def"), QString());
    QCOMPARE(ini.readString("A", "noequals", "def"), QStringLiteral("def"));
    // An empty value is not an integer, so readInteger falls back to the default.
    QCOMPARE(ini.readInteger("A", "empty", 5), 5);
    QVERIFY(ini.sectionExists("B"));
    QVERIFY(!ini.valueExists("B", "empty"));
    // A key of another section is not found in this one.
    QCOMPARE(ini.readString("B", "empty", "def"), QStringLiteral("def"));
}

void TestIniFile::namesIgnoreCaseFirstMatchWins()
{
    // "k" lies above any header. The second header has blanks inside and around its brackets and
    // differs from the first only in case.
    const IniFile ini(fileWith("k=outside\r\n[Dbms]\r\nIp=1.2.3.4\r\nIP=second\r\n  [ dbms ]  \r\nip=third\r\nport=1\r\n"));
    QCOMPARE(ini.readString("DBMS", "IP"), QStringLiteral("1.2.3.4"));
    QCOMPARE(ini.readString("dbms", "ip"), QStringLiteral("1.2.3.4"));
    // Only the first of two same-named sections is seen.
    QCOMPARE(ini.readString("DBMS", "PORT", "none"), QStringLiteral("none"));
    // An empty section name does not reach keys written above the first header.
    QCOMPARE(ini.readString("", "k", "none"), QStringLiteral("none"));
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    // Matches the -99 passed to readInteger below. Every row expecting def is a value refused as a
    // whole, not partly parsed.
    const int def = -99;
    QTest::newRow("decimal") << "12" << 12;
    QTest::newRow("blanks") << "  -7  " << -7;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("0x hex") << "0x1F" << 31;
    QTest::newRow("0X hex") << "0XfF" << 255;
    QTest::newRow("$ hex") << "$ff" << 255;
    QTest::newRow("negative hex") << "-$10" << -16;
    // Hex is read as a 32-bit pattern: $FFFFFFFF is -1 rather than an overflow, while $100000000
    // needs 33 bits and is refused.
    QTest::newRow("hex bit pattern") << "$FFFFFFFF" << -1;
    QTest::newRow("quoted") << "\"42\"" << 42;
    QTest::newRow("max") << "2147483647" << 2147483647;
    QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
    // One past INT_MAX in decimal gives the default instead of wrapping round.
    QTest::newRow("overflow") << "2147483648" << def;
    QTest::newRow("hex overflow") << "$100000000" << def;
    QTest::newRow("trailing garbage") << "12abc" << def;
    QTest::newRow("fraction") << "1.5" << def;
    QTest::newRow("word") << "abc" << def;
    QTest::newRow("bare prefix") << "0x" << def;
    QTest::newRow("bare dollar") << "$" << def;
    QTest::newRow("sign only") << "-" << def;
    QTest::newRow("inner blank") << "1 2" << def;
    // A full-width digit is refused, so only ASCII digits count.
    QTest::newRow("full-width digit") << "１" << def;
}

void TestIniFile::readInteger()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // The fixture is UTF-16LE, so the full-width character reaches the reader intact.
    const IniFile ini(fileWith(utf16le("[S]\r\nv=" + stored + "\r\n")));
    QCOMPARE(ini.readInteger("S", "v", -99), expected);
}

void TestIniFile::readBool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    // Any integer other than zero reads true, and zero reads false. A value that is not an
    // integer, such as "true" or an empty string, gives the default. The default is set opposite
    // to the result wherever it could otherwise hide a wrong answer.
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("2") << "2" << false << true;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("hex zero") << "$0" << true << false;
    QTest::newRow("true is no integer") << "true" << false << false;
    QTest::newRow("yes is no integer") << "yes" << true << true;
    QTest::newRow("empty") << "" << true << true;
}

void TestIniFile::readBool()
{
    QFETCH(QString, stored);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    const IniFile ini(fileWith(utf16le("[S]\r\nv=" + stored + "\r\n")));
    QCOMPARE(ini.readBool("S", "v", def), expected);
}

void TestIniFile::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    // Each value has edge blanks, quotes, '=' or the look of a header or comment, any of which
    // could change meaning if stored carelessly. Every row requires readString to return exactly
    // the text written.
    QTest::newRow("plain") << "value";
    QTest::newRow("commas") << "a, b,c";
    QTest::newRow("quotes inside") << "say \"hi\" now";
    QTest::newRow("leading blanks") << "  leading";
    QTest::newRow("trailing blanks") << "trailing  ";
    QTest::newRow("tab edge") << "\tx";
    QTest::newRow("double-quoted") << "\"quoted\"";
    QTest::newRow("single-quoted") << "'quoted'";
    QTest::newRow("blank then quoted") << " \"q\"";
    QTest::newRow("one quote") << "\"";
    QTest::newRow("two quotes") << "\"\"";
    QTest::newRow("opening quote only") << "\"open";
    QTest::newRow("mixed quotes") << "\"mixed'";
    QTest::newRow("empty") << "";
    QTest::newRow("blank only") << " ";
    QTest::newRow("korean") << "한글 가게, 서울";
    QTest::newRow("equals") << "=a=b=";
    QTest::newRow("looks like section") << "[Other]";
    QTest::newRow("looks like comment") << "; no comment";
    QTest::newRow("backslashes") << "C:\\Varen\\backup\\";
    // A character outside the BMP, held in QString as a surrogate pair.
    QTest::newRow("emoji") << "x\U0001F600y";
}

void TestIniFile::roundTrip()
{
    QFETCH(QString, value);
    const QString path = freshPath();
    IniFile ini(path);
    // Keys on either side of k show that a value neither spills into nor swallows its neighbours.
    QVERIFY(ini.writeString("S", "before", "1"));
    QVERIFY(ini.writeString("S", "k", value));
    QVERIFY(ini.writeString("S", "after", "2"));
    // Another object: nothing is cached between calls.
    const IniFile again(path);
    QCOMPARE(again.readString("S", "k", "def"), value);
    // Keys are listed in the order they were first written.
    QCOMPARE(again.keys("S"), QStringList({"before", "k", "after"}));
    QCOMPARE(again.readString("S", "after"), QStringLiteral("2"));
    // Written twice over itself it stays the same.
    QVERIFY(ini.writeString("S", "k", again.readString("S", "k")));
    QCOMPARE(again.readString("S", "k", "def"), value);
}

void TestIniFile::writesUtf16LeWithBomAndCrlf()
{
    const QString path = freshPath();
    IniFile ini(path);
    QVERIFY(ini.writeString("Shop", "Name", "한글"));
    QVERIFY(ini.writeBool("Shop", "On", true));
    QVERIFY(ini.writeBool("Shop", "Off", false));
    QVERIFY(ini.writeInteger("Num", "N", -12));
    // Booleans are stored as 1 and 0, and a blank line comes before each section appended after
    // the first.
    QCOMPARE(writtenText(path), QStringLiteral("[Shop]\r\nName=한글\r\nOn=1\r\nOff=0\r\n\r\n[Num]\r\nN=-12\r\n"));
}

void TestIniFile::firstWriteCreatesFileAndFolder()
{
    const QString path = dir_.filePath(QStringLiteral("new/sub/first.ini"));
    IniFile ini(path);
    QVERIFY(!ini.exists());
    // Erasing or deleting in a missing file creates nothing.
    QVERIFY(ini.eraseSection("A"));
    QVERIFY(ini.deleteKey("A", "k"));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(ini.writeString("A", "k", "v"));
    QVERIFY(ini.exists());
    // The missing folders new and sub are made by the first write.
    QCOMPARE(writtenText(path), QStringLiteral("[A]\r\nk=v\r\n"));
}

void TestIniFile::updateKeepsEverythingElse()
{
    // An LF-only ANSI fixture with comments, blanks around a key, and a blank line between
    // sections.
    const QByteArray before = "top=1\n"
                              "; comment\n"
                              "[Dbms]\n"
                              "  IP = 1.1.1.1\n"
                              "; keep me\n"
                              "Port=3050\n"
                              "\n"
                              "[Reader]\n"
                              "Model=NONE\n";
    const QString path = fileWith(before);
    IniFile ini(path);
    QVERIFY(ini.writeString("DBMS", "ip", "10.0.0.2"));   // spelt differently: the file's spelling stays
    QVERIFY(ini.writeString("dbms", "COMNAME", "SERVER")); // new key: end of its section
    QVERIFY(ini.writeString("Cid", "MODEL", "SEEID"));     // new section: end of file
    // Line ends become CRLF. Only the updated line loses its blanks around '='. Comments and the
    // blank line stay where they were, and the new section is set off by a blank line.
    QCOMPARE(writtenText(path), QStringLiteral("top=1\r\n"
                                               "; comment\r\n"
                                               "[Dbms]\r\n"
                                               "IP=10.0.0.2\r\n"
                                               "; keep me\r\n"
                                               "Port=3050\r\n"
                                               "COMNAME=SERVER\r\n"
                                               "\r\n"
                                               "[Reader]\r\n"
                                               "Model=NONE\r\n"
                                               "\r\n"
                                               "[Cid]\r\n"
                                               "MODEL=SEEID\r\n"));
}

void TestIniFile::convertsAnsiFileOnWrite()
{
    // CP949 input. The write converts the whole file to UTF-16LE and keeps the existing Korean
    // values.
    const QString path = fileWith(cp949(QStringLiteral("[SalesInfo]\r\nName=한글\r\nNotice=가\r\n")));
    IniFile ini(path);
    QVERIFY(ini.writeString("SalesInfo", "Tel", "02-1234-5678"));
    QCOMPARE(writtenText(path),
             QStringLiteral("[SalesInfo]\r\nName=한글\r\nNotice=가\r\nTel=02-1234-5678\r\n"));
    // The same object reads its own converted file back.
    QCOMPARE(ini.readString("SalesInfo", "Name"), QStringLiteral("한글"));
}

void TestIniFile::listsInFileOrder()
{
    // The traps are ";c=2" as a comment, a repeated z, a second section [b] that differs only in
    // case, and an empty header [] that is not listed.
    const IniFile ini(fileWith("[B]\r\nz=1\r\n;c=2\r\nA=\" x \"\r\nz=dup\r\n[a]\r\n[b]\r\ny=3\r\n[]\r\n"));
    QCOMPARE(ini.sections(), QStringList({"B", "a"}));
    // Names match regardless of case, so "b" reaches the first [B], not [b]. The duplicate z is
    // listed once.
    QCOMPARE(ini.keys("b"), QStringList({"z", "A"}));
    const auto values = ini.sectionValues("B");
    QCOMPARE(values.size(), size_t(2));
    QCOMPARE(values[0], std::make_pair(QStringLiteral("z"), QStringLiteral("1")));
    // The quotes are removed, but the blanks between them are kept.
    QCOMPARE(values[1], std::make_pair(QStringLiteral("A"), QStringLiteral(" x ")));
    QVERIFY(ini.keys("a").isEmpty());
    // sectionExists ignores case, so "A" finds [a] even though it has no keys.
    QVERIFY(ini.sectionExists("A"));
    QVERIFY(ini.keys("none").isEmpty());
}

void TestIniFile::eraseSectionAndDeleteKey()
{
    const QString path = fileWith("[A]\r\nk=1\r\nK=2\r\nm=3\r\n[B]\r\nk=4\r\n[a]\r\nk=5\r\n");
    IniFile ini(path);
    // Regardless of case, K and k name the same key, so deleting K also removes k from the first
    // [A].
    QVERIFY(ini.deleteKey("a", "K"));
    QVERIFY(!ini.valueExists("A", "k"));  // its repeat does not surface
    QCOMPARE(ini.readString("A", "m"), QStringLiteral("3"));
    QCOMPARE(ini.readString("B", "k"), QStringLiteral("4"));
    // Deleting an absent key or section reports success and changes nothing.
    QVERIFY(ini.deleteKey("A", "absent"));
    QVERIFY(ini.deleteKey("Absent", "k"));

    // Both [A] and [a] go, as the final file shows.
    QVERIFY(ini.eraseSection("A"));
    QVERIFY(!ini.sectionExists("A"));  // nor does a repeated section
    QCOMPARE(ini.sections(), QStringList({"B"}));
    QCOMPARE(ini.readString("B", "k"), QStringLiteral("4"));
    QVERIFY(ini.eraseSection("Absent"));
    QCOMPARE(writtenText(path), QStringLiteral("[B]\r\nk=4\r\n"));
}

void TestIniFile::refusesLineBreaks()
{
    const QByteArray before = utf16le("[S]\r\nk=old\r\n");
    const QString path = fileWith(before);
    IniFile ini(path);
    // A line break would plant other keys in the file.
    QVERIFY(!ini.writeString("S", "k", "x\r\nEvil=1"));
    QVERIFY(!ini.writeString("S", "k", "x\nEvil=1"));
    // A line break in a section name would start a new header.
    QVERIFY(!ini.writeString("S\n[T", "k", "x"));
    // A '=' in a key would move the split point when the line is read back.
    QVERIFY(!ini.writeString("S", "a=b", "x"));
    // Empty key and section names are refused as well.
    QVERIFY(!ini.writeString("S", "", "x"));
    QVERIFY(!ini.writeString("", "k", "x"));
    QCOMPARE(ini.readString("S", "k"), QStringLiteral("old"));
    QVERIFY(!ini.valueExists("S", "Evil"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: the refused writes left the file untouched.
    QCOMPARE(f.readAll(), before);
}

void TestIniFile::unreadableFileIsNotReplaced()
{
    // A folder in the file's place can be neither read nor replaced.
    const QString folder = freshPath();
    // The folder is given content, so the check below can show the failed write left it in place.
    QVERIFY(QDir().mkpath(folder + "/inside"));
    IniFile notAFile(folder);
    QVERIFY(!notAFile.writeString("S", "k", "x"));
    QVERIFY(QFileInfo(folder + "/inside").isDir());

    const QString path = fileWith(utf16le("[S]\r\nk=keep\r\n"));
    // Removes every permission bit. A user who can still open the file cannot set up this case, so
    // access is restored and the test skipped.
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly)) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QSKIP("permissions do not apply to this user");
    }
    IniFile ini(path);
    QVERIFY(!ini.writeString("S", "other", "x"));
    // Erasing a section in an unreadable file fails, whereas in a missing file it succeeds.
    QVERIFY(!ini.eraseSection("S"));
    // Access is restored before reading, to show the file's content survived both refused calls.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(ini.readString("S", "k"), QStringLiteral("keep"));
}

void TestIniFile::utf16LeWithoutMark_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ASCII") << QStringLiteral("Hong");
    // "가" is U+AC00: its low byte is zero too.
    QTest::newRow("Korean, zero low bytes") << QStringLiteral("가가가가가가가가가가 한글");
}

// Written by an editor that leaves out the byte-order mark: read as it is, and a write keeps the one
// section rather than appending a second.
void TestIniFile::utf16LeWithoutMark()
{
    QFETCH(QString, name);
    // false: written with no byte-order mark.
    const QString path = fileWith(utf16le(QStringLiteral("[SalesInfo]\r\nName=%1\r\nTel=02-765-4321\r\n").arg(name), false));
    IniFile ini(path);
    QCOMPARE(ini.readString("SalesInfo", "Name"), name);
    QCOMPARE(ini.status(), IniFile::Status::Ok);
    QCOMPARE(ini.check(), IniFile::Status::Ok);
    QVERIFY(!ini.failure());
    QVERIFY(ini.writeString("SalesInfo", "Tel", "02-1234-5678"));
    // The rewrite adds the mark and does not duplicate Name, which shows the file was decoded as
    // UTF-16LE rather than as ANSI text.
    QCOMPARE(writtenText(path), QStringLiteral("[SalesInfo]\r\nName=%1\r\nTel=02-1234-5678\r\n").arg(name));
    QCOMPARE(ini.sections(), QStringList{"SalesInfo"});
}

void TestIniFile::undecodableFileIsNotRewritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 0xFF is no byte of CP949; "한글" is.
    QTest::newRow("CP949 with a stray byte") << (cp949(QStringLiteral("[S]\r\nName=한글")) + "\xFF\r\nk=keep\r\n");
    QTest::newRow("UTF-8 mark, bytes that are not UTF-8")
        << QByteArray("\xEF\xBB\xBF[S]\r\nName=\xC7\xD1\xB1\xDB\r\nk=keep\r\n");
    // One byte past the last whole code unit.
    QTest::newRow("UTF-16LE mark, odd last byte") << (utf16le(QStringLiteral("[S]\r\nk=keep\r\n")) + "\x41");
    // Zero bytes in a file that has no mark.
    QTest::newRow("zero bytes in ANSI text") << (QByteArray("[S]\r\nk=keep\r\nName=a") + QByteArray(3, '\0') + "b\r\n");
}

// A file that decoded only with losses is read as far as it goes, but a write would store U+FFFD
// in place of its bytes: it is refused and the file stays as it is.
void TestIniFile::undecodableFileIsNotRewritten()
{
    QFETCH(QByteArray, bytes);
    const QString path = fileWith(bytes);
    IniFile ini(path);
    // Lines that did decode are still read.
    QCOMPARE(ini.readString("S", "k"), QStringLiteral("keep"));
    QCOMPARE(ini.status(), IniFile::Status::Undecodable);
    QVERIFY(!ini.writeString("S", "Tel", "02-1234-5678"));
    QCOMPARE(ini.status(), IniFile::Status::Undecodable);
    QVERIFY(!ini.deleteKey("S", "k"));
    QVERIFY(!ini.eraseSection("S"));
    // failure() yields a TRefusal with a fixed title whose text names the file, using native
    // separators.
    const std::optional<TRefusal> f = ini.failure();
    QVERIFY(f);
    QCOMPARE(f->title(), QStringLiteral("설정 파일 오류"));
    QVERIFY(f->text().contains(QDir::toNativeSeparators(path)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: still unchanged after three refused calls.
    QCOMPARE(file.readAll(), bytes);
}

void TestIniFile::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("link to a folder") << "folder";
    QTest::newRow("larger than 4 MB") << "large";
}

// Only a regular file of at most a few megabytes is read: a pipe would wait for a writer for ever,
// /dev/zero would fill the memory. Reads give their defaults, nothing is written over them.
void TestIniFile::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    const QString path = freshPath();
    // mkfifo and lstat take the path in the platform's file-name encoding.
    const QByteArray native = QFile::encodeName(path);
    if (kind == u"fifo") {
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path + QStringLiteral(".d")));
        // The path becomes a link to a folder created beside it.
        QVERIFY(QFile::link(path + QStringLiteral(".d"), path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("[S]\r\nk=v\r\n") > 0);
        // resize pads with zero bytes to one past kMaxSize. The first line stays valid, so only
        // the size makes the file unreadable.
        QVERIFY(f.resize(IniFile::kMaxSize + 1));
    }
    IniFile ini(path);
    QCOMPARE(ini.readString("S", "k", "def"), QStringLiteral("def"));
    QCOMPARE(ini.status(), IniFile::Status::Unreadable);
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.check(), IniFile::Status::Unreadable);
    QVERIFY(ini.failure());
    QVERIFY(!ini.writeString("S", "k", "x"));
    QCOMPARE(ini.status(), IniFile::Status::Unreadable);
    struct stat st {};
    // lstat does not follow links, so this checks that the path itself is still the pipe, link or
    // oversized file, not a file written in its place.
    QVERIFY(::lstat(native.constData(), &st) == 0);
    if (kind == u"fifo")
        QVERIFY(S_ISFIFO(st.st_mode));
    else if (kind == u"large")
        QCOMPARE(qint64(st.st_size), IniFile::kMaxSize + 1);
    else
        QVERIFY(S_ISLNK(st.st_mode));

    // A link to a regular file is read as the file.
    const QString target = fileWith("[S]\r\nk=v\r\n");
    const QString link = freshPath();
    QVERIFY(QFile::link(target, link));
    // A link to a regular file is read through to its target.
    QCOMPARE(IniFile(link).readString("S", "k"), QStringLiteral("v"));
}

void TestIniFile::missingIsNotUnreadable()
{
    IniFile none(dir_.filePath(QStringLiteral("nowhere/none.ini")));
    QCOMPARE(none.readString("A", "k", "def"), QStringLiteral("def"));
    // Missing has a status of its own and does not count as a failure.
    QCOMPARE(none.status(), IniFile::Status::Missing);
    QVERIFY(!none.failure());
    QCOMPARE(none.check(), IniFile::Status::Missing);

    const QString folder = freshPath();
    QVERIFY(QDir().mkpath(folder));
    IniFile notAFile(folder);
    QCOMPARE(notAFile.readString("A", "k", "def"), QStringLiteral("def"));
    QCOMPARE(notAFile.status(), IniFile::Status::Unreadable);
    // exists() is false for a folder, and asking does not change the status.
    QVERIFY(!notAFile.exists());
    QCOMPARE(notAFile.status(), IniFile::Status::Unreadable);
    QVERIFY(notAFile.failure());

    IniFile good(fileWith("[A]\r\nk=1\r\n"));
    QCOMPARE(good.readInteger("A", "k", 0), 1);
    QCOMPARE(good.status(), IniFile::Status::Ok);
    QVERIFY(good.writeInteger("A", "k", 2));
    // A successful write keeps the status at Ok.
    QCOMPARE(good.status(), IniFile::Status::Ok);
    QVERIFY(!good.failure());
    QVERIFY(!good.writeString("A", "k", "x\ny=1"));
    // A refused write sets Refused, which failure() reports.
    QCOMPARE(good.status(), IniFile::Status::Refused);
    QVERIFY(good.failure());
}

void TestIniFile::failureShownOncePerRun()
{
    const QString broken = freshPath();
    QVERIFY(QDir().mkpath(broken));
    IniFile first(broken);
    QVERIFY(!first.writeInteger("A", "k", 1));
    // The first call reports the failure and the second does not.
    QVERIFY(first.failureOncePerRun());
    QVERIFY(!first.failureOncePerRun());
    // A new object on the same path still has failure(), but failureOncePerRun is false, so the
    // once-per-run record outlives the first object.
    IniFile again(broken);
    QVERIFY(!again.writeInteger("A", "k", 1));
    QVERIFY(again.failure());
    QVERIFY(!again.failureOncePerRun());

    // A different path with a different fault is reported once in its own right.
    const QString other = fileWith(cp949(QStringLiteral("[A]\r\nk=가")) + "\xFF\r\n");
    IniFile third(other);
    QVERIFY(!third.writeInteger("A", "k", 1));
    QVERIFY(third.failureOncePerRun());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
