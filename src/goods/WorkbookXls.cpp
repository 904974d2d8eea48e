// .xls: an Excel 5/95 or 97-2003 workbook (BIFF5/BIFF8) in a compound document. libfreexl reads the
// cells; it gives formula cells back empty and error values and booleans as plain numbers, so the
// records of those cells, and what must be refused before libfreexl sees a file (a password, sheet
// sizes it would allocate blindly, directory names longer than their field), are read here from the
// compound document and its workbook stream.
#include "goods/WorkbookNumber.h"
#include "goods/WorkbookParts.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <freexl.h>
#include <iconv.h>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace workbook_detail {
namespace {

struct XlsFailure {
    TWorkbookFailure failure;
};

[[noreturn]] void damaged()
{
    throw XlsFailure{TWorkbookFailure::Damaged};
}

quint16 u16At(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.data() + at);
}

quint32 u32At(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<quint32>(d.data() + at);
}

// The bytes from pos on, at most n of them (fewer at the end).
QByteArrayView part(QByteArrayView d, qsizetype pos, qsizetype n = -1)
{
    if (pos >= d.size())
        return QByteArrayView();
    const qsizetype left = d.size() - pos;
    return d.sliced(pos, n < 0 ? left : std::min(n, left));
}

// The compound document ("structured storage") that holds the workbook stream: sectors chained
// through an allocation table, small streams in 64-byte pieces of a mini stream. Every chain and
// size is checked against the file, so a damaged or crafted file ends in XlsFailure, never in a
// read outside it or an endless loop.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& data) : data_(data)
    {
        if (data.size() < 512)
            damaged();
        const quint16 sectorShift = u16At(data, 0x1E);
        if ((sectorShift != 9 && sectorShift != 12) || u16At(data, 0x20) != 6)
            damaged();
        sectorSize_ = qsizetype(1) << sectorShift;
        if (data.size() < sectorSize_)
            damaged();
        sectorCount_ = quint32((data.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
        miniCutoff_ = u32At(data, 0x38);
        readAllocationTable();
        readDirectory();
    }

    // The top-level stream of that name (compared ignoring case), if there is one.
    std::optional<QByteArray> stream(const QString& name) const
    {
        for (const Entry& e : rootChildren_) {
            if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return read(e);
        }
        return std::nullopt;
    }
    bool has(const QString& name) const
    {
        return std::any_of(rootChildren_.cbegin(), rootChildren_.cend(),
                           [&](const Entry& e) { return e.name.compare(name, Qt::CaseInsensitive) == 0; });
    }

private:
    static constexpr quint32 kEndOfChain = 0xFFFFFFFE;
    static constexpr quint32 kFree = 0xFFFFFFFF;
    static constexpr quint32 kNoEntry = 0xFFFFFFFF;
    static constexpr qsizetype kMiniSector = 64;

    struct Entry {
        QString name;
        int type = 0;          // 1 storage, 2 stream, 5 root
        quint32 left = kNoEntry, right = kNoEntry, child = kNoEntry;
        quint32 start = kEndOfChain;
        quint64 size = 0;
    };

    // A sector's bytes; the last one of a file may be cut short.
    QByteArrayView sector(quint32 id) const
    {
        if (id >= sectorCount_)
            damaged();
        const qsizetype offset = (qsizetype(id) + 1) * sectorSize_;
        return part(data_, offset, std::min(sectorSize_, data_.size() - offset));
    }

    std::vector<quint32> chain(quint32 start, const std::vector<quint32>& table) const
    {
        std::vector<quint32> out;
        for (quint32 s = start; s != kEndOfChain;) {
            // A chain longer than its table loops.
            if (s >= table.size() || out.size() >= table.size())
                damaged();
            out.push_back(s);
            s = table[s];
        }
        return out;
    }

    void readAllocationTable()
    {
        const quint32 fatSectors = u32At(data_, 0x2C);
        if (fatSectors > sectorCount_)
            damaged();
        std::vector<quint32> ids;
        for (quint32 i = 0; i < std::min<quint32>(fatSectors, 109); ++i)
            ids.push_back(u32At(data_, 0x4C + 4 * i));
        quint32 next = u32At(data_, 0x44);
        quint32 visited = 0;
        const qsizetype perSector = sectorSize_ / 4 - 1;
        while (ids.size() < fatSectors && next != kEndOfChain && next != kFree) {
            if (++visited > sectorCount_)
                damaged();
            const QByteArrayView s = sector(next);
            if (s.size() < sectorSize_)
                damaged();
            for (qsizetype j = 0; j < perSector && ids.size() < fatSectors; ++j)
                ids.push_back(u32At(s, 4 * j));
            next = u32At(s, 4 * perSector);
        }
        if (ids.size() < fatSectors)
            damaged();
        fat_.reserve(ids.size() * size_t(sectorSize_ / 4));
        for (quint32 id : ids) {
            const QByteArrayView s = sector(id);
            if (s.size() < sectorSize_)
                damaged();
            for (qsizetype j = 0; j < sectorSize_ / 4; ++j)
                fat_.push_back(u32At(s, 4 * j));
        }
    }

    void readDirectory()
    {
        std::vector<Entry> entries;
        for (quint32 id : chain(u32At(data_, 0x30), fat_)) {
            const QByteArrayView s = sector(id);
            for (qsizetype at = 0; at + 128 <= s.size(); at += 128) {
                Entry e;
                // At most 32 characters with the ending zero; libfreexl copies a name by this length.
                const quint16 nameBytes = u16At(s, at + 64);
                if (nameBytes > 64)
                    damaged();
                const qsizetype chars = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;
                for (qsizetype c = 0; c < chars; ++c)
                    e.name.append(QChar(char16_t(u16At(s, at + 2 * c))));
                e.type = quint8(s[at + 66]);
                e.left = u32At(s, at + 68);
                e.right = u32At(s, at + 72);
                e.child = u32At(s, at + 76);
                e.start = u32At(s, at + 116);
                e.size = u32At(s, at + 120);
                // The high half of the size counts only in documents of 4096-byte sectors.
                if (sectorSize_ == 4096)
                    e.size |= quint64(u32At(s, at + 124)) << 32;
                entries.push_back(e);
            }
        }
        if (entries.empty() || entries[0].type != 5)
            damaged();
        root_ = entries[0];
        // The root's children form a tree through left, right and child links; a link back is damage.
        std::vector<quint32> pending{root_.child};
        std::set<quint32> seen;
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            if (id == kNoEntry)
                continue;
            if (id >= entries.size() || !seen.insert(id).second)
                damaged();
            rootChildren_.push_back(entries[id]);
            pending.push_back(entries[id].left);
            pending.push_back(entries[id].right);
        }
    }

    QByteArray readChain(quint32 start, quint64 size) const
    {
        if (size > quint64(data_.size()))
            damaged();
        QByteArray out;
        out.reserve(qsizetype(size));
        for (quint32 id : chain(start, fat_)) {
            if (quint64(out.size()) >= size)
                break;
            out.append(sector(id));
        }
        if (quint64(out.size()) < size)
            damaged();
        out.truncate(qsizetype(size));
        return out;
    }

    QByteArray read(const Entry& e) const
    {
        if (e.size >= miniCutoff_)
            return readChain(e.start, e.size);
        // Small streams live in the mini stream, which is the root entry's own chain.
        const QByteArray mini = readChain(root_.start, root_.size);
        std::vector<quint32> miniFat;
        for (quint32 id : chain(u32At(data_, 0x3C), fat_)) {
            const QByteArrayView s = sector(id);
            for (qsizetype j = 0; j + 4 <= s.size(); j += 4)
                miniFat.push_back(u32At(s, j));
        }
        QByteArray out;
        for (quint32 id : chain(e.start, miniFat)) {
            if (quint64(out.size()) >= e.size)
                break;
            const qsizetype offset = qsizetype(id) * kMiniSector;
            if (offset >= mini.size())
                damaged();
            out.append(part(mini, offset, kMiniSector));
        }
        if (quint64(out.size()) < e.size)
            damaged();
        out.truncate(qsizetype(e.size));
        return out;
    }

    const QByteArray& data_;
    qsizetype sectorSize_ = 512;
    quint32 sectorCount_ = 0;
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    Entry root_;
    std::vector<Entry> rootChildren_;
};

