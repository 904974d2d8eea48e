/*
 * Builds and runs GEN_ID statements. A generator name goes into the SQL text only after it passes
 * the plain-identifier check, and the step travels as a bound parameter.
 */
#include "db/fb/Generator.h"

#include "db/fb/Error.h"
#include "db/fb/Query.h"

namespace fb {

bool isPlainIdentifier(QStringView name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    auto asciiLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    // The loop below also rechecks the first character; this test adds that it may not be a digit,
    // '_' or '$'. For example, "GEN_1" passes, while "1GEN" and "GEN-X" fail.
    if (!asciiLetter(name[0]))
        return false;
    for (const QChar c : name) {
        if (!asciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'$')
            return false;
    }
    return true;
}

qint64 genId(Transaction& transaction, const QString& generator, qint64 step)
{
    if (!isPlainIdentifier(generator))
        throw Error(QStringLiteral("not a generator name: %1").arg(generator));
    // The name is checked above; the step goes as a parameter.
    Query q(transaction, QStringLiteral("SELECT GEN_ID(%1, CAST(:STEP AS BIGINT)) AS ID FROM RDB$DATABASE").arg(generator));
    q.param(QStringLiteral("STEP")).setInt64(step);
    if (!q.fetchOne())
        throw Error(QStringLiteral("RDB$DATABASE has no row"));
    return q.field(0).toInt64();
}

} // namespace fb
