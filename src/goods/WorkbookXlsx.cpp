// .xlsx: a zip package of XML parts. The workbook part is found through the package relationships,
// the first worksheet through the workbook's sheet list and relationships (it need not be
// sheet1.xml), texts through the shared string table or inline in the cell.
#include "goods/WorkbookNumber.h"
#include "goods/WorkbookParts.h"

#include <QIODevice>
#include <QUrl>
#include <QXmlStreamReader>
#include <limits>
#include <memory>
#include <optional>
#include <zip.h>

namespace workbook_detail {
namespace {

constexpr int kSheetMaxRows = 1048576;
constexpr int kSheetMaxColumns = 16384;

// A part could not be used; the failure says why.
struct PartFailure {
    TWorkbookFailure failure;
};

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// One unpacked part as a sequential device, so that the XML reader pulls it in pieces and a part
// that unpacks beyond the limit stops early.
class ZipEntryDevice : public QIODevice {
public:
    ZipEntryDevice(zip_file_t* file, qint64 size, qint64 limit) : file_(file), size_(size), limit_(limit)
    {
        open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override
    {
        close();
        zip_fclose(file_);
    }
    bool isSequential() const override { return true; }
    bool failed() const { return failed_; }
    bool tooLarge() const { return tooLarge_; }
    qint64 delivered() const { return delivered_; }
    qint64 unpackedSize() const { return size_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (failed_ || tooLarge_ || ended_)
            return -1;
        if (maxSize <= 0)
            return 0;
        if (delivered_ >= limit_) {
            // One byte past the limit tells a part that is too large from one that fits exactly.
            char probe;
            const zip_int64_t n = zip_fread(file_, &probe, 1);
            if (n > 0)
                tooLarge_ = true;
            else if (n < 0)
                failed_ = true;
            else
                ended_ = true;
            return -1;
        }
        const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(std::min(maxSize, limit_ - delivered_)));
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        if (n == 0) {
            ended_ = true;
            return -1;
        }
        delivered_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
    qint64 size_;
    qint64 limit_;
    qint64 delivered_ = 0;
    bool failed_ = false;
    bool tooLarge_ = false;
    bool ended_ = false;
};

struct Relationship {
    QString id;
    QString type;
    QString target;   // part name inside the package, without a leading "/"
};

QString normalizedPart(const QString& path)
{
    QStringList out;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(segment);
    }
    return out.join(u'/');
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString relationshipsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    return folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Excel writes characters that XML cannot carry as _xHHHH_ (and a literal "_x" as _x005F_x).
QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

class Package {
public:
    Package(const QByteArray& data, const TWorkbookOptions& options) : options_(options)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
        if (source) {
            zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
            if (!zip_)
                zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    bool isOpen() const { return bool(zip_); }
    bool has(const QString& part) const { return locate(part) >= 0; }

    // The part's content as a device; throws PartFailure for a missing or unreadable part.
    std::unique_ptr<ZipEntryDevice> open(const QString& part) const
    {
        const zip_int64_t index = locate(part);
        if (index < 0)
            throw PartFailure{TWorkbookFailure::Damaged};
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_.get(), zip_uint64_t(index), 0, &st) != 0)
            throw PartFailure{TWorkbookFailure::Damaged};
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw PartFailure{TWorkbookFailure::Encrypted};
        zip_file_t* file = zip_fopen_index(zip_.get(), zip_uint64_t(index), 0);
        if (!file)
            throw PartFailure{TWorkbookFailure::Damaged};
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max()))) : 0;
        return std::make_unique<ZipEntryDevice>(file, size, options_.maxPartBytes);
    }

