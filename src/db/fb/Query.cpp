/*
 * Runs SQL statements on a Firebird transaction through the engine's object interface, binding
 * named parameters and reading result columns as Qt values. Query::Impl holds the parsed text, the
 * per-name parameter values, the prepared statement with its metadata, the output row buffer and
 * any open cursor; Query, Param and Field are thin front ends over it. parseNamedParams rewrites
 * each :name into ? and records which name fills each slot, so one value can feed several slots.
 * On execute the statement is prepared again whenever the connection changed or reconnected, an
 * input message is built from the values' own types, and results land in one aligned row buffer
 * that fetch refills. Field readers decode that buffer by column type, scale and charset,
 * converting across types where a conversion is coded and throwing otherwise.
 */
#include "db/fb/Query.h"

#include "db/fb/Internal.h"
#include "db/fb/Transaction.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <variant>

using namespace Firebird;

namespace fb {

using detail::Status;

namespace {

// Character set ids written into input descriptors and compared against column charsets; OCTETS
// marks raw bytes, which textBytes never space-trims and toString decodes as Latin-1 instead of
// UTF-8.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// Upper bound for a text or byte parameter sent as VARYING; a longer value only goes through when
// the statement wants a blob, otherwise buildInput throws.
constexpr qsizetype kMaxVarchar = 32765;
// ISC_DATE counts days from 1858-11-17, whose Julian day is 2400001.
constexpr qint64 kIscDateEpoch = 2400001;

// Identifier rules for :name parameters: a name starts with a letter or underscore and may
// continue with letters, digits, underscores or dollar signs.
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Gives the character that ends a q'...' literal: a bracket-like opener closes with its partner,
// any other character closes with itself, so q'{x}' ends at "}'" and q'!x!' at "!'".
QChar closingQuoteOf(QChar open)
{
    switch (open.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
    }
}

// Null is an explicit NULL set by the caller, distinct from std::monostate, which means never set
// and makes execute throw. Bytes wraps raw data so it is told apart from text and goes out as
// OCTETS or a blob.
struct Null {};
struct Bytes {
    QByteArray data;
};
// monostate: not set.
using Value = std::variant<std::monostate, Null, qint32, qint64, QString, Money, QDate, QDateTime, bool, double, Bytes>;

// One output column as read from the output metadata at prepare time; offset and nullOffset locate
// its value and its null indicator inside the row buffer, and type has the nullable bit cleared.
struct Column {
    QString name;
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// load and store copy through memcpy, so values at any offset in a message buffer are read and
// written without depending on that offset's alignment.
template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(unsigned char* p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
}

// value × 10^scale as minimal decimal text.
QString scaledText(qint64 value, int scale)
{
    // The magnitude is taken as unsigned so the most negative qint64 has one too; the sign is put
    // back only for a nonzero magnitude, so zero never prints as "-0".
    const bool negative = value < 0;
    const quint64 mag = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(mag);
    // A positive scale appends that many zeros: 7 with scale 2 gives "700", while 0 stays "0".
    if (scale > 0) {
        if (mag != 0)
            digits += QString(scale, u'0');
    } else if (scale < 0) {
        const int decimals = -scale;
        // For a negative scale the digits are left-padded so at least one digit stays before the
        // point: 5 with scale -3 becomes "0005", then "0.005".
        if (digits.size() <= decimals)
            digits.prepend(QString(decimals - digits.size() + 1, u'0'));
        digits.insert(digits.size() - decimals, u'.');
        // Trailing zeros and then a bare point are dropped: 1200 with scale -2 gives "12.00", then
        // "12.", then "12"; -12345 with scale -2 gives "-123.45".
        while (digits.endsWith(u'0'))
            digits.chop(1);
        if (digits.endsWith(u'.'))
            digits.chop(1);
    }
    if (negative && mag != 0)
        digits.prepend(u'-');
    return digits;
}

// Adding the epoch's Julian day turns day counts into QDate, so 0 is 1858-11-17 and 1 is
// 1858-11-18. Times are divided by 10 to get milliseconds, so 36000000 decodes as 01:00:00;
// encodeTime multiplies back and keeps no finer precision.
QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kIscDateEpoch); }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }
ISC_DATE encodeDate(const QDate& d) { return ISC_DATE(d.toJulianDay() - kIscDateEpoch); }
ISC_TIME encodeTime(const QTime& t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Named parameters

ParsedSql parseNamedParams(const QString& sql)
{
    // Walks the text once, copying everything verbatim except :name and ? outside quotes and
    // comments; each of those becomes one ? slot. slotNames gets one entry per slot in order
    // (empty for a bare ?), names gets each distinct upper-cased name once, so "a = :x or b = :X"
    // yields slots [X, X] and names [X].
    ParsedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Appends the untouched text from i up to end and moves i there; every branch below either
    // uses it or advances i itself.
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'\'' || c == u'"') {
            // Literal or quoted identifier; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(j);
        } else if (c == u'-' && next == u'-') {
            // A line comment runs up to the newline, which the next pass copies as an ordinary
            // character; without a newline it takes the rest of the text.
            qsizetype j = sql.indexOf(u'\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && next == u'*') {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n && (i == 0 || !isIdentChar(sql[i - 1]))) {
            // q'<delim>...<closing>' literal
            const QChar close = closingQuoteOf(sql[i + 2]);
            // Searches for the closing delimiter followed by a quote; q only opens such a literal
            // when no identifier character precedes it, so a word ending in q is not mistaken for
            // one. With no closing pair the rest of the text is copied.
            qsizetype j = i + 3;
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == u'\''))
                ++j;
            copyUntil(j + 1 < n ? j + 2 : n);
        } else if (c == u':' && isIdentStart(next)) {
            // Only a colon followed by an identifier start opens a parameter; other colons, as in
            // "::" or ":1", fall through and are copied. Upper-casing makes :id and :ID the same
            // parameter.
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += u'?';
            out.slotNames.append(name);
            if (!out.names.contains(name))
                out.names.append(name);
            i = j;
        } else if (c == u'?') {
            // A bare ? becomes an unnamed slot; prepare later refuses any statement that has one.
            out.sql += u'?';
            out.slotNames.append(QString());
            ++i;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

struct Query::Impl {
    // Shared with the Transaction; its att member decides which connection the statement must be
    // prepared and run on.
    std::shared_ptr<detail::TransactionCore> tr;
    QString sql;
    // When false, setText keeps the text as written with no slots, so any ? or :name reaches the
    // engine unchanged.
    bool named = true;
    ParsedSql parsed;
    // Rebuilt by setText; -1 marks an unnamed ? slot.
    std::vector<int> slotValue;   // slot → index into values
    // Each entry starts unset (monostate) and is filled by the Param setters; several slots can
    // read the same entry.
    std::vector<Value> values;    // per distinct name

    // stmtAtt and stmtGeneration record the core and connection count the statement was prepared
    // under; preparedHere compares them with the transaction's current ones.
    std::shared_ptr<detail::AttachmentCore> stmtAtt;
    unsigned long long stmtGeneration = 0;
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    unsigned stmtType = 0;
    // Taken from FLAG_HAS_CURSOR at prepare; execute opens a cursor when set and runs the
    // statement directly otherwise.
    bool hasCursor = false;
    std::vector<Column> columns;
    // Sized in prepare to the output message length rounded up to whole 8-byte words; execute and
    // fetchNext write the current row into it and every Field reader decodes from it.
    std::vector<std::uint64_t> row;   // 8-byte aligned message buffer

    IResultSet* rs = nullptr;
    // hasRow means the row buffer holds a readable row. pendingRow means a non-cursor execute
    // already delivered its single row, which the next fetch hands out without calling the engine.
    bool hasRow = false;
    bool pendingRow = false;

    // The cursor is closed before the statement it came from is freed.
    ~Impl()
    {
        closeCursor();
        unprepare();
    }

    detail::AttachmentCore& att() const { return *tr->att; }

    // Prepared on the connection the transaction now uses.
    bool preparedHere() const
    {
        // All four must hold: a statement exists, it was prepared on this core, the core has not
        // reconnected since (same generation), and the core is attached now.
        return stmt && stmtAtt == tr->att && stmtGeneration == tr->att->generation && tr->att->att;
    }

    void setText(const QString& text)
    {
        // Changing the text drops the cursor and the prepared statement, re-parses and resets
        // every value to unset, so parameters must be set again after setSql.
        close();
        unprepare();
        sql = text;
        parsed = named ? parseNamedParams(text) : ParsedSql{text, {}, {}};
        slotValue.clear();
        for (const QString& s : parsed.slotNames)
            slotValue.push_back(s.isEmpty() ? -1 : int(parsed.names.indexOf(s)));
        values.assign(size_t(parsed.names.size()), Value{});
    }

    void closeCursor() noexcept
    {
        if (!rs)
            return;
        // rs is cleared first, so no path below leaves it pointing at a closed or released cursor.
        IResultSet* r = rs;
        rs = nullptr;
        // A cursor whose connection was detached under it crashes the client library when closed;
        // letting it go is all that is left to do.
        if (!preparedHere()) {
            r->release();
            return;
        }
        // In the Firebird interface a successful close also releases the object, so release is
        // called only when close failed.
        Status st;
        r->close(st.get());
        if (st.failed())
            r->release();
    }

    void close() noexcept
    {
        closeCursor();
        hasRow = false;
        pendingRow = false;
    }

    void unprepare() noexcept
    {
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        inMeta = outMeta = nullptr;
        if (stmt) {
            IStatement* s = stmt;
            stmt = nullptr;
            Status st;
            // As with cursors, a successful free releases the statement; release is called only on
            // failure.
            s->free(st.get());
            if (st.failed())
                s->release();
        }
        // Also clears columns and row, so fieldCount reports 0 until the next prepare.
        stmtAtt.reset();
        columns.clear();
        row.clear();
    }

    void prepare()
    {
        close();
        unprepare();
        detail::AttachmentCore& a = att();
        // Both requirements throw: an unattached core, or a transaction that is not active.
        a.requireConnected();
        ITransaction* t = tr->require();
        // Unnamed slots are refused before the engine sees the text, since no Param could ever
        // fill them.
        for (const QString& s : parsed.slotNames) {
            if (s.isEmpty())
                throw Error(QStringLiteral("unnamed parameter \"?\" in the statement; parameters need names"));
        }
        const QByteArray text = parsed.sql.toUtf8();
        Status st;
        IStatement* s = a.att->prepare(st.get(), t, unsigned(text.size()), text.constData(), 3,
                                       IStatement::PREPARE_PREFETCH_METADATA);
        a.check(st);
        // stmt and its origin are stored before the checks that follow, so a throw from any later
        // check leaves it for the next unprepare or the destructor to free.
        stmt = s;
        stmtAtt = tr->att;
        stmtGeneration = a.generation;
        stmtType = stmt->getType(st.get());
        a.check(st);
        hasCursor = (stmt->getFlags(st.get()) & IStatement::FLAG_HAS_CURSOR) != 0;
        a.check(st);
        inMeta = stmt->getInputMetadata(st.get());
        a.check(st);
        outMeta = stmt->getOutputMetadata(st.get());
        a.check(st);

        // Start, commit and rollback statements are refused, and the statement is unprepared
        // before throwing so nothing of it stays behind.
        if (stmtType == isc_info_sql_stmt_start_trans || stmtType == isc_info_sql_stmt_commit
            || stmtType == isc_info_sql_stmt_rollback) {
            unprepare();
            throw Error(QStringLiteral("transaction control statements are not run as queries"));
        }
        const unsigned inCount = inMeta->getCount(st.get());
        a.check(st);
        // The engine's placeholder count must equal the slots the parser found; with named
        // parameters off the text has no slots, so any ? in it fails here.
        if (qsizetype(inCount) != parsed.slotNames.size()) {
            unprepare();
            throw Error(QStringLiteral("the statement has %1 parameters but its text names %2")
                            .arg(inCount)
                            .arg(parsed.slotNames.size()));
        }

        const unsigned outCount = outMeta->getCount(st.get());
        a.check(st);
        std::vector<Column> cols(outCount);
        for (unsigned i = 0; i < outCount; ++i) {
            // The alias is preferred and the field name is used when the alias is empty.
            Column& c = cols[i];
            const char* alias = outMeta->getAlias(st.get(), i);
            a.check(st);
            const char* field = outMeta->getField(st.get(), i);
            a.check(st);
            c.name = QString::fromUtf8(alias && *alias ? alias : field);
            // Clearing the low bit removes the nullable flag (buildInput sets it with | 1u), so
            // the type compares directly with the SQL_ codes.
            c.type = outMeta->getType(st.get(), i) & ~1u;
            c.subType = outMeta->getSubType(st.get(), i);
            c.length = outMeta->getLength(st.get(), i);
            c.scale = outMeta->getScale(st.get(), i);
            c.charset = outMeta->getCharSet(st.get(), i);
            c.offset = outMeta->getOffset(st.get(), i);
            c.nullOffset = outMeta->getNullOffset(st.get(), i);
            a.check(st);
        }
        const unsigned len = outMeta->getMessageLength(st.get());
        a.check(st);
        columns = std::move(cols);
        // Rounds the message length up to whole words: a length of 13 bytes gives 2 words, 16
        // bytes.
        row.assign((len + 7) / 8, 0);
    }

    // Input message in the values' own types; the engine converts to the statement's.
    IMessageMetadata* buildInput(ITransaction* t, std::vector<std::uint64_t>& buffer)
    {
        detail::AttachmentCore& a = att();
        Status st;
        // No slots means no input message; execute then passes null for both metadata and buffer.
        const unsigned n = unsigned(slotValue.size());
        if (n == 0)
            return nullptr;

        struct Desc {
            unsigned type;
            int subType = 0;
            unsigned length;
            int scale = 0;
            unsigned charset = kCharsetNone;
            QByteArray bytes;   // text or blob contents
        };
        std::vector<Desc> descs(n);
        // First pass picks a wire type for each slot from its value; only booleans, strings and
        // bytes look at the type the statement wants.
        for (unsigned i = 0; i < n; ++i) {
            const Value& v = values[size_t(slotValue[i])];
            const unsigned want = inMeta->getType(st.get(), i) & ~1u;
            const int wantSub = inMeta->getSubType(st.get(), i);
            a.check(st);
            Desc& d = descs[i];
            // An unset parameter throws with its name; clearParams puts every parameter back into
            // this state.
            if (std::holds_alternative<std::monostate>(v))
                throw Error(QStringLiteral("parameter %1 has no value").arg(parsed.slotNames[i]));
            // An invalid QDate or QDateTime is sent as NULL just like Null; a NULL can use any
            // type, so a 4-byte long is declared.
            if (std::holds_alternative<Null>(v) || (std::holds_alternative<QDate>(v) && !std::get<QDate>(v).isValid())
                || (std::holds_alternative<QDateTime>(v) && !std::get<QDateTime>(v).isValid())) {
                // Any type carries a NULL; a long needs no length from the statement.
                d.type = SQL_LONG;
                d.length = 4;
            } else if (std::holds_alternative<qint32>(v)) {
                d.type = SQL_LONG;
                d.length = 4;
            } else if (std::holds_alternative<qint64>(v)) {
                d.type = SQL_INT64;
                d.length = 8;
            } else if (std::holds_alternative<Money>(v)) {
                d.type = SQL_INT64;
                d.length = 8;
                d.scale = -4;
            } else if (std::holds_alternative<double>(v)) {
                d.type = SQL_DOUBLE;
                d.length = 8;
            } else if (std::holds_alternative<bool>(v)) {
                // A bool goes as BOOLEAN when the statement wants one, otherwise as a SHORT 0 or 1
                // that the engine converts.
                d.type = want == SQL_BOOLEAN ? SQL_BOOLEAN : SQL_SHORT;
                d.length = want == SQL_BOOLEAN ? 1 : 2;
            } else if (std::holds_alternative<QDate>(v)) {
                d.type = SQL_TYPE_DATE;
                d.length = 4;
            } else if (std::holds_alternative<QDateTime>(v)) {
                d.type = SQL_TIMESTAMP;
                d.length = 8;
            } else {
                const bool isText = std::holds_alternative<QString>(v);
                d.bytes = isText ? std::get<QString>(v).toUtf8() : std::get<Bytes>(v).data;
                // For a blob target the data is written into a new blob when the buffer is filled,
                // and the slot carries only the 8-byte blob id with the statement's subtype.
                if (want == SQL_BLOB) {
                    d.type = SQL_BLOB;
                    d.subType = wantSub;
                    d.length = 8;
                } else {
                    if (d.bytes.size() > kMaxVarchar)
                        throw Error(QStringLiteral("parameter %1: value longer than %2 bytes")
                                        .arg(parsed.slotNames[i])
                                        .arg(kMaxVarchar));
                    d.type = SQL_VARYING;
                    // The declared length is at least 1 even for an empty value; the actual length
                    // travels in the 2-byte prefix written later.
                    d.length = unsigned(std::max<qsizetype>(d.bytes.size(), 1));
                    d.charset = isText ? kCharsetUtf8 : kCharsetOctets;
                }
            }
        }

        // Second stage builds the message metadata; every type is marked nullable so each slot
        // gets a null indicator.
        IMetadataBuilder* b = detail::master()->getMetadataBuilder(st.get(), n);
        a.check(st);
        for (unsigned i = 0; i < n; ++i) {
            const Desc& d = descs[i];
            b->setType(st.get(), i, d.type | 1u);   // nullable
            b->setSubType(st.get(), i, d.subType);
            b->setLength(st.get(), i, d.length);
            b->setScale(st.get(), i, d.scale);
            b->setCharSet(st.get(), i, d.charset);
            // The builder is released before raising so a failed descriptor does not leak it.
            if (st.failed()) {
                b->release();
                a.raise(st);
            }
        }
        // The builder is released straight after getMetadata whatever the result; the status is
        // checked afterwards.
        IMessageMetadata* meta = b->getMetadata(st.get());
        b->release();
        a.check(st);

        // Third stage fills the buffer at the offsets of the new metadata; on any throw meta is
        // released and the exception passed on, otherwise the caller owns meta.
        try {
            const unsigned len = meta->getMessageLength(st.get());
            a.check(st);
            buffer.assign((len + 7) / 8, 0);
            auto* base = reinterpret_cast<unsigned char*>(buffer.data());
            for (unsigned i = 0; i < n; ++i) {
                const Value& v = values[size_t(slotValue[i])];
                const Desc& d = descs[i];
                const unsigned off = meta->getOffset(st.get(), i);
                const unsigned nullOff = meta->getNullOffset(st.get(), i);
                a.check(st);
                unsigned char* p = base + off;
                const bool isNull = std::holds_alternative<Null>(v)
                    || (std::holds_alternative<QDate>(v) && !std::get<QDate>(v).isValid())
                    || (std::holds_alternative<QDateTime>(v) && !std::get<QDateTime>(v).isValid());
                // The indicator is -1 for NULL and 0 otherwise; a NULL slot leaves its data bytes
                // zero.
                store<ISC_SHORT>(base + nullOff, isNull ? ISC_SHORT(-1) : ISC_SHORT(0));
                if (isNull)
                    continue;
                if (auto* x = std::get_if<qint32>(&v)) {
                    store<ISC_LONG>(p, *x);
                } else if (auto* y = std::get_if<qint64>(&v)) {
                    store<ISC_INT64>(p, *y);
                } else if (auto* m = std::get_if<Money>(&v)) {
                    // Money goes as its raw scaled integer, matching the scale of -4 declared in
                    // the first pass.
                    store<ISC_INT64>(p, m->raw());
                } else if (auto* f = std::get_if<double>(&v)) {
                    store<double>(p, *f);
                } else if (auto* bo = std::get_if<bool>(&v)) {
                    if (d.type == SQL_BOOLEAN)
                        store<FB_BOOLEAN>(p, *bo ? FB_TRUE : FB_FALSE);
                    else
                        store<ISC_SHORT>(p, *bo ? 1 : 0);
                } else if (auto* dt = std::get_if<QDate>(&v)) {
                    store<ISC_DATE>(p, encodeDate(*dt));
                } else if (auto* ts = std::get_if<QDateTime>(&v)) {
                    ISC_TIMESTAMP stamp;
                    stamp.timestamp_date = encodeDate(ts->date());
                    stamp.timestamp_time = encodeTime(ts->time());
                    store<ISC_TIMESTAMP>(p, stamp);
                } else if (d.type == SQL_BLOB) {
                    // The blob is created now, in transaction t, before the statement itself runs.
                    store<ISC_QUAD>(p, detail::writeBlob(a, t, d.bytes));
                } else {
                    // VARYING layout: a 2-byte length, then the bytes starting at p + 2.
                    store<ISC_USHORT>(p, ISC_USHORT(d.bytes.size()));
                    if (!d.bytes.isEmpty())
                        std::memcpy(p + 2, d.bytes.constData(), size_t(d.bytes.size()));
                }
            }
        } catch (...) {
            meta->release();
            throw;
        }
        return meta;
    }

    void execute()
    {
        // Any previous cursor and row are dropped before a new run.
        close();
        ITransaction* t = tr->require();
        // The statement is prepared again when the transaction now uses another connection or a
        // reconnected one.
        if (!preparedHere())
            prepare();
        detail::AttachmentCore& a = att();
        std::vector<std::uint64_t> inBuffer;
        IMessageMetadata* meta = buildInput(t, inBuffer);
        Status st;
        if (hasCursor) {
            // meta is released right after the call and before the status check, so it is released
            // on success and on failure alike.
            IResultSet* r = stmt->openCursor(st.get(), t, meta, inBuffer.empty() ? nullptr : inBuffer.data(), outMeta, 0);
            if (meta)
                meta->release();
            a.check(st);
            rs = r;
        } else {
            // A non-cursor statement with output columns returns its one row straight into row;
            // setting both flags makes it readable now and lets the first fetch return true once.
            const bool withOutput = !columns.empty();
            stmt->execute(st.get(), t, meta, inBuffer.empty() ? nullptr : inBuffer.data(),
                          withOutput ? outMeta : nullptr, withOutput ? row.data() : nullptr);
            if (meta)
                meta->release();
            a.check(st);
            hasRow = pendingRow = withOutput;
        }
    }

    bool fetch()
    {
        // A row delivered by execute is handed out once; the following fetch goes on to the cursor
        // check and finds none.
        if (pendingRow) {
            pendingRow = false;
            return true;
        }
        hasRow = false;
        if (!rs)
            return false;
        // A cursor from before a reconnect is let go without calling the engine, and the caller is
        // told the connection is gone.
        if (!preparedHere()) {
            closeCursor();
            throw Error(QStringLiteral("not connected to a database"));
        }
        Status st;
        const int rc = rs->fetchNext(st.get(), row.data());
        if (rc == IStatus::RESULT_OK) {
            hasRow = true;
            return true;
        }
        // The cursor is closed at the end of data and on error alike, so isOpen is false
        // afterwards.
        closeCursor();
        if (rc == IStatus::RESULT_NO_DATA)
            return false;
        att().raise(st);
    }

    const Column& column(int index) const
    {
        // Out-of-range indexes, negative ones included, throw instead of reading past columns.
        if (index < 0 || size_t(index) >= columns.size())
            throw Error(QStringLiteral("no column %1").arg(index));
        return columns[size_t(index)];
    }

    const unsigned char* data(const Column& c) const
    {
        // Reading values needs a current row; after the end of data or before execute this throws.
        if (!hasRow)
            throw Error(QStringLiteral("no current row"));
        return reinterpret_cast<const unsigned char*>(row.data()) + c.offset;
    }

    bool isNull(const Column& c) const
    {
        if (!hasRow)
            throw Error(QStringLiteral("no current row"));
        // Any nonzero indicator counts as NULL.
        return load<ISC_SHORT>(reinterpret_cast<const unsigned char*>(row.data()) + c.nullOffset) != 0;
    }

    QByteArray blob(const Column& c) const
    {
        // A blob column holds only the blob id; the contents are read through the query's current
        // transaction.
        const ISC_QUAD id = load<ISC_QUAD>(data(c));
        return detail::readBlob(att(), tr->require(), id);
    }

    QByteArray textBytes(const Column& c) const
    {
        const unsigned char* p = data(c);
        // VARYING holds a 2-byte length then the bytes. CHAR is fixed width and padded with
        // spaces, which are trimmed unless the charset is OCTETS, so a CHAR(5) holding "ab" reads
        // as "ab".
        if (c.type == SQL_VARYING) {
            const ISC_USHORT len = load<ISC_USHORT>(p);
            return QByteArray(reinterpret_cast<const char*>(p + 2), len);
        }
        QByteArray b(reinterpret_cast<const char*>(p), c.length);
        if (c.charset != kCharsetOctets) {
            while (b.endsWith(' '))
                b.chop(1);
        }
        return b;
    }

    static bool isText(const Column& c) { return c.type == SQL_TEXT || c.type == SQL_VARYING; }
    static bool isInteger(const Column& c)
    {
        return c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64;
    }

    qint64 integer(const Column& c) const
    {
        const unsigned char* p = data(c);
        // The default reads INT64; callers only pass columns that isInteger accepts.
        switch (c.type) {
        case SQL_SHORT: return load<ISC_SHORT>(p);
        case SQL_LONG: return load<ISC_LONG>(p);
        default: return load<ISC_INT64>(p);
        }
    }

    double floating(const Column& c) const
    {
        const unsigned char* p = data(c);
        // FLOAT columns are widened to double; any other type is read as a double.
        return c.type == SQL_FLOAT ? double(load<float>(p)) : load<double>(p);
    }

    [[noreturn]] void conversionError(const Column& c, const char* to) const
    {
        // Every failed conversion in the Field readers ends here, naming the column and the target
        // type.
        throw Error(QStringLiteral("column %1: value cannot be read as %2").arg(c.name, QLatin1String(to)));
    }
};

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(Transaction& transaction, const QString& sql) : d(std::make_unique<Impl>())
{
    // Holding the transaction's core keeps its state alive as long as the Query, even if the
    // Transaction object goes first.
    d->tr = transaction.core();
    d->setText(sql);
}

Query::~Query() = default;

// See setText: the statement is dropped and every parameter becomes unset.
void Query::setSql(const QString& sql) { d->setText(sql); }

const QString& Query::sql() const { return d->sql; }

void Query::setNamedParams(bool on)
{
    // Re-parses the current text under the new mode, which also resets all values.
    d->named = on;
    d->setText(d->sql);
}

void Query::setTransaction(Transaction& transaction)
{
    // Only the cursor is closed; the statement stays, and preparedHere decides at the next execute
    // whether the new transaction's connection needs it prepared again.
    d->close();
    d->tr = transaction.core();
}

// Names are stored upper-cased, so lookups by name ignore case.
bool Query::hasParam(const QString& name) const { return d->parsed.names.contains(name.toUpper()); }

QStringList Query::paramNames() const { return d->parsed.names; }

Param Query::param(const QString& name)
{
    // The index returned is the position among distinct names, which is also the index into
    // values.
    const qsizetype i = d->parsed.names.indexOf(name.toUpper());
    if (i < 0)
        throw Error(QStringLiteral("the statement has no parameter %1").arg(name));
    return Param(this, int(i));
}

// Every value returns to unset, so execute throws until each parameter is set again.
void Query::clearParams() { d->values.assign(d->values.size(), Value{}); }

void Query::prepare() { d->prepare(); }

void Query::execute() { d->execute(); }

StatementKind Query::kind()
{
    // Prepares on demand, so asking for the kind before execute already talks to the engine.
    if (!d->preparedHere())
        d->prepare();
    switch (d->stmtType) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd: return StatementKind::Select;
    case isc_info_sql_stmt_insert: return StatementKind::Insert;
    case isc_info_sql_stmt_update: return StatementKind::Update;
    case isc_info_sql_stmt_delete: return StatementKind::Delete;
    case isc_info_sql_stmt_ddl: return StatementKind::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementKind::ExecProcedure;
    default: return StatementKind::Other;
    }
}

