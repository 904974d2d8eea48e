/*
 * Reads and writes an INI file as a list of text lines. Each public call starts with load(), which
 * stats, opens, reads up to kMaxSize bytes, guesses the encoding and splits the text into lines.
 * Reads scan that list for the first matching section header and key. Writes edit the list and
 * hand it to save(), which rebuilds the file as UTF-16LE through QSaveFile. Every call leaves its
 * outcome in status_ and detail_ for failure() to turn into a message; failureOncePerRun() filters
 * that message through a process-wide set of paths.
 */
#include "app/IniFile.h"

#include "app/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the profile functions treat as blank around names and values (0x1A is the old end-of-file mark).
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    // Line ends are not blanks here: splitLines has already removed them, and breaksLine keeps
    // them out of names and values.
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == 0x1A;
}

// Returns a view into s without copying, so s must outlive the result; " \tkey\v" gives "key" and
// an all-blank string gives an empty view.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    // Stops at b, so an all-blank string never makes the two ends cross.
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// A stored value as the program sees it: blanks trimmed, then one pair of matching quotes removed.
QString storedToValue(QStringView raw)
{
    QStringView v = trimBlanks(raw);
    // Both quotes must be the same character, so 'abc" is kept whole, and only one pair goes:
    // ""x"" reads as "x".
    if (v.size() >= 2 && isQuote(v.front()) && v.front() == v.back())
        v = v.sliced(1, v.size() - 2);
    return v.toString();
}

// The inverse: quote a value that the reading rule above would otherwise change.
QString valueToStored(const QString& value)
{
    // An empty value is stored as "key=", which reads back as empty without quotes.
    if (value.isEmpty())
        return value;
    // Example: " x" is stored as quoted " x"; reading trims nothing outside the quotes, strips
    // them and gives back " x". Likewise 'a' is stored inside double quotes and reads back as 'a'.
    const bool blankEdge = isBlank(value.front()) || isBlank(value.back());
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.front() == value.back();
    if (blankEdge || quoted)
        return u'"' + value + u'"';
    return value;
}

// A NUL also counts, alongside CR and LF.
bool breaksLine(QStringView s)
{
    for (QChar c : s) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    }
    return false;
}


// CRLF, a lone CR and a lone LF each end one line, and a break at the very end adds no empty line:
// "a\r\n\r\nb" gives "a", "", "b", and empty text gives an empty list.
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
        // Only CR followed by LF is one break; LF followed by CR counts as two.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark)
{
    // Input shorter than the mark can never match it.
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

bool hasByteOrderMark(const QByteArray& bytes)
{
    // The UTF-16LE, UTF-16BE and UTF-8 byte-order marks.
    return startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF}) || startsWith(bytes, {0xEF, 0xBB, 0xBF});
}

bool validUtf8(const char* data, qsizetype size)
{
    // Stateless, so hasError() reflects only this input; empty input counts as valid.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = utf8.decode(QByteArrayView(data, size));
    return !utf8.hasError();
}

// UTF-16LE written without a byte-order mark: text in UTF-8 or CP949 has no zero bytes, while the
// ASCII of names, "=", "[" and the line ends leaves one in every second byte (the high byte). Zero
// low bytes (U+AC00 "가", ...) are rarer than zero high bytes in any INI file.
bool looksLikeUtf16LeWithoutMark(const QByteArray& bytes)
{
    // An odd size cannot be whole UTF-16 code units.
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || hasByteOrderMark(bytes))
        return false;
    qsizetype zeroLow = 0;
    qsizetype zeroHigh = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        zeroLow += bytes[i] == 0 ? 1 : 0;
        zeroHigh += bytes[i + 1] == 0 ? 1 : 0;
    }
    // Example: "[a]\r\n" in UTF-16LE is 10 bytes with 5 zero high bytes and no zero low bytes, so
    // it is taken as UTF-16LE. A file with no zero bytes gives 0 > 0 and falls through to the
    // other encodings.
    return zeroHigh > zeroLow;
}

struct Decoded {
    QString text;
    bool clean = true;   // every byte had its character: rewriting loses nothing
};