private:
    zip_int64_t locate(const QString& part) const
    {
        return zip_name_locate(zip_.get(), part.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    const TWorkbookOptions& options_;
    ZipPtr zip_;
};

// Throws the failure that ended a part's reading: the unpacking (broken data, too large) before
// the XML (not well-formed, or ended early).
void checkEnd(const QXmlStreamReader& xml, const ZipEntryDevice& device)
{
    if (device.tooLarge())
        throw PartFailure{TWorkbookFailure::TooLarge};
    if (device.failed() || xml.hasError())
        throw PartFailure{TWorkbookFailure::Damaged};
}

QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// The r:id of a sheet entry: the attribute "id" of the relationships namespace (whichever URI the
// file's variant of the format uses).
QString relationshipId(const QXmlStreamReader& xml)
{
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return QString();
}

// Relationships of a part; none when it has no relationships part.
QVector<Relationship> readRelationships(const Package& package, const QString& ofPart)
{
    const QString relsPart = ofPart.isEmpty() ? QStringLiteral("_rels/.rels") : relationshipsOf(ofPart);
    QVector<Relationship> out;
    if (!package.has(relsPart))
        return out;
    const auto device = package.open(relsPart);
    QXmlStreamReader xml(device.get());
    const QString base = folderOf(ofPart);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        if (attribute(xml, QLatin1StringView("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        Relationship r;
        r.id = attribute(xml, QLatin1StringView("Id"));
        r.type = attribute(xml, QLatin1StringView("Type"));
        const QString target = QUrl::fromPercentEncoding(attribute(xml, QLatin1StringView("Target")).toUtf8());
        r.target = normalizedPart(target.startsWith(u'/') ? target : base + u'/' + target);
        out.append(r);
    }
    checkEnd(xml, *device);
    return out;
}

std::optional<Relationship> firstOfType(const QVector<Relationship>& rels, QLatin1StringView typeEnd)
{
    for (const Relationship& r : rels) {
        if (r.type.endsWith(u'/' + QString(typeEnd), Qt::CaseInsensitive))
            return r;
    }
    return std::nullopt;
}

// The text of a shared string or an inline string: its own <t> and those of its runs; phonetic
// guides (<rPh>) are not part of the text. Reads up to the element's end.
QString readRichText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::SkipChildElements);
            else if (xml.name() == QLatin1String("rPh") || xml.name() == QLatin1String("phoneticPr"))
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    return decodeEscapes(text);
}

QStringList readSharedStrings(const Package& package, const QString& part)
{
    QStringList strings;
    const auto device = package.open(part);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings.append(readRichText(xml));
    }
    checkEnd(xml, *device);
    return strings;
}

struct SheetEntry {
    QString name;
    QString relationship;
};

// The sheets in the workbook's order (the order of the tabs).
QVector<SheetEntry> readSheetList(const Package& package, const QString& part)
{
    QVector<SheetEntry> sheets;
    const auto device = package.open(part);
    QXmlStreamReader xml(device.get());
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root) {
            // A package of another kind (a text document, a presentation) is no workbook.
            if (xml.name() != QLatin1String("workbook"))
                throw PartFailure{TWorkbookFailure::NotWorkbook};
            root = false;
        } else if (xml.name() == QLatin1String("sheet")) {
            sheets.append(SheetEntry{attribute(xml, QLatin1StringView("name")), relationshipId(xml)});
        }
    }
    checkEnd(xml, *device);
    if (root)
        throw PartFailure{TWorkbookFailure::Damaged};
    return sheets;
}

// "BC12" → column 54 (0-based); -1 when the reference has no valid column letters.
int columnOfReference(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z') {
        column = column * 26 + (ref[i].unicode() - u'A' + 1);
        if (column > kSheetMaxColumns)
            return -1;
        ++i;
    }
    if (i == 0)
        return -1;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9')
        ++i;
    return i == ref.size() ? column - 1 : -1;
}

// What one <c> element holds, read up to its end.
TWorkbookCell readCell(QXmlStreamReader& xml, const QStringList& shared)
{
    const QString type = attribute(xml, QLatin1StringView("t"));
    QString value;
    QString inlineText;
    bool hasValue = false;
    bool hasFormula = false;
    bool hasInline = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v")) {
            value = xml.readElementText(QXmlStreamReader::SkipChildElements);
            hasValue = true;
        } else if (xml.name() == QLatin1String("f")) {
            hasFormula = true;
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("is")) {
            inlineText = readRichText(xml);
            hasInline = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    using Kind = TWorkbookCell::Kind;
    // A formula whose result was never stored (written by a program that does not calculate).
    const TWorkbookCell missing{hasFormula ? Kind::NoValue : Kind::Empty, QString()};

    if (type == QLatin1String("inlineStr")) {
        if (hasInline)
            return {Kind::Text, inlineText};
        return hasValue ? TWorkbookCell{Kind::Text, decodeEscapes(value)} : missing;
    }
    if (!hasValue)
        return missing;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qsizetype index = value.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= shared.size())
            throw PartFailure{TWorkbookFailure::Damaged};
        return {Kind::Text, shared.at(index)};
    }
    if (type == QLatin1String("str") || type == QLatin1String("d"))
        return {Kind::Text, decodeEscapes(value)};
    if (type == QLatin1String("b")) {
        const QString v = value.trimmed();
        if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return {Kind::Boolean, QStringLiteral("TRUE")};
        if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return {Kind::Boolean, QStringLiteral("FALSE")};
        throw PartFailure{TWorkbookFailure::Damaged};
    }
    if (type == QLatin1String("e"))
        return {Kind::Error, value.trimmed()};
    if (!type.isEmpty() && type != QLatin1String("n"))
        throw PartFailure{TWorkbookFailure::Damaged};
    const QString v = value.trimmed();
    if (v.isEmpty())
        return missing;
    const std::optional<TWorkbookDecimal> number = TWorkbookDecimal::parse(v);
    if (!number)
        throw PartFailure{TWorkbookFailure::Damaged};
    return {Kind::Number, number->plainText()};
}

