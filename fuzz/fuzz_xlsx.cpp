// The .xlsx reader's XML: the input is the package's parts one after another, split at "\n#part\n"
// (package relationships, workbook, workbook relationships, first sheet, shared strings), packed
// here into a zip without compression, so that the checksums of a zip do not stop the mutations.
#include "FuzzCommon.h"

#include <QList>
#include <QtEndian>
#include <zlib.h>

namespace {

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Builds a zip whose entries are stored uncompressed. For each entry, out gets a local header, the
// name and the raw bytes, and directory gets a matching central-directory record that repeats the
// CRC and sizes and points back at the local header's offset. After the last entry, the directory
// is appended and closed by an end record holding the entry count, the directory's size and where
// it starts.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        // The CRC-32 of the raw bytes goes into both headers. Both size fields hold data.size()
        // because nothing is compressed.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // The local header's position, recorded before writing it, so the directory record can
        // point back at it.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // The directory begins right after the last entry's data, and the end record must give exactly
    // this position.
    const quint32 start = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QList<QByteArray> names = {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                            "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"};
    static const QByteArray separator("\n#part\n");
    const QByteArray input = InputBytes(data, size);
    QList<std::pair<QByteArray, QByteArray>> entries;
    // Example: input "A\n#part\nB" (9 bytes) gives "A" for _rels/.rels and moves from to 8. No
    // further separator follows, so "B" goes to xl/workbook.xml and from becomes 16. Since 16 > 9,
    // the loop stops and the last three names are left out.
    qsizetype from = 0;
    for (const QByteArray& name : names) {
        // from equal to the size still makes one more part. A trailing separator therefore adds an
        // empty part, and an empty input still yields one empty _rels/.rels entry.
        if (from > input.size())
            break;
        qsizetype to = input.indexOf(separator, from);
        if (to < 0)
            to = input.size();
        entries.append({name, input.mid(from, to - from)});
        from = to + separator.size();
    }
    ReadAsWorkbook(storedZip(entries));
    return 0;
}