bool Query::fetch() { return d->fetch(); }

bool Query::fetchOne()
{
    // Executes, reads the first row and closes the cursor; hasRow is left as fetch set it, so that
    // row stays readable from the buffer, and pendingRow is cleared so a later fetch returns
    // false.
    d->execute();
    const bool found = d->fetch();
    d->closeCursor();
    d->pendingRow = false;
    return found;
}

void Query::close() { d->close(); }

// Only a cursor counts; a row returned by a non-cursor statement leaves this false.
bool Query::isOpen() const { return d->rs != nullptr; }

bool Query::hasRow() const { return d->hasRow; }

int Query::fieldCount() const { return int(d->columns.size()); }

QString Query::fieldName(int index) const { return d->column(index).name; }

int Query::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < d->columns.size(); ++i) {
        // Names match without regard to case, and the first of several equal names wins.
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

Field Query::field(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("no column %1 in the result").arg(name));
    return Field(this, i);
}

Field Query::field(int index) const
{
    // Called only for its throw on a bad index.
    d->column(index);
    return Field(this, index);
}

qint64 Query::rowsAffected() const
{
    // Without a prepared statement there is nothing to ask, so -1 is returned.
    if (!d->stmt)
        return -1;
    // Asks the statement for its record counts, which the engine returns as one cluster in the
    // buffer.
    const unsigned char items[] = {isc_info_sql_records, isc_info_end};
    unsigned char buffer[128] = {};
    Status st;
    d->stmt->getInfo(st.get(), sizeof items, items, sizeof buffer, buffer);
    d->att().check(st);
    if (buffer[0] != isc_info_sql_records)
        return -1;
    qint64 select = 0;
    qint64 changed = 0;
    // Starting at buffer + 3 skips the cluster's tag and its 2-byte length; each item inside is a
    // tag, a 2-byte length and that many bytes of value, and parsing stops at isc_info_end or
    // before anything that would run past the buffer.
    const unsigned char* p = buffer + 3;
    const unsigned char* end = buffer + sizeof buffer;
    while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (p + 2 > end)
            break;
        const int len = int(isc_portable_integer(p, 2));
        p += 2;
        if (p + len > end)
            break;
        const qint64 count = isc_portable_integer(p, short(len));
        p += len;
        if (item == isc_info_req_select_count)
            select = count;
        else if (item == isc_info_req_insert_count || item == isc_info_req_update_count
                 || item == isc_info_req_delete_count)
            changed += count;
    }
    // Cursor statements report rows selected, others the sum of inserted, updated and deleted
    // rows: 2 updates and 1 insert give 3.
    return d->hasCursor ? select : changed;
}