// BIFF record types read here.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kDimension = 0x0200;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kString = 0x0207;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kMulBlank = 0x00BE;

struct Record {
    quint16 type = 0;
    QByteArrayView data;
};

// The records of a stream from a position; a record cut short by the stream's end is damage.
class Records {
public:
    Records(const QByteArray& stream, qsizetype pos) : stream_(&stream), pos_(pos) {}
    bool next(Record& r)
    {
        const QByteArray& s = *stream_;
        if (pos_ >= s.size())
            return false;
        if (pos_ + 4 > s.size())
            damaged();
        const quint16 length = u16At(s, pos_ + 2);
        if (pos_ + 4 + length > s.size())
            damaged();
        r.type = u16At(s, pos_);
        r.data = part(s, pos_ + 4, length);
        pos_ += 4 + length;
        return true;
    }

private:
    const QByteArray* stream_;
    qsizetype pos_;
};

// libfreexl copies the strings of these records by their stated lengths without looking at the
// record's end, so every string must fit before the library sees the file.

// A string at `at` of a record: its length (one or two bytes), then in BIFF8 a flags byte with
// optional counts of formatting runs and extra bytes, the characters (one or two bytes each) and
// those runs and bytes. Gives the position after it; damage when it runs past the record.
qsizetype stringEnd(QByteArrayView d, qsizetype at, int lengthBytes, bool biff8)
{
    if (at + lengthBytes > d.size())
        damaged();
    const qsizetype chars = lengthBytes == 1 ? quint8(d[at]) : u16At(d, at);
    at += lengthBytes;
    if (!biff8) {
        if (at + chars > d.size())
            damaged();
        return at + chars;
    }
    if (at + 1 > d.size())
        damaged();
    const quint8 flags = quint8(d[at++]);
    qsizetype extra = 0;
    if (flags & 0x08) {
        if (at + 2 > d.size())
            damaged();
        extra += 4 * qsizetype(u16At(d, at));
        at += 2;
    }
    if (flags & 0x04) {
        if (at + 4 > d.size())
            damaged();
        extra += qsizetype(u32At(d, at));
        at += 4;
    }
    const qsizetype end = at + chars * ((flags & 1) ? 2 : 1) + extra;
    if (end > d.size())
        damaged();
    return end;
}