Decoded decode(const QByteArray& bytes)
{
    Decoded d;
    if (looksLikeUtf16LeWithoutMark(bytes)) {
        d.text.reserve(bytes.size() / 2);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            d.text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
        return d;
    }
    // Bytes that do not decode become U+FFFD there.
    d.text = DecodePlatformText(bytes);
    // Chooses whether a rewrite could lose bytes. If none of these cases applies (the bytes are
    // valid UTF-8 with no NUL), clean stays true.
    if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF}))
        d.clean = bytes.size() % 2 == 0;   // an odd last byte has no character
    else if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        d.clean = validUtf8(bytes.constData() + 3, bytes.size() - 3);
    else if (bytes.contains('\0'))
        d.clean = false;   // in no text encoding that the file may have
    else if (!validUtf8(bytes.constData(), bytes.size()))
        d.clean = !d.text.contains(QChar(QChar::ReplacementCharacter));   // CP949 did not fit everything
    return d;
}

// The strerror text, decoded in the local 8-bit encoding.
QString systemReason(int error) { return QString::fromLocal8Bit(strerror(error)); }

// The failures that were shown already in this run, by file.
QSet<QString>& reportedFiles()
{
    // Created once and shared by every IniFile. It is keyed by absolute path and read or changed
    // only while holding reportedFilesMutex().
    static QSet<QString> files;
    return files;
}
QMutex& reportedFilesMutex()
{
    static QMutex m;
    return m;
}

// ---- line structure -------------------------------------------------------------------------------

std::optional<QStringView> sectionName(const QString& line)
{
    // The name runs to the last ']' on the line, so "[a]b]" names "a]b" and "[a] ; note" names
    // "a". Without any ']' the line is no header, and "[]" gives an empty name.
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

// Comment lines (';') and header lines ('[') hold no key. The first '=' splits the line, so a
// value may contain '=' but a key may not. Example: " Color = 'red' " gives key "Color" and raw "
// 'red'", which reads as red. Both views point into line.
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

// Names compare without regard to case.
bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index of the first header of the section, or -1.
qsizetype findSection(const QStringList& lines, QStringView section)
{
    // Only the first header counts, so reads never see keys under a later repeat of the same
    // section.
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
    // A section ends at the next header of any name, or at the end of the list; lines before the
    // first header belong to no section.
    qsizetype i = headerIndex + 1;
    while (i < lines.size() && !sectionName(lines[i]))
        ++i;
    return i;
}

qsizetype findKey(const QStringList& lines, qsizetype begin, qsizetype end, QStringView key)
{
    // Searches the half-open range [begin, end) and returns the first match, or -1.
    for (qsizetype i = begin; i < end; ++i) {
        const auto kl = keyLine(lines[i]);
        if (kl && sameName(kl->key, key))
            return i;
    }
    return -1;
}

bool validSection(QStringView s)
{
    return !s.isEmpty() && !breaksLine(s) && !s.contains(u']');
}

bool validKey(QStringView k)
{
    // A key with '=' would split at the wrong place on reading, and one starting with ';' or '['
    // would read as a comment or a header.
    return !k.isEmpty() && !breaksLine(k) && !k.contains(u'=') && k.front() != u';' && k.front() != u'[';
}

// Accepts blanks, an optional sign, then "$" or "0x" for hexadecimal, then digits only. "12abc",
// "0x", "-" and "" all give nothing.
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
        // 99 is at least any base, so any character that is not a digit rejects the whole text.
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
        // Checked after each digit, so no value above 32 bits can build up; "4294967296" gives
        // nothing.
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal gives a 32-bit pattern: "$FFFFFFFF" is -1.
        const auto bits = quint32(v);
        // The sign negates modulo 2^32: "-$1" gives -1 and "-$FFFFFFFF" gives 1.
        return negative ? int(0u - bits) : int(bits);
    }
    if (negative) {
        // 0x80000000 is allowed only when negative, so "-2147483648" gives INT_MIN while
        // "2147483648" gives nothing.
        if (v > 0x80000000ull)
            return std::nullopt;
        return int(-qint64(v));
    }
    if (v > 0x7FFFFFFFull)
        return std::nullopt;
    return int(v);
}

}  // namespace