void executeImmediate(Transaction& transaction, const QString& sql)
{
    // Named parameters are off so the text goes to the engine unchanged; the statement is
    // prepared, run once and freed when q goes out of scope, and any output row is discarded.
    Query q(transaction);
    q.setNamedParams(false);
    q.setSql(sql);
    q.execute();
}

// ---------------------------------------------------------------------------------------------
// Param

Param& Param::setNull()
{
    // Each setter replaces the value at this parameter's index; the stored alternative decides the
    // wire type buildInput picks.
    query_->d->values[size_t(index_)] = Null{};
    return *this;
}

Param& Param::setInt(qint32 value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setInt64(qint64 value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setString(const QString& value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setMoney(Money value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setDate(const QDate& value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setDateTime(const QDateTime& value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setBool(bool value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setDouble(double value)
{
    query_->d->values[size_t(index_)] = value;
    return *this;
}

Param& Param::setBlob(const QByteArray& value)
{
    // Wrapping in Bytes sends the data as OCTETS or into a blob instead of as UTF-8 text.
    query_->d->values[size_t(index_)] = Bytes{value};
    return *this;
}

Param& Param::setValue(const QVariant& value)
{
    // An invalid or null variant becomes NULL whatever its type.
    if (!value.isValid() || value.isNull())
        return setNull();
    const int type = value.metaType().id();
    // Money is checked before the switch because its id comes from qMetaTypeId at run time, not
    // from a QMetaType constant.
    if (type == qMetaTypeId<Money>())
        return setMoney(value.value<Money>());
    switch (type) {
    case QMetaType::Bool: return setBool(value.toBool());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Int: return setInt(value.toInt());
    // UInt and Long go as 64-bit, so values above the qint32 range still fit.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return setInt64(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Unsigned values above the qint64 maximum, 2^63 and up, cannot be sent and throw.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            throw Error(QStringLiteral("integer parameter out of range"));
        return setInt64(qint64(u));
    }
    case QMetaType::Float:
    case QMetaType::Double: return setDouble(value.toDouble());
    case QMetaType::QString: return setString(value.toString());
    case QMetaType::QDate: return setDate(value.toDate());
    case QMetaType::QDateTime: return setDateTime(value.toDateTime());
    case QMetaType::QByteArray: return setBlob(value.toByteArray());
    default: break;
    }
    // Any other variant type throws with its type name.
    throw Error(QStringLiteral("parameter values of type %1 are not supported")
                    .arg(QLatin1String(value.metaType().name())));
}

// ---------------------------------------------------------------------------------------------
// Field

QString Field::name() const { return query_->d->column(index_).name; }

bool Field::isNull() const { return query_->d->isNull(query_->d->column(index_)); }

QString Field::toString() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    // A NULL column reads as a null QString; the same pattern gives 0, false or default values in
    // the readers below.
    if (q.isNull(c))
        return QString();
    const unsigned char* p = q.data(c);
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        const QByteArray b = q.textBytes(c);
        // OCTETS text decodes as Latin-1, one character per byte; every other charset decodes as
        // UTF-8.
        return c.charset == kCharsetOctets ? QString::fromLatin1(b) : QString::fromUtf8(b);
    }
    case SQL_SHORT:
    case SQL_LONG:
    // Scaled integers become minimal decimal text via scaledText, so 12345 with scale -2 reads
    // "123.45".
    case SQL_INT64: return scaledText(q.integer(c), c.scale);
    case SQL_FLOAT:
    // Up to 15 significant digits, in plain or exponent form as 'g' chooses.
    case SQL_DOUBLE: return QString::number(q.floating(c), 'g', 15);
    case SQL_TYPE_DATE: return decodeDate(load<ISC_DATE>(p)).toString(QStringLiteral("yyyy-MM-dd"));
    case SQL_TYPE_TIME: return decodeTime(load<ISC_TIME>(p)).toString(QStringLiteral("hh:mm:ss"));
    // Timestamps go through toDateTime, so the reading is the same as that reader's.
    case SQL_TIMESTAMP: return toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case SQL_BOOLEAN: return load<FB_BOOLEAN>(p) ? QStringLiteral("1") : QStringLiteral("0");
    case SQL_BLOB: {
        const QByteArray b = q.blob(c);
        // Text blobs decode as UTF-8, any other subtype as Latin-1 bytes.
        return c.subType == isc_blob_text ? QString::fromUtf8(b) : QString::fromLatin1(b);
    }
    default: q.conversionError(c, "text");
    }
}

qint64 Field::toInt64() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return 0;
    if (Query::Impl::isInteger(c)) {
        const qint64 v = q.integer(c);
        // A scale of 0 is a plain integer; otherwise the stored value is multiplied or divided by
        // the power of ten given by the scale.
        if (c.scale == 0)
            return v;
        // A positive scale multiplies, and scales above 18 or a product overflowing qint64 throw.
        if (c.scale > 0) {
            qint64 r = 0;
            if (c.scale > 18 || __builtin_mul_overflow(v, Money::pow10(c.scale), &r))
                q.conversionError(c, "a 64-bit integer");
            return r;
        }
        if (c.scale < -18)
            return 0;
        // Division truncates, then a remainder at least half of div moves the result one step away
        // from zero: with div 100, 150 gives 2, -150 gives -2 and -125 gives -1.
        const qint64 div = Money::pow10(-c.scale);
        const qint64 quot = v / div;
        const qint64 rem = v % div;
        const qint64 absRem = rem < 0 ? -rem : rem;
        if (absRem >= div - absRem)
            return v < 0 ? quot - 1 : quot + 1;
        return quot;
    }
    switch (c.type) {
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        const double f = q.floating(c);
        // Non-finite values and magnitudes from 9.2e18 up are refused before llround, which rounds
        // halves away from zero.
        if (!std::isfinite(f) || std::fabs(f) >= 9.2e18)
            q.conversionError(c, "a 64-bit integer");
        return std::llround(f);
    }
    case SQL_BOOLEAN: return load<FB_BOOLEAN>(q.data(c)) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        bool ok = false;
        // Text is trimmed and must parse whole as an integer, otherwise it throws.
        const qint64 v = QString::fromUtf8(q.textBytes(c)).trimmed().toLongLong(&ok);
        if (!ok)
            q.conversionError(c, "an integer");
        return v;
    }
    default: q.conversionError(c, "an integer");
    }
}