// The shared string table: its strings may go on in the CONTINUE records after it, where the
// characters of a string go on after a new flags byte.
void checkSharedStrings(const Record& sst, Records& records)
{
    if (sst.data.size() < 8)
        damaged();
    std::vector<QByteArrayView> pieces{part(sst.data, 8)};
    Records ahead = records;
    Record next;
    while (ahead.next(next) && next.type == kContinue) {
        pieces.push_back(next.data);
        records = ahead;
    }
    size_t piece = 0;
    qsizetype at = 0;
    // n bytes that may run on into the following pieces (formatting runs and extra bytes).
    const auto skip = [&](qsizetype n) {
        while (n > 0) {
            if (piece >= pieces.size())
                damaged();
            const qsizetype take = std::min(n, pieces[piece].size() - at);
            n -= take;
            at += take;
            if (at == pieces[piece].size() && n > 0) {
                ++piece;
                at = 0;
            }
        }
    };
    // n bytes of one field, which never straddle two pieces.
    const auto field = [&](qsizetype n) {
        if (piece < pieces.size() && at == pieces[piece].size()) {
            ++piece;
            at = 0;
        }
        if (piece >= pieces.size() || at + n > pieces[piece].size())
            damaged();
        const QByteArrayView f = part(pieces[piece], at, n);
        at += n;
        return f;
    };
    const quint32 unique = u32At(sst.data, 4);
    for (quint32 i = 0; i < unique; ++i) {
        qsizetype chars = u16At(field(2), 0);
        quint8 flags = quint8(field(1)[0]);
        qsizetype extra = 0;
        if (flags & 0x08)
            extra += 4 * qsizetype(u16At(field(2), 0));
        if (flags & 0x04)
            extra += qsizetype(u32At(field(4), 0));
        while (chars > 0) {
            if (piece < pieces.size() && at == pieces[piece].size()) {
                ++piece;
                at = 0;
                flags = quint8(field(1)[0]);   // a continued string says again how wide its characters are
            }
            if (piece >= pieces.size())
                damaged();
            const int width = (flags & 1) ? 2 : 1;
            const qsizetype take = std::min(chars, (pieces[piece].size() - at) / width);
            if (take == 0)
                damaged();   // half a character before the piece ends
            chars -= take;
            at += take * width;
        }
        skip(extra);
    }
}