// lines stays empty unless the file was read and decoded, so reads of a missing or unreadable file
// find no section and return their defaults.
struct IniFile::Loaded {
    Status status = Status::Missing;   // Ok, Missing, Unreadable or Undecodable
    QStringList lines;
};

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// Only a regular file of a sensible size is read: a pipe would hang the program and a device such as
// /dev/zero would never end. The type is checked before opening (opening a device can act on it)
// and again on what was opened, in case the path changed in between.
IniFile::Loaded IniFile::load() const
{
    // Every return goes through done, which copies the outcome into the mutable status_ and
    // detail_, so even const reads record what they found.
    Loaded l;
    detail_.clear();
    auto done = [&](Status s, const QString& why = {}) {
        l.status = s;
        status_ = s;
        detail_ = why;
        return l;
    };
    const QByteArray native = QFile::encodeName(path_);
    // An empty encoded path reads as a missing file.
    if (native.isEmpty())
        return done(Status::Missing);
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        // ENOTDIR means some part of the path is a file rather than a folder; like ENOENT, it
        // counts as missing.
        if (err == ENOENT || err == ENOTDIR)
            return done(Status::Missing);
        return done(Status::Unreadable, systemReason(err));
    }
    const QString notRegular = QStringLiteral("일반 파일이 아닙니다");
    const QString tooLarge = QStringLiteral("%1MB보다 큽니다").arg(kMaxSize / (1024 * 1024));
    if (!S_ISREG(st.st_mode))
        return done(Status::Unreadable, notRegular);
    // Rejects an oversized file before reading it; the read loop checks again because the file may
    // grow in between.
    if (st.st_size > kMaxSize)
        return done(Status::Unreadable, tooLarge);
    // O_NONBLOCK keeps open from waiting on a FIFO swapped in after the stat, O_NOCTTY keeps a
    // terminal from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return done(Status::Missing);
        return done(Status::Unreadable, systemReason(err));
    }
    QByteArray bytes;
    int readError = 0;
    // Checks what was actually opened, not what the path named at stat time.
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A read interrupted by a signal is retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                readError = errno;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buf, qsizetype(n));
            // Stops at most one buffer past the limit; the size check below then reports the file
            // as too large.
            if (bytes.size() > kMaxSize)
                break;
        }
    }
    ::close(fd);
    if (!regular)
        return done(Status::Unreadable, notRegular);
    if (readError != 0)
        return done(Status::Unreadable, systemReason(readError));
    if (bytes.size() > kMaxSize)
        return done(Status::Unreadable, tooLarge);
    const Decoded d = decode(bytes);
    l.lines = splitLines(d.text);
    // An undecodable file still returns its lines, so reads see the best-effort text while writers
    // refuse to save.
    return done(d.clean ? Status::Ok : Status::Undecodable);
}