qint32 Field::toInt() const
{
    const qint64 v = toInt64();
    // The 64-bit reading must fit qint32; anything outside throws instead of truncating.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        query_->d->conversionError(query_->d->column(index_), "a 32-bit integer");
    return qint32(v);
}

Money Field::toMoney() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return Money();
    // Conversion exceptions of the two kinds caught below, and any type with no case, all become
    // the same money conversion error.
    try {
        if (Query::Impl::isInteger(c))
            return Money::fromScaled(q.integer(c), c.scale);
        switch (c.type) {
        case SQL_FLOAT:
        case SQL_DOUBLE: return Money::fromFloating(q.floating(c));
        case SQL_TEXT:
        case SQL_VARYING: return Money::parse(QString::fromUtf8(q.textBytes(c)).trimmed());
        default: break;
        }
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
    }
    q.conversionError(c, "money");
}

double Field::toDouble() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return 0;
    if (Query::Impl::isInteger(c)) {
        // Scaling is done in long double: 12345 with scale -2 gives 123.45.
        long double v = static_cast<long double>(q.integer(c));
        if (c.scale != 0)
            v *= std::pow(10.0L, c.scale);
        return double(v);
    }
    switch (c.type) {
    case SQL_FLOAT:
    case SQL_DOUBLE: return q.floating(c);
    case SQL_TEXT:
    case SQL_VARYING: {
        bool ok = false;
        const double v = QString::fromUtf8(q.textBytes(c)).trimmed().toDouble(&ok);
        if (!ok)
            q.conversionError(c, "a number");
        return v;
    }
    default: q.conversionError(c, "a number");
    }
}

