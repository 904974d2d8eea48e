/*
 * Table-driven tests for free helper functions. They cover weekday names, strict and lenient date
 * text checks, process-wide date and time formats, the check digit of a ten-digit business number,
 * appending a mod-10 barcode check digit, and copying the program file into a backup folder. The
 * first two slots check the date helpers against fixed expectations. The business number is
 * checked by worked rows and by a seeded property test. The backup tests run in temporary folders
 * and read files back through the two private file helpers.
 */
#include "app/Formats.h"
#include "app/Helpers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstHelpers : public QObject {
    Q_OBJECT

private:
    // True only when the file opened and every byte was written, so a short write fails the
    // calling check.
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // An empty array when the file cannot be opened, which a comparison then reports as a
        // mismatch.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void weekdayName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // 2024-01-07 was a Sunday.
        const QStringList week = {u"일"_s, u"월"_s, u"화"_s, u"수"_s, u"목"_s, u"금"_s, u"토"_s};
        for (int i = 0; i < 7; ++i) {
            const QDate d = QDate(2024, 1, 7).addDays(i);
            // Seven rows from the starting Sunday, each named after its ISO date and expecting the
            // name at the same index of the week list.
            QTest::newRow(qPrintable(d.toString(Qt::ISODate))) << d << week[i];
        }
        QTest::newRow("leap day 2024 (Thursday)") << QDate(2024, 2, 29) << u"목"_s;
        // An invalid date gives an empty string, not a name.
        QTest::newRow("invalid") << QDate() << QString();
    }
    void weekdayName()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(WeekdayName(date), name);
    }

    // The rows show blanks are tolerated around and inside the text, while each field must still
    // have its full digit count and the separators must be hyphens.
    void isValidDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "2023-12-31" << true;
        QTest::newRow("leap day of a leap year") << "2024-02-29" << true;
        QTest::newRow("leap day of a common year") << "2026-02-29" << false;
        QTest::newRow("1900 is no leap year") << "1900-02-29" << false;
        QTest::newRow("2000 is a leap year") << "2000-02-29" << true;
        QTest::newRow("day 31 of a 30-day month") << "2024-04-31" << false;
        QTest::newRow("month 13") << "2024-13-01" << false;
        QTest::newRow("day 0") << "2024-01-00" << false;
        QTest::newRow("blanks around") << "  2024-02-29 " << true;
        QTest::newRow("blanks inside") << "2024 - 02 - 29" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "          " << false;
        QTest::newRow("two-digit year") << "24-02-29" << false;
        QTest::newRow("one-digit month") << "2024-2-29" << false;
        QTest::newRow("one-digit day, padded to ten with blanks") << "2024-02-9 " << false;
        QTest::newRow("slashes") << "2024/02/29" << false;
        QTest::newRow("dots") << "2024.02.29" << false;
        QTest::newRow("no separators") << "20240229xx" << false;
        QTest::newRow("trailing garbage") << "2024-02-29x" << false;
        QTest::newRow("letters") << "abcd-ef-gh" << false;
    }
    void isValidDateText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidDateText(text), valid);
    }

    // Unlike IsValidDateText, parsing is strict: no blanks, ASCII digits only, exactly yyyy-MM-dd,
    // and no year zero.
    void strToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");   // invalid: refused
        QTest::newRow("process format") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("first day") << "0001-01-01" << QDate(1, 1, 1);
        QTest::newRow("leading blank") << " 2024-02-29" << QDate();
        QTest::newRow("trailing blank") << "2024-02-29 " << QDate();
        QTest::newRow("ISO date-time") << "2024-02-29T10:00:00" << QDate();
        QTest::newRow("short month") << "2024-2-029" << QDate();
        QTest::newRow("sign") << "+024-02-29" << QDate();
        QTest::newRow("full-width digits") << u"２０２４-02-29"_s << QDate();
        QTest::newRow("Arabic-Indic digits") << u"٢٠٢٤-02-29"_s << QDate();
        QTest::newRow("year zero") << "0000-01-01" << QDate();
        QTest::newRow("nonexistent") << "2026-02-29" << QDate();
    }
    void strToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const auto parsed = StrToDate(text);
        // An invalid expected date means the text must be refused, so the presence of a result is
        // compared first.
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(*parsed, date);
    }

    void processFormats()
    {
        // Sets process-wide formats and runs first, because every conversion below is checked
        // against the formats it installs.
        SetProcessFormats();
        const QDateTime moment(QDate(2026, 3, 5), QTime(23, 5, 9));
        QCOMPARE(DateToStr(moment.date()), u"2026-03-05"_s);
        QCOMPARE(TimeToStr(moment.time()), u"23:05:09"_s);   // 24-hour clock
        QCOMPARE(DateTimeToStr(moment), u"2026-03-05 23:05:09"_s);
        QCOMPARE(TimeToStr(QTime(0, 0, 0)), u"00:00:00"_s);
        QCOMPARE(DateToStr(QDate()), QString());
        QCOMPARE(DateTimeToStr(QDateTime()), QString());
        // A date written out by DateToStr parses back unchanged with StrToDate.
        QCOMPARE(StrToDate(DateToStr(QDate(1999, 12, 31))), std::optional<QDate>(QDate(1999, 12, 31)));
    }

    // The first nine digits are weighted 1, 3, 7, 1, 3, 7, 1, 3 and summed. The ninth digit times
    // five adds its tens and units separately, and the check digit is (10 - sum mod 10) mod 10, so
    // a total of 92 gives 8.
    void isValidBizNo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Worked through by hand: 2208153978: S = 2+6+0+8+3+35+3+27 = 84, d9*5 = 35 adds 3+5 -> 92 -> 8.
        QTest::newRow("worked example") << "2208153978" << true;
        QTest::newRow("worked example, wrong check digit") << "2208153970" << false;
        QTest::newRow("with hyphens") << "220-81-53978" << true;
        QTest::newRow("with blanks and hyphens") << " 220 - 81 - 53978 " << true;
        // 123456789?: S = 120, d9*5 = 45 adds 4+5 -> 129 -> 1. Adding 45 whole would give 5.
        QTest::newRow("d9*5 = 45") << "1234567891" << true;
        QTest::newRow("d9*5 taken whole") << "1234567895" << false;
        // 000000002?: S = 0, d9*5 = 10 adds 1+0 -> 1 -> 9. Adding 10 whole would give 0.
        QTest::newRow("d9*5 = 10") << "0000000029" << true;
        QTest::newRow("d9*5 = 10 taken whole") << "0000000020" << false;
        // 101810000?: S = 1+0+7+8+3 = 19, d9 = 0 -> 1.
        QTest::newRow("d9 = 0") << "101-81-00001" << true;
        // 111223333?: S = 1+3+7+2+6+21+3+9 = 52, d9*5 = 15 adds 1+5 -> 58 -> 2.
        QTest::newRow("d9*5 = 15") << "111-22-33332" << true;
        // Sum 0 gives 0 mod 10, and (10 - 0) mod 10 is 0, so the all-zero number is valid.
        QTest::newRow("sum divisible by ten gives 0") << "0000000000" << true;
        QTest::newRow("nine digits") << "220815397" << false;
        QTest::newRow("nine digits with hyphens") << "220-81-5397" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter in ninth place") << "22081539A8" << false;
        QTest::newRow("letter in first place") << "A208153978" << false;
        QTest::newRow("letter as check digit") << "220815397A" << false;
        QTest::newRow("other separator") << "220.81.53978" << false;
        // Only the first ten digits are read, and whatever follows them does not affect the
        // result.
        QTest::newRow("characters after the tenth ignored") << "2208153978-xyz" << true;
        // Only ASCII digits count, so full-width digits are refused.
        QTest::newRow("full-width digits") << u"２２０８１５３９７８"_s << false;
    }
    void isValidBizNo()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidBizNo(text), valid);
    }

    // For any nine digits exactly one check digit makes a valid number.
    void isValidBizNoOneCheckDigitPerPrefix()
    {
        // A fixed seed keeps the 200 random prefixes the same on every run.
        QRandomGenerator rng(20240229);
        for (int round = 0; round < 200; ++round) {
            // bounded gives 0 to 999999999, and padding with zeros keeps every prefix at exactly
            // nine digits.
            const QString prefix = QString::number(rng.bounded(1000000000)).rightJustified(9, u'0');
            int validCount = 0;
            for (int c = 0; c <= 9; ++c)
                validCount += IsValidBizNo(prefix + QString::number(c)) ? 1 : 0;
            QVERIFY2(validCount == 1, qPrintable(prefix));
        }
    }

    // Weights alternate 3, 1 from the rightmost digit, and the check digit is (10 - sum mod 10)
    // mod 10. For 9638507 the sum is 21+0+15+8+9+6+27 = 86, giving 4. A lone 1 weighs 3 and gives
    // 7.
    void appendCheckDigit_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("result");
        QTest::newRow("EAN-13") << "400638133393" << "4006381333931";
        QTest::newRow("EAN-13 2") << "590123412345" << "5901234123457";
        QTest::newRow("own goods 1") << "880000000001" << "8800000000015";
        QTest::newRow("own goods 321") << "880000000321" << "8800000003214";
        QTest::newRow("UPC-A") << "03600029145" << "036000291452";
        QTest::newRow("EAN-8") << "9638507" << "96385074";
        QTest::newRow("sum divisible by ten") << "000000000000" << "0000000000000";
        QTest::newRow("one digit") << "1" << "17";
        // Any non-digit, a blank included, makes the result empty instead of a number.
        QTest::newRow("letter") << "40063813339A" << "";
        QTest::newRow("blank") << "4006381 3393" << "";
    }
    void appendCheckDigit()
    {
        QFETCH(QString, digits);
        QFETCH(QString, result);
        QCOMPARE(AppendCheckDigit(digits), result);
    }

    // The copy goes into a backup subfolder that is created on demand. It keeps the owner-execute
    // permission, and a second backup replaces it.
    void backupProgramFileCreatesFolderAndOverwrites()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath("VarenStd");
        QVERIFY(writeFile(program, "version one"));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));

        QVERIFY(BackupProgramFile(dir.path(), "VarenStd"));
        const QString copy = dir.filePath("backup/VarenStd");
        QCOMPARE(readFile(copy), QByteArray("version one"));
        QVERIFY(QFile::permissions(copy) & QFile::ExeOwner);   // the copy still runs

        QVERIFY(writeFile(program, "version two, longer"));
        QVERIFY(BackupProgramFile(dir.path(), "VarenStd"));
        QCOMPARE(readFile(copy), QByteArray("version two, longer"));
        // The backup folder holds only the one file, with no leftover hidden or temporary entries.
        QCOMPARE(QDir(dir.filePath("backup")).entryList(QDir::Files | QDir::Hidden), QStringList{"VarenStd"});
    }

    // A failed backup returns false and leaves any existing copy intact. Names that lead outside
    // the folder and empty names are refused.
    void backupProgramFileFailureKeepsOlderCopy()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath("backup"));
        QVERIFY(writeFile(dir.filePath("backup/VarenStd"), "older copy"));

        QVERIFY(!BackupProgramFile(dir.path(), "VarenStd"));   // the program file is missing
        QCOMPARE(readFile(dir.filePath("backup/VarenStd")), QByteArray("older copy"));

        QVERIFY(writeFile(dir.filePath("secret"), "x"));
        // The name climbs out of the given folder to a file next to it, and the copy is refused.
        QVERIFY(!BackupProgramFile(dir.filePath("backup"), "../secret"));
        QVERIFY(!BackupProgramFile(dir.path(), ""));
    }
};

QTEST_MAIN(TstHelpers)
#include "tst_helpers.moc"
