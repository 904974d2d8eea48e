// Excel 97 (BIFF8) workbook writer: one worksheet in the "Workbook" stream of a version 3 compound
// document with 512-byte sectors.
#include "controls/GridExportTable.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxRecordData = 8224;      // BIFF8 record body limit; longer data goes on in CONTINUE
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kMiniStreamCutoff = 4096;

// Cell formats (XF indexes) written after the 15 style formats.
constexpr quint16 kXfGeneral = 15;
constexpr quint16 kXfGrouped = 16;         // "#,##0"
constexpr quint16 kXfGroupedDecimals = 17; // "#,##0.00"
constexpr quint16 kXfTitle = 18;           // bold

class Bytes {
public:
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) { char b[2]; qToLittleEndian(v, b); data.append(b, 2); }
    void u32(quint32 v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void utf16(const QString& s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
    QByteArray data;
};

void record(Bytes& out, quint16 type, const QByteArray& body)
{
    out.u16(type);
    out.u16(quint16(body.size()));
    out.data.append(body);
}

// The shared string table, split over CONTINUE records, and its index (EXTSST). A string cut at a
// record boundary goes on with a fresh option byte; a string header is never cut.
void writeSst(Bytes& out, const QStringList& strings, quint32 total)
{
    const int perBucket = std::max(8, int((strings.size() + 127) / 128));
    struct Mark { int body; int offset; };
    QVector<Mark> marks;
    QVector<QByteArray> bodies(1);
    {
        Bytes head;
        head.u32(total);
        head.u32(quint32(strings.size()));
        bodies[0] = head.data;
    }
    for (int k = 0; k < strings.size(); ++k) {
        const QString& s = strings.at(k);
        if (bodies.last().size() + 3 + 2 > kMaxRecordData)
            bodies.append(QByteArray());
        if (k % perBucket == 0)
            marks.append({int(bodies.size()) - 1, int(bodies.last().size())});
        Bytes head;
        head.u16(quint16(s.size()));
        head.u8(0x01);   // uncompressed UTF-16
        bodies.last().append(head.data);
        int i = 0;
        while (i < s.size()) {
            int room = (kMaxRecordData - int(bodies.last().size())) / 2;
            if (room <= 0) {
                bodies.append(QByteArray(1, char(0x01)));
                room = (kMaxRecordData - 1) / 2;
            }
            const int take = std::min(room, int(s.size()) - i);
            Bytes chars;
            chars.utf16(s.mid(i, take));
            bodies.last().append(chars.data);
            i += take;
        }
    }
    QVector<int> recordStart(bodies.size());
    int at = int(out.data.size());
    for (int i = 0; i < bodies.size(); ++i) {
        recordStart[i] = at;
        at += 4 + int(bodies[i].size());
    }
    record(out, 0x00FC, bodies[0]);
    for (int i = 1; i < bodies.size(); ++i)
        record(out, 0x003C, bodies[i]);

    Bytes ext;
    ext.u16(quint16(perBucket));
    for (const Mark& m : marks) {
        ext.u32(quint32(recordStart[m.body] + 4 + m.offset));   // stream position of the string
        ext.u16(quint16(4 + m.offset));                          // its offset in the record
        ext.u16(0);
    }
    record(out, 0x00FF, ext.data);
}

QByteArray bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600);   // BIFF8
    b.u16(kind);     // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    return b.data;
}

QByteArray font(bool bold)
{
    Bytes b;
    b.u16(200);                  // 10 pt in twentieths of a point
    b.u16(bold ? 0x0001 : 0);    // old readers take bold from this bit, newer ones from the weight
    b.u16(0x7FFF);               // window text colour
    b.u16(bold ? 700 : 400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(129);                   // Hangul character set
    b.u8(0);
    const QString name = QStringLiteral("Arial");
    b.u8(quint8(name.size()));
    b.u8(0x01);
    b.utf16(name);
    return b.data;
}

QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style, quint8 usedAttributes)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001);   // locked; a style format has no parent
    b.u8(0x20);                       // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(usedAttributes);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);                    // automatic pattern colours
    return b.data;
}