QDate Field::toDate() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return QDate();
    switch (c.type) {
    case SQL_TYPE_DATE: return decodeDate(load<ISC_DATE>(q.data(c)));
    case SQL_TIMESTAMP: return decodeDate(load<ISC_TIMESTAMP>(q.data(c)).timestamp_date);
    case SQL_TEXT:
    case SQL_VARYING: {
        // Text must be a valid ISO 8601 date after trimming, otherwise it throws.
        const QDate d = QDate::fromString(QString::fromUtf8(q.textBytes(c)).trimmed(), Qt::ISODate);
        if (!d.isValid())
            q.conversionError(c, "a date");
        return d;
    }
    default: q.conversionError(c, "a date");
    }
}

QTime Field::toTime() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return QTime();
    switch (c.type) {
    case SQL_TYPE_TIME: return decodeTime(load<ISC_TIME>(q.data(c)));
    // From a timestamp only the time part is taken.
    case SQL_TIMESTAMP: return decodeTime(load<ISC_TIMESTAMP>(q.data(c)).timestamp_time);
    default: q.conversionError(c, "a time");
    }
}

QDateTime Field::toDateTime() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return QDateTime();
    switch (c.type) {
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(q.data(c));
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    // A date column reads as that date at midnight.
    case SQL_TYPE_DATE: return QDateTime(decodeDate(load<ISC_DATE>(q.data(c))), QTime(0, 0));
    case SQL_TEXT:
    case SQL_VARYING: {
        const QDateTime d = QDateTime::fromString(QString::fromUtf8(q.textBytes(c)).trimmed(), Qt::ISODate);
        if (!d.isValid())
            q.conversionError(c, "a date and time");
        return d;
    }
    default: q.conversionError(c, "a date and time");
    }
}