// UTF-16LE with a BOM and CRLF line ends; written through a temporary file so that a crash leaves
// either the old file or the new one.
bool IniFile::save(const QStringList& lines)
{
    // On failure the status becomes WriteFailed and the old file is left untouched.
    auto failed = [this](const QString& why) {
        status_ = Status::WriteFailed;
        detail_ = why;
        return false;
    };
    const QFileInfo info(path_);
    // Also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        return failed(QStringLiteral("폴더를 만들 수 없습니다: ") + info.absolutePath());
    QByteArray bytes;
    // Only a capacity guess of 32 characters per line; append grows the array past it.
    bytes.reserve(2 + 2 * (lines.size() * 32));
    // The UTF-16LE byte-order mark.
    bytes.append(char(0xFF));
    bytes.append(char(0xFE));
    // Each UTF-16 code unit, low byte first; a surrogate pair goes out as its two units.
    auto put = [&bytes](QStringView s) {
        for (QChar c : s) {
            const char16_t u = c.unicode();
            bytes.append(char(u & 0xFF));
            bytes.append(char(u >> 8));
        }
    };
    for (const QString& line : lines) {
        put(line);
        // Every line, the last included, ends with CRLF; splitLines drops the final break on
        // reading, so no empty line builds up.
        put(u"\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit().
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return failed(f.errorString());
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        // Discards the temporary file so nothing replaces the target.
        f.cancelWriting();
        return failed(why);
    }
    if (!f.commit())
        return failed(f.errorString());
    status_ = Status::Ok;
    detail_.clear();
    return true;
}

std::optional<QString> IniFile::lookup(const QString& section, const QString& key) const
{
    // Rereads the file on every call. Section and key are trimmed, so " Main " finds "[Main]".
    const Loaded l = load();
    const QStringView sec = trimBlanks(section);
    const QStringView k = trimBlanks(key);
    const qsizetype h = findSection(l.lines, sec);
    if (h < 0)
        return std::nullopt;
    const qsizetype i = findKey(l.lines, h + 1, sectionEnd(l.lines, h), k);
    if (i < 0)
        return std::nullopt;
    // keyLine cannot fail here, because findKey matched this same line.
    return storedToValue(keyLine(l.lines[i])->raw);
}

IniFile::Status IniFile::check() const { return load().status; }

// Reports on status_ as the most recent call on this object left it. Unreadable and WriteFailed
// add the reason in parentheses when one was recorded.
std::optional<TRefusal> IniFile::failure() const
{
    const QString title = QStringLiteral("설정 파일 오류");
    const QString file = QDir::toNativeSeparators(path_);
    auto because = [this] { return detail_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail_); };
    switch (status_) {
    case Status::Ok:
    case Status::Missing:
        return std::nullopt;
    case Status::Unreadable:
        return TRefusal(title,
                        QStringLiteral("설정 파일을 읽을 수 없습니다%1.\r\n%2\r\n\r\n"
                                       "기본 설정을 사용하며 이 파일에는 저장하지 않습니다.")
                            .arg(because(), file),
                        MsgIcon::Warning);
    case Status::Undecodable:
        return TRefusal(title,
                        QStringLiteral("설정 파일에 읽을 수 없는 글자가 있습니다.\r\n%1\r\n\r\n"
                                       "내용이 지워지지 않도록 이 파일에는 저장하지 않습니다. "
                                       "파일을 고치거나 지우면 다시 저장합니다.")
                            .arg(file),
                        MsgIcon::Warning);
    case Status::WriteFailed:
        return TRefusal(title, QStringLiteral("설정 파일에 저장할 수 없습니다%1.\r\n%2").arg(because(), file),
                        MsgIcon::Warning);
    case Status::Refused:
        return TRefusal(title,
                        QStringLiteral("줄바꿈이 들어 있는 설정은 저장할 수 없습니다.\r\n%1").arg(file),
                        MsgIcon::Warning);
    }
    // Reached only if status_ holds a value outside the enumeration.
    return std::nullopt;
}

std::optional<TRefusal> IniFile::failureOncePerRun() const
{
    std::optional<TRefusal> f = failure();
    if (!f)
        return f;
    // The absolute path makes "a.ini" and "./a.ini" from the same working folder count as one
    // file. After the first report, later failures of any kind for that file give nothing for the
    // rest of the run.
    const QString key = QFileInfo(path_).absoluteFilePath();
    QMutexLocker lock(&reportedFilesMutex());
    if (reportedFiles().contains(key))
        return std::nullopt;
    reportedFiles().insert(key);
    return f;
}

