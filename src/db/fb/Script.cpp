/*
 * Splits a script into statements and runs them one by one on an attachment. skipNonCode and
 * codeStart find where comments, string literals and quoted identifiers end. splitScript uses them
 * to look for the current terminator only at code positions, and handles SET TERM as it goes.
 * runScript walks the statement list with a shared index, so each pass of inTransaction resumes
 * where the previous one stopped. A pass ends at COMMIT, after a DDL statement while AUTODDL is
 * on, at ROLLBACK, or on an error.
 */
#include "db/fb/Script.h"

#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QRegularExpression>

namespace fb {

namespace {

// End of the comment, literal or quoted identifier starting at i, or i when none starts there.
qsizetype skipNonCode(const QString& s, qsizetype i)
{
    // Precondition: i < n, since s[i] is read without a check.
    const qsizetype n = s.size();
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == u'-' && next == u'-') {
        const qsizetype j = s.indexOf(u'\n', i);
        // A "--" comment runs up to and including its newline; without one it takes the rest of
        // the text.
        return j < 0 ? n : j + 1;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            // A doubled quote is an escaped quote: in 'it''s' the scan steps over "''" and ends at
            // the final quote.
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unterminated literal or identifier swallows the rest of the text, so no terminator
        // after it is found.
        return n;
    }
    return i;
}

// Position of the first character that is neither blank nor comment.
qsizetype codeStart(const QString& s, qsizetype from, qsizetype to)
{
    qsizetype i = from;
    while (i < to) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        const QChar c = s[i];
        // The look-ahead is bounded by `to`, so a "/" at the last position is not read as a
        // comment opener.
        const QChar next = i + 1 < to ? s[i + 1] : QChar();
        if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
            i = skipNonCode(s, i);
            continue;
        }
        break;
    }
    // skipNonCode scans to the end of the whole string, so a comment can return a position past
    // `to`; the result is clamped.
    return std::min(i, to);
}

} // namespace

QVector<ScriptStatement> splitScript(const QString& script)
{
    // Matches a whole trimmed statement: "SET TERM ^" makes "^" the terminator from then on.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QVector<ScriptStatement> out;
    QString term = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0;
    int line = 1;            // line number at lineAt
    qsizetype lineAt = 0;

    // Counts newlines only forward from the last position asked. This is enough because statements
    // are finished in text order.
    auto lineOf = [&](qsizetype pos) {
        for (; lineAt < pos; ++lineAt) {
            if (script[lineAt] == u'\n')
                ++line;
        }
        return line;
    };
    auto finish = [&](qsizetype end) {
        // A piece holding only blanks and comments, such as the gap in ";;", gives no statement.
        const qsizetype from = codeStart(script, start, end);
        if (from >= end)
            return;
        const QString text = script.mid(from, end - from).trimmed();
        const auto m = setTerm.match(text);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        out.append(ScriptStatement{text, lineOf(from)});
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipNonCode(script, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        // Comments and literals are skipped before this test, so a ";" inside '...' never ends a
        // statement.
        if (QStringView(script).mid(i).startsWith(term)) {
            const qsizetype termLength = term.size();   // finish() may change the terminator
            finish(i);
            i += termLength;
            start = i;
            continue;
        }
        ++i;
    }
    // Text after the last terminator becomes a final statement, unless it is blank.
    finish(n);
    return out;
}

namespace {
// A ROLLBACK statement: ends the script's current transaction without it being an error.
struct ScriptRollback {};
}

void runScript(Attachment& attachment, const QString& script)
{
    const QVector<ScriptStatement> statements = splitScript(script);
    // The same Transaction object serves every unit of work in the script.
    Transaction tr(attachment, TransactionOptions::concurrency());
    bool autoDdl = true;
    qsizetype next = 0;
    // Each run of statements up to a COMMIT (or a DDL statement under AUTODDL) is one unit of work.
    while (next < statements.size()) {
        try {
            // `next` is captured by reference. Returning from the lambda ends this unit, and the
            // outer loop starts the next unit at the following statement.
            inTransaction(tr, [&](Transaction& t) {
                while (next < statements.size()) {
                    const ScriptStatement& s = statements[next++];
                    // Normalises the case and spacing of a statement, so "commit   work" compares
                    // as "COMMIT WORK".
                    const QString words = s.text.simplified().toUpper();
                    // The prefix must be the whole text or be followed by a space, so "COMMITTED"
                    // does not match "COMMIT".
                    auto is = [&words](const char* prefix) {
                        const QString p = QLatin1String(prefix);
                        return words == p || words.startsWith(p + u' ');
                    };
                    if (is("SET AUTODDL")) {
                        // Only a text ending in " OFF" turns it off; anything else turns it on.
                        autoDdl = !words.endsWith(QLatin1String(" OFF"));
                        continue;
                    }
                    if (is("SET SQL DIALECT") || is("SET NAMES") || is("SET ECHO") || is("SET BAIL") || is("SET LIST")
                        || is("SET STATS") || is("SET PLAN") || is("SET PLANONLY") || is("SET COUNT")
                        || is("SET HEADING") || is("SET WARNINGS") || is("SET WNG") || is("SET BLOB")
                        || is("SET BLOBDISPLAY") || is("SET TIME") || is("SET ROWCOUNT") || is("SET SQLDA_DISPLAY")
                        || is("SET EXPLAIN") || is("SET PER_TABLE_STATS") || is("SET MAXWIDTH"))
                        continue;
                    if (is("COMMIT") || is("COMMIT WORK"))
                        return;
                    // Thrown out of inTransaction to leave the unit, and caught below so the
                    // script continues.
                    if (is("ROLLBACK") || is("ROLLBACK WORK"))
                        throw ScriptRollback{};
                    try {
                        if (is("CREATE DATABASE") || is("CREATE SCHEMA") || is("CONNECT"))
                            throw Error(QStringLiteral("the script may not create or connect to a database"));
                        Query q(t);
                        // Named parameters are off because ":name" in PSQL bodies is a variable,
                        // not a parameter.
                        q.setNamedParams(false);
                        q.setSql(s.text);
                        // kind() prepares the statement, so it is classified before it runs.
                        const bool ddl = q.kind() == StatementKind::Ddl;
                        q.execute();
                        q.close();
                        if (ddl && autoDdl)
                            return;
                    } catch (const Error& e) {
                        // Adds the statement's line in front of the message and keeps the engine's
                        // codes, SQLCODE and SQLSTATE.
                        throw Error(QStringLiteral("line %1: %2").arg(s.line).arg(e.message()), e.codes(),
                                    e.sqlCode(), e.sqlState());
                    }
                }
            });
        } catch (const ScriptRollback&) {
            // Rolled back as the script asked; it goes on with the next statement.
        }
    }
}

} // namespace fb