// 8-bit text of Excel 5/95 files in the workbook's code page (949 on Korean Windows).
QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QByteArray name;
    switch (codePage) {
    case 367: name = "ASCII"; break;
    case 10000:
    case 32768: name = "MACINTOSH"; break;
    case 32769: name = "CP1252"; break;
    default: name = "CP" + QByteArray::number(codePage); break;
    }
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    QByteArray utf8(bytes.size() * 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* out = utf8.data();
    size_t outLeft = size_t(utf8.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        // A byte the code page does not know (or a character cut off at the end) is shown as such.
        static const char replacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3)
            break;
        std::memcpy(out, replacement, 3);
        out += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    utf8.truncate(out - utf8.data());
    return QString::fromUtf8(utf8);
}

struct Sheet {
    quint32 offset = 0;
    int type = 0;   // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    QString name;
};

struct Globals {
    bool biff8 = true;
    int codePage = 1252;
    std::vector<Sheet> sheets;
};

Globals readGlobals(const QByteArray& stream)
{
    Records records(stream, 0);
    Record r;
    if (!records.next(r) || r.type != kBof || r.data.size() < 4)
        damaged();
    Globals g;
    const quint16 version = u16At(r.data, 0);
    if (version != 0x0600 && version != 0x0500)
        damaged();
    g.biff8 = version == 0x0600;
    bool ended = false;
    while (records.next(r)) {
        if (r.type == kEof) {
            ended = true;
            break;
        }
        if (r.type == kFilePass)
            throw XlsFailure{TWorkbookFailure::Encrypted};
        if (r.type == kCodePage && r.data.size() >= 2) {
            g.codePage = u16At(r.data, 0);
        } else if (r.type == kFormat) {
            stringEnd(r.data, 2, g.biff8 ? 2 : 1, g.biff8);
        } else if (r.type == kSst && g.biff8) {
            checkSharedStrings(r, records);
        } else if (r.type == kBoundSheet) {
            if (r.data.size() < 7)
                damaged();
            Sheet s;
            s.offset = u32At(r.data, 0);
            s.type = quint8(r.data[5]);
            const int chars = quint8(r.data[6]);
            if (g.biff8) {
                const bool wide = r.data.size() > 7 && (quint8(r.data[7]) & 1);
                const qsizetype bytes = wide ? 2 * chars : chars;
                if (r.data.size() < 8 + bytes)
                    damaged();
                for (int c = 0; c < chars; ++c)
                    s.name.append(wide ? QChar(char16_t(u16At(r.data, 8 + 2 * c))) : QChar(quint8(r.data[8 + c])));
            } else {
                if (r.data.size() < 7 + chars)
                    damaged();
                s.name = decodeCodePage(part(r.data, 7, chars), g.codePage);
            }
            g.sheets.push_back(s);
        }
    }
    if (!ended)
        damaged();
    return g;
}

