#include "app/IniFile.h"

#include "app/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

// What the profile functions treat as blank around names and values (0x1A is the old end-of-file mark).
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == 0x1A;
}

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// A stored value as the program sees it: blanks trimmed, then one pair of matching quotes removed.
QString storedToValue(QStringView raw)
{
    QStringView v = trimBlanks(raw);
    if (v.size() >= 2 && isQuote(v.front()) && v.front() == v.back())
        v = v.sliced(1, v.size() - 2);
    return v.toString();
}

// The inverse: quote a value that the reading rule above would otherwise change.
QString valueToStored(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool blankEdge = isBlank(value.front()) || isBlank(value.back());
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.front() == value.back();
    if (blankEdge || quoted)
        return u'"' + value + u'"';
    return value;
}

bool breaksLine(QStringView s)
{
    for (QChar c : s) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    }
    return false;
}


QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

enum class LoadStatus { Missing, Ok, Unreadable };

struct Loaded {
    LoadStatus status = LoadStatus::Missing;
    QStringList lines;
};

Loaded load(const QString& path)
{
    Loaded l;
    QFile f(path);
    if (!f.exists())
        return l;
    if (!f.open(QIODevice::ReadOnly)) {
        l.status = LoadStatus::Unreadable;
        return l;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        l.status = LoadStatus::Unreadable;
        return l;
    }
    l.status = LoadStatus::Ok;
    l.lines = splitLines(DecodePlatformText(bytes));
    return l;
}

// UTF-16LE with a BOM and CRLF line ends; written through a temporary file so that a crash leaves
// either the old file or the new one.
bool save(const QString& path, const QStringList& lines)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QByteArray bytes;
    bytes.reserve(2 + 2 * (lines.size() * 32));
    bytes.append(char(0xFF));
    bytes.append(char(0xFE));
    auto put = [&bytes](QStringView s) {
        for (QChar c : s) {
            const char16_t u = c.unicode();
            bytes.append(char(u & 0xFF));
            bytes.append(char(u >> 8));
        }
    };
    for (const QString& line : lines) {
        put(line);
        put(u"\r\n");
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// ---- line structure -------------------------------------------------------------------------------

std::optional<QStringView> sectionName(const QString& line)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return trimBlanks(t.sliced(1, close - 1));
}

struct KeyLine {
    QStringView key;
    QStringView raw;
};

