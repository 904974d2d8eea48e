/*
 * Reads a program's version by walking its ELF section headers directly. readVersion checks the
 * identification bytes and picks the 32- or 64-bit layout. findVersion then searches the section
 * table for the named section, whose first 16 bytes hold a magic and four little-endian 16-bit
 * numbers. GetVersionText turns the three outcomes into display text. Every read of the file goes
 * through readAt, which refuses ranges past the end, so a truncated or damaged file yields
 * Unreadable rather than stray bytes.
 */
#include "app/VersionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <elf.h>

#include <cstring>
#include <optional>

namespace {

struct VersionNumbers {
    quint16 major, minor, release, build;
};

// What reading the file found.
enum class Found { Version, NoSection, Unreadable };

constexpr char kSectionName[] = ".varen_version";
constexpr char kMagic[8] = {'V', 'A', 'R', 'E', 'N', 'V', 'E', 'R'};
// 8 magic bytes plus four numbers of 2 bytes each makes 16.
constexpr qint64 kResourceSize = 16;   // magic[8] + four 16-bit numbers

// Reads exactly size bytes at offset; nothing when the file ends before.
std::optional<QByteArray> readAt(QFile& file, quint64 offset, quint64 size)
{
    // Written as size > fileSize - offset so the sum cannot wrap: on a 100-byte file, offset 10
    // with a huge size fails the second test instead of overflowing.
    if (offset > quint64(file.size()) || size > quint64(file.size()) - offset)
        return std::nullopt;
    if (!file.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = file.read(qint64(size));
    if (quint64(bytes.size()) != size)
        return std::nullopt;
    return bytes;
}

// The fields of a section header that matter here, for both ELF classes.
struct Section {
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

template <typename Ehdr, typename Shdr>
Found findVersion(QFile& file, VersionNumbers& out)
{
    const auto ehdrBytes = readAt(file, 0, sizeof(Ehdr));
    if (!ehdrBytes)
        return Found::Unreadable;
    Ehdr ehdr;
    // Copying into a real Ehdr avoids any alignment demand on the byte buffer.
    std::memcpy(&ehdr, ehdrBytes->constData(), sizeof ehdr);
    if (ehdr.e_shoff == 0)
        return Found::NoSection;   // no section table: nothing stamped
    // An entry smaller than the struct would make sectionAt read past each entry into the next.
    // This check also keeps e_shentsize nonzero for the division below.
    if (ehdr.e_shentsize < sizeof(Shdr))
        return Found::Unreadable;

    auto sectionAt = [&](quint64 index) -> std::optional<Section> {
        // Entries are e_shentsize apart, which may exceed sizeof(Shdr); only the leading
        // sizeof(Shdr) bytes of each are read.
        const auto bytes = readAt(file, quint64(ehdr.e_shoff) + index * ehdr.e_shentsize, sizeof(Shdr));
        if (!bytes)
            return std::nullopt;
        Shdr shdr;
        std::memcpy(&shdr, bytes->constData(), sizeof shdr);
        return Section{shdr.sh_name, shdr.sh_type, quint64(shdr.sh_offset), quint64(shdr.sh_size), shdr.sh_link};
    };

    // Large section counts and string-table indexes live in section 0.
    quint64 count = ehdr.e_shnum;
    quint64 strIndex = ehdr.e_shstrndx;
    // Under ELF rules, e_shnum 0 means the real count is in section 0's sh_size, and SHN_XINDEX
    // means the string table index is in section 0's sh_link.
    if (count == 0 || strIndex == SHN_XINDEX) {
        const auto first = sectionAt(0);
        if (!first)
            return Found::Unreadable;
        if (count == 0)
            count = first->size;
        if (strIndex == SHN_XINDEX)
            strIndex = first->link;
    }
    if (count == 0)
        return Found::NoSection;
    // Each header needs e_shentsize bytes of file, so a larger count cannot be real. A 64 KiB file
    // with 64-byte entries allows at most 1024 sections, which bounds the loop.
    if (count > quint64(file.size()) / ehdr.e_shentsize || strIndex >= count)
        return Found::Unreadable;

    const auto strings = sectionAt(strIndex);
    if (!strings)
        return Found::Unreadable;
    const auto names = readAt(file, strings->offset, strings->size);
    if (!names)
        return Found::Unreadable;

    for (quint64 i = 0; i < count; ++i) {
        const auto section = sectionAt(i);
        if (!section)
            return Found::Unreadable;
        if (section->name >= quint64(names->size()))
            continue;
        const char* name = names->constData() + section->name;
        const auto maxLen = size_t(names->size()) - section->name;
        // The name must end with a NUL inside the table; strnlen returning maxLen means it runs
        // off the end, and strcmp would read beyond the buffer.
        if (strnlen(name, maxLen) == maxLen || std::strcmp(name, kSectionName) != 0)
            continue;
        // Once the name matches, a section with no file bytes or fewer than 16 is damaged, not
        // absent.
        if (section->type == SHT_NOBITS || section->size < quint64(kResourceSize))
            return Found::Unreadable;
        const auto data = readAt(file, section->offset, kResourceSize);
        if (!data || std::memcmp(data->constData(), kMagic, sizeof kMagic) != 0)
            return Found::Unreadable;
        const auto* p = reinterpret_cast<const uchar*>(data->constData()) + sizeof kMagic;
        // The stamped numbers are little-endian whatever the host order is.
        out.major = qFromLittleEndian<quint16>(p);
        out.minor = qFromLittleEndian<quint16>(p + 2);
        out.release = qFromLittleEndian<quint16>(p + 4);
        out.build = qFromLittleEndian<quint16>(p + 6);
        return Found::Version;
    }
    return Found::NoSection;
}

Found readVersion(const QString& path, VersionNumbers& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Found::Unreadable;
    const auto ident = readAt(file, 0, EI_NIDENT);
    if (!ident || std::memcmp(ident->constData(), ELFMAG, SELFMAG) != 0)
        return Found::Unreadable;
    // The headers are read in the host's byte order, which is little-endian on every target.
    if (uchar((*ident)[EI_DATA]) != ELFDATA2LSB)
        return Found::Unreadable;
    // EI_CLASS selects the struct layout that findVersion copies the headers into.
    switch (uchar((*ident)[EI_CLASS])) {
    case ELFCLASS64:
        return findVersion<Elf64_Ehdr, Elf64_Shdr>(file, out);
    case ELFCLASS32:
        return findVersion<Elf32_Ehdr, Elf32_Shdr>(file, out);
    default:
        return Found::Unreadable;
    }
}

QString runningExecutable()
{
    // The image that is running, even when an update has replaced the file since.
    if (QFile::exists(QStringLiteral("/proc/self/exe")))
        return QStringLiteral("/proc/self/exe");
    // Used where /proc is not mounted.
    return QCoreApplication::applicationFilePath();
}

} // namespace

QString GetVersionText(const QString& exePath)
{
    // The headers are copied byte for byte into host structs, so a big-endian host would fail to
    // compile rather than misread them.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "ELF headers are read in host byte order");
    VersionNumbers v{};
    switch (readVersion(exePath, v)) {
    case Found::Version:
        return QStringLiteral("버전 : %1.%2.%3  빌드 : %4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
    case Found::NoSection:
        return {};
    case Found::Unreadable:
        break;
    }
    return QStringLiteral("버전 : 알수없음");
}

QString GetVersionText() { return GetVersionText(runningExecutable()); }