// Cells libfreexl would allocate for a sheet: the rows times the columns of its DIMENSION records,
// each checked against the format's limits; and the strings and cell runs of its records, checked
// against their records' ends.
qint64 declaredCells(const QByteArray& stream, const Sheet& sheet, bool biff8)
{
    Records records(stream, sheet.offset);
    Record r;
    if (!records.next(r) || r.type != kBof)
        damaged();
    qint64 cells = 0;
    int depth = 1;
    while (depth > 0 && records.next(r)) {
        if (r.type == kBof) {
            ++depth;
        } else if (r.type == kEof) {
            --depth;
        } else if (depth > 1) {
            continue;
        } else if (r.type == kLabel || r.type == kRString) {
            stringEnd(r.data, 6, 2, biff8);
        } else if (r.type == kMulRk || r.type == kMulBlank) {
            // Row, first column, one entry per column (6 or 2 bytes), last column.
            if (r.data.size() < 6)
                damaged();
            const int first = u16At(r.data, 2);
            const int last = u16At(r.data, r.data.size() - 2);
            const qsizetype entry = r.type == kMulRk ? 6 : 2;
            if (last < first || 6 + entry * (last - first + 1) != r.data.size())
                damaged();
        } else if (r.type == kDimension) {
            const qint64 maxRows = biff8 ? 65536 : 16384;
            qint64 rows = 0;
            qint64 columns = 0;
            if (biff8 && r.data.size() >= 12) {
                rows = u32At(r.data, 4);
                columns = u16At(r.data, 10);
            } else if (!biff8 && r.data.size() >= 8) {
                rows = u16At(r.data, 2);
                columns = u16At(r.data, 6);
            } else {
                damaged();
            }
            if (rows > maxRows || columns > 256)
                damaged();
            cells += rows * columns;
        }
    }
    return cells;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

// The text of a STRING record and the CONTINUE records after it (a BIFF8 piece starts with its own
// flag for one- or two-byte characters).
QString readStringResult(const Record& first, Records& records, const Globals& g)
{
    if (first.data.size() < 2)
        damaged();
    const int chars = u16At(first.data, 0);
    if (!g.biff8) {
        if (first.data.size() < 2 + chars)
            damaged();
        return decodeCodePage(part(first.data, 2, chars), g.codePage);
    }
    QString text;
    QByteArrayView piece = part(first.data, 2);
    Records ahead = records;
    while (true) {
        if (piece.isEmpty())
            damaged();
        const bool wide = quint8(piece[0]) & 1;
        qsizetype at = 1;
        while (text.size() < chars && at + (wide ? 2 : 1) <= piece.size()) {
            text.append(wide ? QChar(char16_t(u16At(piece, at))) : QChar(quint8(piece[at])));
            at += wide ? 2 : 1;
        }
        if (text.size() >= chars)
            break;
        Record next;
        if (!ahead.next(next) || next.type != kContinue)
            damaged();
        records = ahead;
        piece = next.data;
    }
    return text;
}

using CellKey = std::pair<int, int>;   // row, column, both from 0

// The formula results, booleans and error values of the chosen sheet's columns read.
std::map<CellKey, TWorkbookCell> readFormulaCells(const QByteArray& stream, const Sheet& sheet, const Globals& g,
                                                  int columns)
{
    using Kind = TWorkbookCell::Kind;
    std::map<CellKey, TWorkbookCell> cells;
    Records records(stream, sheet.offset);
    Record r;
    if (!records.next(r) || r.type != kBof)
        damaged();
    std::optional<CellKey> awaitingString;
    int depth = 1;
    while (depth > 0 && records.next(r)) {
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;   // a chart embedded in the sheet
        if (r.type == kFormula) {
            if (r.data.size() < 14)
                damaged();
            const CellKey key{u16At(r.data, 0), u16At(r.data, 2)};
            awaitingString.reset();
            if (key.second >= columns)
                continue;
            const QByteArrayView result = part(r.data, 6, 8);
            if (u16At(result, 6) != 0xFFFF) {
                double value;
                const quint64 bits = qFromLittleEndian<quint64>(result.data());
                std::memcpy(&value, &bits, sizeof value);
                const std::optional<TWorkbookDecimal> d = TWorkbookDecimal::fromDouble(value);
                cells[key] = d ? TWorkbookCell{Kind::Number, d->plainText()} : TWorkbookCell{Kind::Error, QStringLiteral("#NUM!")};
                continue;
            }
            switch (quint8(result[0])) {
            case 0: cells[key] = TWorkbookCell{Kind::NoValue, QString()}; awaitingString = key; break;
            case 1: cells[key] = TWorkbookCell{Kind::Boolean, result[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}; break;
            case 2: cells[key] = TWorkbookCell{Kind::Error, errorText(quint8(result[2]))}; break;
            case 3: cells[key] = TWorkbookCell{Kind::Text, QString()}; break;
            default: cells[key] = TWorkbookCell{Kind::NoValue, QString()}; break;
            }
        } else if (r.type == kString) {
            if (awaitingString) {
                cells[*awaitingString] = TWorkbookCell{Kind::Text, readStringResult(r, records, g)};
                awaitingString.reset();
            }
        } else if (r.type == kBoolErr) {
            if (r.data.size() < 8)
                damaged();
            const CellKey key{u16At(r.data, 0), u16At(r.data, 2)};
            if (key.second >= columns)
                continue;
            const int value = quint8(r.data[6]);
            cells[key] = r.data[7] ? TWorkbookCell{Kind::Error, errorText(value)}
                                   : TWorkbookCell{Kind::Boolean, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
        }
    }
    return cells;
}

struct FreeXlClose {
    void operator()(const void* h) const { freexl_close(h); }
};
using FreeXlHandle = std::unique_ptr<const void, FreeXlClose>;

TWorkbookCell cellFromLibrary(const FreeXL_CellValue& v)
{
    using Kind = TWorkbookCell::Kind;
    switch (v.type) {
    case FREEXL_CELL_INT:
        return {Kind::Number, QString::number(v.value.int_value)};
    case FREEXL_CELL_DOUBLE:
        if (const auto d = TWorkbookDecimal::fromDouble(v.value.double_value))
            return {Kind::Number, d->plainText()};
        return {Kind::Error, QStringLiteral("#NUM!")};
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return {Kind::Text, v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString()};
    default:
        return {};
    }
}

} // namespace

TWorkbookResult ReadXls(const QString& path, const QByteArray& data, const TWorkbookOptions& options)
{
    try {
        const CompoundFile file(data);
        // A password-protected .xlsx is a compound document holding the encrypted package.
        if (file.has(QStringLiteral("EncryptedPackage")) || file.has(QStringLiteral("EncryptionInfo")))
            return Failed(TWorkbookFailure::Encrypted);
        std::optional<QByteArray> stream = file.stream(QStringLiteral("Workbook"));
        if (!stream)
            stream = file.stream(QStringLiteral("Book"));
        if (!stream)
            return Failed(TWorkbookFailure::NotWorkbook);   // another program's compound document

        const Globals globals = readGlobals(*stream);
        qint64 cells = 0;
        for (const Sheet& s : globals.sheets) {
            if (s.type != 0 && s.type != 1)
                continue;   // charts and modules hold no cells
            cells += declaredCells(*stream, s, globals.biff8);
            if (cells > options.maxCells)
                return Failed(TWorkbookFailure::TooLarge);
        }
        const auto first = std::find_if(globals.sheets.cbegin(), globals.sheets.cend(),
                                        [](const Sheet& s) { return s.type == 0; });
        if (first == globals.sheets.cend())
            return Failed(TWorkbookFailure::NoWorksheet);
        const std::map<CellKey, TWorkbookCell> formulaCells =
            readFormulaCells(*stream, *first, globals, options.columns);

        const void* raw = nullptr;
        const int opened = freexl_open(QFile::encodeName(path).constData(), &raw);
        FreeXlHandle handle(raw);
        if (opened != FREEXL_OK)
            return Failed(opened == FREEXL_INSUFFICIENT_MEMORY ? TWorkbookFailure::TooLarge : TWorkbookFailure::Damaged);
        unsigned int info = 0;
        if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            return Failed(TWorkbookFailure::Encrypted);
        unsigned int sheetCount = 0;
        if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
            return Failed(TWorkbookFailure::NoWorksheet);
        // The library's own list of sheets: the one named as the first worksheet found above.
        unsigned short index = 0;
        for (unsigned short i = 0; i < sheetCount; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(raw, i, &name) == FREEXL_OK && name && QString::fromUtf8(name) == first->name) {
                index = i;
                break;
            }
        }
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        if (freexl_select_active_worksheet(raw, index) != FREEXL_OK
            || freexl_worksheet_dimensions(raw, &rowCount, &columnCount) != FREEXL_OK)
            return Failed(TWorkbookFailure::Damaged);
        if (rowCount > unsigned(options.maxRows))
            return Failed(TWorkbookFailure::TooLarge);

        RowCollector rows(options.columns);
        ProgressReport progress(options.progress);
        progress.report(0, rowCount);
        const int columns = std::min<int>(columnCount, options.columns);
        for (unsigned int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(raw, r, (unsigned short)c, &value) != FREEXL_OK)
                    return Failed(TWorkbookFailure::Damaged);
                rows.set(int(r) + 1, c, cellFromLibrary(value));
            }
            progress.report(r + 1, rowCount);
        }
        for (const auto& [key, cell] : formulaCells)
            rows.set(key.first + 1, key.second, cell);
        progress.report(1, 1);
        TWorkbookResult result;
        result.sheet = rows.take(first->name);
        return result;
    } catch (const XlsFailure& f) {
        return Failed(f.failure);
    }
}

} // namespace workbook_detail
