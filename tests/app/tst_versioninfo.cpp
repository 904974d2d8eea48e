/*
 * Tests GetVersionText, which reads a version stamp from an ELF program's .varen_version section.
 * The stamp is eight magic bytes followed by major, minor, release and build as 16-bit numbers,
 * low byte first. Fixtures are built in memory by makeElf, written into a temporary folder and
 * read back. The tests also use the real built program and damaged copies of it. Three outcomes
 * are checked: the formatted version text, an empty text when a readable ELF lacks the section,
 * and kUnknown for missing, foreign or damaged files and malformed stamps.
 */
#include "app/VersionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <elf.h>

#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Expected for a file that cannot be read or whose stamp is malformed, as opposed to the empty
// text for a readable ELF without the section.
const QString kUnknown = u"버전 : 알수없음"_s;
const QByteArray kMagic("VARENVER");

// Builds the section contents: the magic, then the four values low byte first. For example, 4567 =
// 0x11D7 is appended as 0xD7, 0x11, which gives 16 bytes in all.
QByteArray versionBytes(quint16 major, quint16 minor, quint16 release, quint16 build)
{
    QByteArray bytes = kMagic;
    for (quint16 v : {major, minor, release, build}) {
        bytes.append(char(v & 0xff));
        bytes.append(char(v >> 8));
    }
    return bytes;
}