// Runs only stat and reads nothing, so a regular file larger than kMaxSize still gives true here.
bool IniFile::exists() const
{
    detail_.clear();
    struct stat st {};
    const QByteArray native = QFile::encodeName(path_);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        // An empty encoded path is treated as ENOENT, which gives Missing.
        const int err = native.isEmpty() ? ENOENT : errno;
        status_ = err == ENOENT || err == ENOTDIR ? Status::Missing : Status::Unreadable;
        if (status_ == Status::Unreadable)
            detail_ = systemReason(err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        status_ = Status::Unreadable;
        detail_ = QStringLiteral("일반 파일이 아닙니다");
        return false;
    }
    status_ = Status::Ok;
    return true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    // A key that is present with an empty value gives an empty string, not def.
    return lookup(section, key).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto s = lookup(section, key);
    if (!s)
        return def;
    // A present value that is no integer, such as "abc", also gives def.
    return parseInteger(*s).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // "0x10" and "-1" read as true, "0" as false, and "yes" as def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Names are trimmed here, while the value keeps its blanks and is quoted by valueToStored when
    // needed.
    const QStringView sec = trimBlanks(section);
    const QStringView k = trimBlanks(key);
    // A line break would end the line early and let the rest of the value pose as other keys.
    if (!validSection(sec) || !validKey(k) || breaksLine(value)) {
        status_ = Status::Refused;
        detail_.clear();
        return false;
    }
    Loaded l = load();
    // A missing file is fine: lines starts empty and save() creates the file.
    if (l.status == Status::Unreadable || l.status == Status::Undecodable)
        return false;  // never replace a file that could not be read whole
    QStringList& lines = l.lines;
    const QString stored = valueToStored(value);
    const qsizetype h = findSection(lines, sec);
    if (h < 0) {
        // Puts one blank line before the new section unless the file is empty or already ends
        // blank. Example: "[A]", "x=1" plus [B] y=2 gives "[A]", "x=1", "", "[B]", "y=2".
        if (!lines.isEmpty() && !trimBlanks(lines.back()).isEmpty())
            lines.append(QString());
        lines.append(u'[' + sec.toString() + u']');
        lines.append(k.toString() + u'=' + stored);
        return save(lines);
    }
    const qsizetype end = sectionEnd(lines, h);
    const qsizetype i = findKey(lines, h + 1, end, k);
    if (i >= 0) {
        // Keep the key as it is spelt in the file.
        const QString fileKey = keyLine(lines[i])->key.toString();
        // The spacing around '=' and the old value are replaced; only the key's spelling is kept.
        lines[i] = fileKey + u'=' + stored;
    } else {
        // After the section's last non-blank line, so that a blank line before the next section stays.
        qsizetype at = end;
        // Example: "[A]", "x=1", "", "[B]" plus a new key in A gives end = 3, at = 2, so the key
        // goes right after "x=1". A section with only its header gets the key right below it.
        while (at > h + 1 && trimBlanks(lines[at - 1]).isEmpty())
            --at;
        lines.insert(at, k.toString() + u'=' + stored);
    }
    return save(lines);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    // Decimal text, which parseInteger reads back for every int, INT_MIN included.
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections() const
{
    const Loaded l = load();
    QStringList out;
    for (const QString& line : l.lines) {
        const auto name = sectionName(line);
        // Empty names from "[]" are skipped, and a repeated name keeps the spelling of its first
        // occurrence.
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
    // Built from sectionValues, so it has the same de-duplication and first spelling.
    for (const auto& kv : sectionValues(section))
        out.append(kv.first);
    return out;
}

std::vector<std::pair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    const Loaded l = load();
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
        // Values are returned as reads see them: trimmed, with one pair of quotes removed.
        out.emplace_back(key, storedToValue(kl->raw));
    }
    return out;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(load().lines, trimBlanks(section)) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    // True even when the stored value is empty.
    return lookup(section, key).has_value();
}

bool IniFile::eraseSection(const QString& section)
{
    Loaded l = load();
    if (l.status == Status::Unreadable || l.status == Status::Undecodable)
        return false;
    QStringList& lines = l.lines;
    const QStringView sec = trimBlanks(section);
    qsizetype h = findSection(lines, sec);
    // Nothing to erase, so no file is created or rewritten; a missing file lands here with empty
    // lines.
    if (h < 0)
        return true;
    // Every copy of a repeated section goes, or the next one would surface in its place.
    while (h >= 0) {
        // Removes the header through the line before the next header, including any comments and
        // blank lines inside. The search then restarts from the top of the shortened list.
        lines.remove(h, sectionEnd(lines, h) - h);
        h = findSection(lines, sec);
    }
    return save(lines);
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    Loaded l = load();
    if (l.status == Status::Unreadable || l.status == Status::Undecodable)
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
        // After the removal, index i holds the next line, so the search resumes there. The section
        // end is recomputed because the list has shrunk. Only the first copy of the section is
        // searched.
        i = findKey(lines, i, sectionEnd(lines, h), k);
    }
    return save(lines);
}