bool Field::toBool() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return false;
    // Other types go through toInt64, so any nonzero number or numeric text is true, and a scaled
    // value that rounds to 0 is false.
    if (c.type == SQL_BOOLEAN)
        return load<FB_BOOLEAN>(q.data(c)) != 0;
    return toInt64() != 0;
}

QByteArray Field::toBlob() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return QByteArray();
    if (c.type == SQL_BLOB)
        return q.blob(c);
    // Text columns give their raw bytes, with CHAR padding trimmed as in textBytes.
    if (Query::Impl::isText(c))
        return q.textBytes(c);
    q.conversionError(c, "bytes");
}

QVariant Field::toVariant() const
{
    const auto& q = *query_->d;
    const Column& c = q.column(index_);
    if (q.isNull(c))
        return QVariant();
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
        // Unscaled SHORT and LONG give int and unscaled INT64 gives qlonglong; scaled integers
        // become Money via toMoney.
        if (c.scale == 0)
            return QVariant(int(q.integer(c)));
        return QVariant::fromValue(toMoney());
    case SQL_INT64:
        if (c.scale == 0)
            return QVariant(qlonglong(q.integer(c)));
        return QVariant::fromValue(toMoney());
    case SQL_FLOAT:
    case SQL_DOUBLE: return QVariant(q.floating(c));
    case SQL_TYPE_DATE: return QVariant(toDate());
    case SQL_TYPE_TIME: return QVariant(toTime());
    case SQL_TIMESTAMP: return QVariant(toDateTime());
    case SQL_BOOLEAN: return QVariant(toBool());
    case SQL_BLOB:
        // Text blobs become a QString, other blobs their bytes.
        if (c.subType == isc_blob_text)
            return QVariant(toString());
        return QVariant(q.blob(c));
    // CHAR, VARCHAR and any remaining types go through toString, which throws for types it cannot
    // read.
    default: return QVariant(toString());
    }
}

} // namespace fb