template <typename T>
void put(QByteArray& bytes, qsizetype offset, const T& value)
{
    // Overwrites sizeof value bytes at offset; the caller must already have sized bytes to hold
    // them.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A minimal little-endian ELF file of the given class: the null section, the section-name table
// and one section with the given name and contents (or none).
template <typename Ehdr, typename Shdr>
QByteArray makeElf(unsigned char elfClass, const std::optional<QByteArray>& sectionData,
                   const QByteArray& sectionName = ".varen_version", quint32 sectionType = SHT_PROGBITS)
{
    // Name table: an empty name at index 0 and ".shstrtab" at index 1, which strtab.sh_name uses.
    // The 11-byte start places the section's own name at nameIndex 11.
    QByteArray names("\0.shstrtab\0", 11);
    const quint32 nameIndex = quint32(names.size());
    names.append(sectionName).append('\0');

    // Layout: header, name table, section data, padding to 8, then the section header table. The
    // header is reserved here as zeros and filled in last, once the offsets are known.
    QByteArray file(sizeof(Ehdr), '\0');
    const auto namesOffset = file.size();
    file.append(names);
    const auto dataOffset = file.size();
    if (sectionData)
        file.append(*sectionData);
    // Aligns the section header table to 8 bytes.
    while (file.size() % 8)
        file.append('\0');
    const auto headersOffset = file.size();
    // The null section and the name table, plus the version section only when data is given.
    const int count = sectionData ? 3 : 2;
    file.append(QByteArray(count * qsizetype(sizeof(Shdr)), '\0'));

    Ehdr ehdr{};
    std::memcpy(ehdr.e_ident, ELFMAG, SELFMAG);
    ehdr.e_ident[EI_CLASS] = elfClass;
    ehdr.e_ident[EI_DATA] = ELFDATA2LSB;
    ehdr.e_ident[EI_VERSION] = EV_CURRENT;
    ehdr.e_type = ET_EXEC;
    ehdr.e_version = EV_CURRENT;
    ehdr.e_ehsize = sizeof(Ehdr);
    ehdr.e_shoff = decltype(ehdr.e_shoff)(headersOffset);
    ehdr.e_shentsize = sizeof(Shdr);
    ehdr.e_shnum = decltype(ehdr.e_shnum)(count);
    // Section 1 holds the names, which matches where strtab is placed below.
    ehdr.e_shstrndx = 1;
    put(file, 0, ehdr);

    Shdr strtab{};
    strtab.sh_name = 1;
    strtab.sh_type = SHT_STRTAB;
    strtab.sh_offset = decltype(strtab.sh_offset)(namesOffset);
    strtab.sh_size = decltype(strtab.sh_size)(names.size());
    // Index 0 stays all zero as the null section.
    put(file, headersOffset + qsizetype(sizeof(Shdr)), strtab);
    if (sectionData) {
        Shdr version{};
        version.sh_name = nameIndex;
        // sectionType lets a fixture declare the section SHT_NOBITS, which has no contents stored
        // in the file.
        version.sh_type = sectionType;
        version.sh_flags = SHF_ALLOC;
        version.sh_offset = decltype(version.sh_offset)(dataOffset);
        version.sh_size = decltype(version.sh_size)(sectionData->size());
        put(file, headersOffset + 2 * qsizetype(sizeof(Shdr)), version);
    }
    return file;
}

QByteArray makeElf64(const std::optional<QByteArray>& data, const QByteArray& name = ".varen_version",
                     quint32 type = SHT_PROGBITS)
{
    return makeElf<Elf64_Ehdr, Elf64_Shdr>(ELFCLASS64, data, name, type);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Also returns an empty array for an unreadable file, which callers reject with QVERIFY.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Fails when the file cannot be opened or when fewer bytes are written than given.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TstVersionInfo : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The real program, whose folder the build passes in as VAREN_BIN_DIR.
    const QString program_ = QStringLiteral(VAREN_BIN_DIR "/VarenStd");

private slots:
    void runningProgramWithoutVersion()
    {
        // Test programs are not stamped.
        QCOMPARE(GetVersionText(), QString());
        // The test binary is an ELF without the section, so the result is empty rather than
        // kUnknown.
        QCOMPARE(GetVersionText(QCoreApplication::applicationFilePath()), QString());
    }

    void builtProgram()
    {
        QVERIFY2(QFile::exists(program_), qPrintable(program_));
        const QString text = GetVersionText(program_);
        // Version 5.0.0 is fixed by the pattern; only the build number may vary.
        const QRegularExpression pattern(u"^버전 : 5\\.0\\.0  빌드 : \\d+$"_s);
        QVERIFY2(pattern.match(text).hasMatch(), qPrintable(text));
    }

    void damagedProgramCopies_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("magic") << "magic";
        QTest::newRow("cut after the header") << "cut";
    }
    void damagedProgramCopies()
    {
        QFETCH(QString, damage);
        QByteArray bytes = readAll(program_);
        QVERIFY(!bytes.isEmpty());
        if (damage == u"magic"_s) {
            // Every occurrence, so that the stamped one is surely among them.
            QVERIFY(bytes.contains(kMagic));
            // The replacement has the same length, so only the magic is wrong and every offset
            // still holds.
            bytes.replace(kMagic, QByteArray("VARENVEX"));
        } else {
            // Halving the file drops the section header table, so the stamp can no longer be
            // located.
            bytes.truncate(bytes.size() / 2);   // the section headers sit at the end
        }
        const QString copy = dir_.filePath("damaged-" + damage);
        QVERIFY(writeAll(copy, bytes));
        QCOMPARE(GetVersionText(copy), kUnknown);
    }

    void missingOrForeignFile()
    {
        QCOMPARE(GetVersionText(dir_.filePath("no-such-program")), kUnknown);
        // A folder, a shell script and an empty file all give kUnknown, not the empty text.
        QCOMPARE(GetVersionText(dir_.path()), kUnknown);   // a folder
        const QString script = dir_.filePath("script.sh");
        QVERIFY(writeAll(script, "#!/bin/sh\necho hello\n"));
        QCOMPARE(GetVersionText(script), kUnknown);
        const QString empty = dir_.filePath("empty");
        QVERIFY(writeAll(empty, {}));
        QCOMPARE(GetVersionText(empty), kUnknown);
    }

    void fixtures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        const QByteArray good = versionBytes(1, 2, 3, 4567);
        QTest::newRow("64-bit") << makeElf64(good) << u"버전 : 1.2.3  빌드 : 4567"_s;
        QTest::newRow("32-bit") << makeElf<Elf32_Ehdr, Elf32_Shdr>(ELFCLASS32, versionBytes(5, 0, 0, 65535))
                                << u"버전 : 5.0.0  빌드 : 65535"_s;
        QTest::newRow("numbers above 255") << makeElf64(versionBytes(300, 1, 2, 258)) << u"버전 : 300.1.2  빌드 : 258"_s;
        // Bytes after the four values are ignored.
        QTest::newRow("longer section") << makeElf64(good + QByteArray(16, 'x')) << u"버전 : 1.2.3  빌드 : 4567"_s;
        // A well-formed ELF without the section gives the empty text, not kUnknown.
        QTest::newRow("no version section") << makeElf64(std::nullopt) << QString();
        // Names must match exactly: neither a longer name nor a prefix of it counts.
        QTest::newRow("other section name") << makeElf64(good, ".varen_versionx") << QString();
        QTest::newRow("name is a prefix") << makeElf64(good, ".varen_versio") << QString();
        // The magic is wrong while the four values are intact.
        QTest::newRow("bad magic") << makeElf64(QByteArray("VARENVEX") + good.mid(8)) << kUnknown;
        // 12 bytes: the magic and only two of the four values.
        QTest::newRow("section too short") << makeElf64(good.left(12)) << kUnknown;
        // The header declares 16 bytes of type SHT_NOBITS, which are not to be read from the file.
        QTest::newRow("section without contents") << makeElf64(good, ".varen_version", SHT_NOBITS) << kUnknown;

        // Section data that lies past the end of the file.
        QByteArray beyond = makeElf64(good);
        Elf64_Ehdr ehdr;
        std::memcpy(&ehdr, beyond.constData(), sizeof ehdr);
        Elf64_Shdr shdr;
        // The version section is the third header, at index 2.
        const qsizetype at = qsizetype(ehdr.e_shoff) + 2 * qsizetype(sizeof shdr);
        std::memcpy(&shdr, beyond.constData() + at, sizeof shdr);
        // Eight bytes before the end, so the 16-byte stamp would run past it.
        shdr.sh_offset = Elf64_Off(beyond.size() - 8);
        put(beyond, at, shdr);
        QTest::newRow("section beyond the end") << beyond << kUnknown;

        QByteArray huge = makeElf64(good);
        std::memcpy(&ehdr, huge.constData(), sizeof ehdr);
        // 60000 headers of 64 bytes cannot fit in the file, so the table runs past its end.
        ehdr.e_shnum = 60000;
        put(huge, 0, ehdr);
        QTest::newRow("section table beyond the end") << huge << kUnknown;

        QByteArray bigEndian = makeElf64(good);
        // Only the data-encoding byte changes; a big-endian stamp is rejected.
        bigEndian[EI_DATA] = char(ELFDATA2MSB);
        QTest::newRow("big-endian") << bigEndian << kUnknown;

        // The file is cut at the end of the header, so no section table follows it.
        QTest::newRow("header only") << makeElf64(good).left(sizeof(Elf64_Ehdr)) << kUnknown;
        // The file is cut inside the ident bytes, shorter than a header.
        QTest::newRow("ident only") << makeElf64(good).left(EI_NIDENT) << kUnknown;
    }
    void fixtures()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        // Each row's file is named after its data tag, with spaces turned into underscores, so no
        // two rows share a path.
        const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        QVERIFY(writeAll(path, file));
        QCOMPARE(GetVersionText(path), text);
    }
};

QTEST_MAIN(TstVersionInfo)
#include "tst_versioninfo.moc"