std::optional<KeyLine> keyLine(const QString& line)
{
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.front() == u';' || t.front() == u'[')
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QStringView key = trimBlanks(t.first(eq));
    if (key.isEmpty())
        return std::nullopt;
    return KeyLine{key, t.sliced(eq + 1)};
}

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index of the first header of the section, or -1.
qsizetype findSection(const QStringList& lines, QStringView section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

// One past the last line of the section whose header is at headerIndex.
qsizetype sectionEnd(const QStringList& lines, qsizetype headerIndex)
{
    qsizetype i = headerIndex + 1;
    while (i < lines.size() && !sectionName(lines[i]))
        ++i;
    return i;
}

qsizetype findKey(const QStringList& lines, qsizetype begin, qsizetype end, QStringView key)
{
    for (qsizetype i = begin; i < end; ++i) {
        const auto kl = keyLine(lines[i]);
        if (kl && sameName(kl->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> lookup(const QString& path, const QString& section, const QString& key)
{
    const Loaded l = load(path);
    const QStringView sec = trimBlanks(section);
    const QStringView k = trimBlanks(key);
    const qsizetype h = findSection(l.lines, sec);
    if (h < 0)
        return std::nullopt;
    const qsizetype i = findKey(l.lines, h + 1, sectionEnd(l.lines, h), k);
    if (i < 0)
        return std::nullopt;
    return storedToValue(keyLine(l.lines[i])->raw);
}

bool validSection(QStringView s)
{
    return !s.isEmpty() && !breaksLine(s) && !s.contains(u']');
}

bool validKey(QStringView k)
{
    return !k.isEmpty() && !breaksLine(k) && !k.contains(u'=') && k.front() != u';' && k.front() != u'[';
}

std::optional<int> parseInteger(QStringView s)
{
    s = trimBlanks(s);
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.sliced(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.sliced(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.sliced(2);
    }
    if (s.isEmpty())
        return std::nullopt;
    quint64 v = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int d = 99;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        if (d >= base)
            return std::nullopt;
        v = v * quint64(base) + quint64(d);
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal gives a 32-bit pattern: "$FFFFFFFF" is -1.
        const auto bits = quint32(v);
        return negative ? int(0u - bits) : int(bits);
    }
    if (negative) {
        if (v > 0x80000000ull)
            return std::nullopt;
        return int(-qint64(v));
    }
    if (v > 0x7FFFFFFFull)
        return std::nullopt;
    return int(v);
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::exists() const
{
    const QFileInfo info(path_);
    return info.exists() && info.isFile();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return lookup(path_, section, key).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto s = lookup(path_, section, key);
    if (!s)
        return def;
    return parseInteger(*s).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QStringView sec = trimBlanks(section);
    const QStringView k = trimBlanks(key);
    // A line break would end the line early and let the rest of the value pose as other keys.
    if (!validSection(sec) || !validKey(k) || breaksLine(value))
        return false;
    Loaded l = load(path_);
    if (l.status == LoadStatus::Unreadable)
        return false;  // never replace a file that could not be read
    QStringList& lines = l.lines;
    const QString stored = valueToStored(value);
    const qsizetype h = findSection(lines, sec);
    if (h < 0) {
        if (!lines.isEmpty() && !trimBlanks(lines.back()).isEmpty())
            lines.append(QString());
        lines.append(u'[' + sec.toString() + u']');
        lines.append(k.toString() + u'=' + stored);
        return save(path_, lines);
    }
    const qsizetype end = sectionEnd(lines, h);
    const qsizetype i = findKey(lines, h + 1, end, k);
    if (i >= 0) {
        // Keep the key as it is spelt in the file.
        const QString fileKey = keyLine(lines[i])->key.toString();
        lines[i] = fileKey + u'=' + stored;
    } else {
        // After the section's last non-blank line, so that a blank line before the next section stays.
        qsizetype at = end;
        while (at > h + 1 && trimBlanks(lines[at - 1]).isEmpty())
            --at;
        lines.insert(at, k.toString() + u'=' + stored);
    }
    return save(path_, lines);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections() const
{
    const Loaded l = load(path_);
    QStringList out;
    for (const QString& line : l.lines) {
        const auto name = sectionName(line);
        if (!name || name->isEmpty())
            continue;
        const QString s = name->toString();
        if (!out.contains(s, Qt::CaseInsensitive))
            out.append(s);
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const auto& kv : sectionValues(section))
        out.append(kv.first);
    return out;
}

std::vector<std::pair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    const Loaded l = load(path_);
    std::vector<std::pair<QString, QString>> out;
    const qsizetype h = findSection(l.lines, trimBlanks(section));
    if (h < 0)
        return out;
    const qsizetype end = sectionEnd(l.lines, h);
    QStringList seen;
    for (qsizetype i = h + 1; i < end; ++i) {
        const auto kl = keyLine(l.lines[i]);
        if (!kl)
            continue;
        const QString key = kl->key.toString();
        // A repeated key is shadowed by the first, as for a read.
        if (seen.contains(key, Qt::CaseInsensitive))
            continue;
        seen.append(key);
        out.emplace_back(key, storedToValue(kl->raw));
    }
    return out;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(load(path_).lines, trimBlanks(section)) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return lookup(path_, section, key).has_value();
}

bool IniFile::eraseSection(const QString& section)
{
    Loaded l = load(path_);
    if (l.status == LoadStatus::Unreadable)
        return false;
    QStringList& lines = l.lines;
    const QStringView sec = trimBlanks(section);
    qsizetype h = findSection(lines, sec);
    if (h < 0)
        return true;
    // Every copy of a repeated section goes, or the next one would surface in its place.
    while (h >= 0) {
        lines.remove(h, sectionEnd(lines, h) - h);
        h = findSection(lines, sec);
    }
    return save(path_, lines);
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    Loaded l = load(path_);
    if (l.status == LoadStatus::Unreadable)
        return false;
    QStringList& lines = l.lines;
    const qsizetype h = findSection(lines, trimBlanks(section));
    if (h < 0)
        return true;
    const QStringView k = trimBlanks(key);
    qsizetype i = findKey(lines, h + 1, sectionEnd(lines, h), k);
    if (i < 0)
        return true;
    // A repeated key goes too, or it would surface in place of the deleted one.
    while (i >= 0) {
        lines.remove(i);
        i = findKey(lines, i, sectionEnd(lines, h), k);
    }
    return save(path_, lines);
}