void readSheet(const Package& package, const QString& part, const QStringList& shared,
               const TWorkbookOptions& options, RowCollector& rows)
{
    const auto device = package.open(part);
    QXmlStreamReader xml(device.get());
    ProgressReport progress(options.progress);
    progress.report(0, 1);
    bool inData = false;
    int row = 0;
    int column = -1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("sheetData"))
            break;   // nothing after the cells matters here
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("sheetData")) {
            inData = true;
        } else if (inData && xml.name() == QLatin1String("row")) {
            const QString r = attribute(xml, QLatin1StringView("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                row = r.toInt(&ok);
                if (!ok || row < 1 || row > kSheetMaxRows)
                    throw PartFailure{TWorkbookFailure::Damaged};
            }
            if (row > options.maxRows)
                throw PartFailure{TWorkbookFailure::TooLarge};
            column = -1;
            progress.report(device->delivered(), device->unpackedSize());
        } else if (inData && xml.name() == QLatin1String("c")) {
            if (row < 1)
                throw PartFailure{TWorkbookFailure::Damaged};
            const QString ref = attribute(xml, QLatin1StringView("r"));
            column = ref.isEmpty() ? column + 1 : columnOfReference(ref);
            if (column < 0 || column >= kSheetMaxColumns)
                throw PartFailure{TWorkbookFailure::Damaged};
            TWorkbookCell cell = readCell(xml, shared);
            rows.set(row, column, std::move(cell));
        }
    }
    checkEnd(xml, *device);
    if (!inData)
        throw PartFailure{TWorkbookFailure::Damaged};
    progress.report(1, 1);
}

} // namespace

TWorkbookResult ReadXlsx(const QByteArray& data, const TWorkbookOptions& options)
{
    const Package package(data, options);
    // A zip signature over a cut or broken archive: the central directory is what libzip reads first.
    if (!package.isOpen())
        return Failed(TWorkbookFailure::Damaged);
    try {
        QString workbookPart;
        if (const auto main = firstOfType(readRelationships(package, QString()), QLatin1StringView("officeDocument")))
            workbookPart = main->target;
        else if (package.has(QStringLiteral("xl/workbook.xml")))
            workbookPart = QStringLiteral("xl/workbook.xml");
        else
            return Failed(TWorkbookFailure::NotWorkbook);
        // A binary workbook (.xlsb) or another kind of package: no XML to read.
        if (!workbookPart.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            return Failed(TWorkbookFailure::NotWorkbook);

        const QVector<SheetEntry> sheets = readSheetList(package, workbookPart);
        const QVector<Relationship> rels = readRelationships(package, workbookPart);
        // The first worksheet: chart sheets and dialog sheets in front of it are passed over.
        std::optional<Relationship> sheetRel;
        QString sheetName;
        for (const SheetEntry& s : sheets) {
            for (const Relationship& r : rels) {
                if (r.id == s.relationship && r.type.endsWith(QLatin1String("/worksheet"), Qt::CaseInsensitive)) {
                    sheetRel = r;
                    sheetName = s.name;
                    break;
                }
            }
            if (sheetRel)
                break;
        }
        if (!sheetRel)
            return Failed(TWorkbookFailure::NoWorksheet);

        QStringList shared;
        if (const auto strings = firstOfType(rels, QLatin1StringView("sharedStrings")))
            shared = readSharedStrings(package, strings->target);

        RowCollector rows(options.columns);
        readSheet(package, sheetRel->target, shared, options, rows);
        TWorkbookResult result;
        result.sheet = rows.take(sheetName);
        return result;
    } catch (const PartFailure& f) {
        return Failed(f.failure);
    }
}

} // namespace workbook_detail