QByteArray workbookStream(const GridTable& table)
{
    const int columns = table.columnCount();
    QVector<QStringList> header;
    if (table.hasGroups())
        header.append(table.groups.mid(0, columns));
    header.append(table.titles);
    const int rowCount = int(header.size() + table.rows.size());

    // Shared strings, each text stored once.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 stringUses = 0;
    auto sst = [&](const QString& text) {
        // A cell holds at most 32767 characters.
        const QString s = text.left(32767);
        ++stringUses;
        auto it = stringIndex.find(s);
        if (it != stringIndex.end())
            return it.value();
        const quint32 index = quint32(strings.size());
        strings.append(s);
        stringIndex.insert(s, index);
        return index;
    };

    // Sheet cells first, so that the string table is complete before the globals are written.
    Bytes cells;
    auto labelSst = [&](int row, int col, quint16 xfIndex, const QString& s) {
        Bytes b;
        b.u16(quint16(row));
        b.u16(quint16(col));
        b.u16(xfIndex);
        b.u32(sst(s));
        record(cells, 0x00FD, b.data);
    };
    QVector<int> widths(columns, 8);
    int r = 0;
    for (const QStringList& h : header) {
        for (int c = 0; c < columns; ++c) {
            const QString& s = h.value(c);
            if (!s.isEmpty())
                labelSst(r, c, kXfTitle, s);
        }
        ++r;
    }
    for (const auto& row : table.rows) {
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const GridCell& cell = row.at(c);
            if (cell.number && std::isfinite(*cell.number)) {
                const double v = *cell.number;
                // The number keeps its exact value; the format shows it as the grid does: with
                // thousands separators, and rounded to whole numbers when the grid shows no decimals.
                quint16 xfIndex = kXfGeneral;
                if (cell.text.contains(u'.'))
                    xfIndex = cell.text.contains(u',') ? kXfGroupedDecimals : kXfGeneral;
                else if (cell.text.contains(u',') || v != std::floor(v))
                    xfIndex = kXfGrouped;
                Bytes b;
                b.u16(quint16(r));
                b.u16(quint16(c));
                b.u16(xfIndex);
                b.f64(v);
                record(cells, 0x0203, b.data);
            } else if (!cell.text.isEmpty()) {
                labelSst(r, c, kXfGeneral, cell.text);
            }
            int w = 0;
            for (const QChar ch : cell.text)
                w += ch.unicode() >= 0x1100 ? 2 : 1;
            widths[c] = std::max(widths[c], std::min(w + 2, 60));
        }
        ++r;
    }
    for (int c = 0; c < columns; ++c)
        for (const QStringList& h : header)
            widths[c] = std::max(widths[c], std::min(int(h.value(c).size()) * 2 + 2, 60));

    // Workbook globals.
    Bytes globals;
    record(globals, 0x0809, bof(0x0005));
    {
        Bytes b;
        b.u16(1200);   // texts are UTF-16
        record(globals, 0x0042, b.data);
    }
    {
        Bytes b;
        b.u16(0); b.u16(0); b.u16(0x3A98); b.u16(0x2328);
        b.u16(0x0038); b.u16(0); b.u16(0); b.u16(1); b.u16(0x0258);
        record(globals, 0x003D, b.data);   // WINDOW1
    }
    for (int i = 0; i < 4; ++i)
        record(globals, 0x0031, font(false));   // fonts 0 to 3 (there is no font 4)
    record(globals, 0x0031, font(true));        // font 5
    record(globals, 0x00E0, xf(0, 0, true, 0));
    for (int i = 1; i < 15; ++i)
        record(globals, 0x00E0, xf(0, 0, true, 0xF4));
    record(globals, 0x00E0, xf(0, 0, false, 0));
    record(globals, 0x00E0, xf(0, 3, false, 0x04));
    record(globals, 0x00E0, xf(0, 4, false, 0x04));
    record(globals, 0x00E0, xf(5, 0, false, 0x08));
    {
        Bytes b;
        b.u16(0x8000);   // built-in style "Normal" on XF 0
        b.u8(0);
        b.u8(0xFF);
        record(globals, 0x0293, b.data);
    }
    const int boundSheetAt = int(globals.data.size());
    {
        Bytes b;
        b.u32(0);        // sheet position, patched below
        b.u16(0);
        const QString name = QStringLiteral("Sheet1");
        b.u8(quint8(name.size()));
        b.u8(0x01);
        b.utf16(name);
        record(globals, 0x0085, b.data);
    }
    writeSst(globals, strings, stringUses);
    record(globals, 0x000A, QByteArray());

    // The worksheet.
    Bytes sheet;
    record(sheet, 0x0809, bof(0x0010));
    for (int c = 0; c < columns; ++c) {
        Bytes b;
        b.u16(quint16(c));
        b.u16(quint16(c));
        b.u16(quint16(widths[c] * 256));
        b.u16(kXfGeneral);
        b.u16(0);
        b.u16(0);
        record(sheet, 0x007D, b.data);   // COLINFO
    }
    {
        Bytes b;
        b.u32(0);
        b.u32(quint32(rowCount));
        b.u16(0);
        b.u16(quint16(columns));
        b.u16(0);
        record(sheet, 0x0200, b.data);   // DIMENSIONS
    }
    sheet.data.append(cells.data);
    {
        Bytes b;
        b.u16(0x06B6); b.u16(0); b.u16(0); b.u16(0x40); b.u16(0);
        b.u16(0); b.u16(0); b.u32(0);
        record(sheet, 0x023E, b.data);   // WINDOW2
    }
    record(sheet, 0x000A, QByteArray());

    qToLittleEndian(quint32(globals.data.size()), globals.data.data() + boundSheetAt + 4);
    QByteArray stream = globals.data + sheet.data;
    // Streams below the cut-off would belong in the mini stream; padding keeps the layout simple.
    if (stream.size() < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    return stream;
}

QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Bytes b;
    if (!name.isEmpty()) {
        b.utf16(name);
        b.u16(0);
    }
    b.data.append(QByteArray(64 - b.data.size(), '\0'));
    b.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    b.u8(type);
    b.u8(1);                 // black
    b.u32(kNoStream);        // left sibling
    b.u32(kNoStream);        // right sibling
    b.u32(child);
    b.data.append(QByteArray(16 + 4 + 8 + 8, '\0'));   // class id, state, times
    b.u32(start);
    b.u32(size);
    b.u32(0);
    return b.data;
}

// The compound document: stream sectors, one directory sector, the allocation table sectors and,
// for large streams, the sectors that list the table sectors beyond the header's 109.
QByteArray compoundDocument(const QByteArray& stream)
{
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirSector = streamSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    Bytes out;
    out.data.reserve(int((1 + streamSectors + 1 + fatSectors + difatSectors) * kSector));
    out.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.data.append(QByteArray(16, '\0'));
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9);                 // 512-byte sectors
    out.u16(6);                 // 64-byte mini sectors
    out.data.append(QByteArray(6, '\0'));
    out.u32(0);                 // directory sectors (version 3: 0)
    out.u32(fatSectors);
    out.u32(dirSector);
    out.u32(0);
    out.u32(kMiniStreamCutoff);
    out.u32(kEndOfChain);       // no mini allocation table
    out.u32(0);
    out.u32(difatSectors ? firstDifat : kEndOfChain);
    out.u32(difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        out.u32(i < fatSectors ? firstFat + i : kFreeSect);

    out.data.append(stream);
    out.data.append(QByteArray(int(streamSectors * kSector) - stream.size(), '\0'));

    Bytes dir;
    dir.data.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0));
    dir.data.append(directoryEntry(QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(stream.size())));
    dir.data.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    dir.data.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    out.data.append(dir.data);

    Bytes fat;
    for (quint32 i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 < streamSectors ? i + 1 : kEndOfChain);
    fat.u32(kEndOfChain);   // directory
    for (quint32 i = 0; i < fatSectors; ++i)
        fat.u32(kFatSect);
    for (quint32 i = 0; i < difatSectors; ++i)
        fat.u32(kDifSect);
    while (fat.data.size() < int(fatSectors * kSector))
        fat.u32(kFreeSect);
    out.data.append(fat.data);

    for (quint32 d = 0; d < difatSectors; ++d) {
        Bytes sec;
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 fatNo = 109 + d * 127 + k;
            sec.u32(fatNo < fatSectors ? firstFat + fatNo : kFreeSect);
        }
        sec.u32(d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
        out.data.append(sec.data);
    }
    return out.data;
}

}  // namespace

QByteArray GridToXls(const GridTable& table, QString* error)
{
    const qsizetype rows = table.rows.size() + (table.hasGroups() ? 2 : 1);
    if (rows > kXlsMaxRows || table.columnCount() > kXlsMaxColumns) {
        if (error)
            *error = QStringLiteral("엑셀 97 시트에는 %1행, %2열까지만 들어갑니다. (%3행, %4열)")
                         .arg(kXlsMaxRows)
                         .arg(kXlsMaxColumns)
                         .arg(rows)
                         .arg(table.columnCount());
        return QByteArray();
    }
    return compoundDocument(workbookStream(table));
}
