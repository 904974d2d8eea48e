/*
 * Reports card numbers that several customers share, and creates the unique computed index on
 * non-empty card numbers only when none are shared.
 */
#include "customers/CardNoUniqueness.h"

#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

QString CardNoIndexName() { return QStringLiteral("UX_TB_CUSTOMER_CARDNO"); }

QStringList DuplicateCardNumbers(fb::Transaction& tr)
{
    // The `<> ''` test uses the same comparison as the index's NULLIF, so only numbers the index
    // would reject are listed, for example "1234 (2)".
    fb::Query q(tr, QStringLiteral("SELECT CARDNO, COUNT(*) AS CNT FROM TB_CUSTOMER WHERE CARDNO <> '' "
                                   "GROUP BY CARDNO HAVING COUNT(*) > 1 ORDER BY CARDNO"));
    q.execute();
    QStringList out;
    while (q.fetch())
        out << QStringLiteral("%1 (%2)").arg(q.field(QStringLiteral("CARDNO")).toString(),
                                             QString::number(q.field(QStringLiteral("CNT")).toInt64()));
    return out;
}

void AddCardNoUniqueness(fb::Transaction& tr)
{
    fb::Query has(tr, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"));
    has.param(QStringLiteral("NAME")).setString(CardNoIndexName());
    // Checking the system table first makes a repeated run do nothing instead of failing on an
    // existing index.
    if (has.fetchOne())
        return;
    const QStringList duplicates = DuplicateCardNumbers(tr);
    // The shared numbers are collected before the index is created, so the failure names them
    // rather than surfacing as a bare engine error.
    if (!duplicates.isEmpty())
        throw fb::Error(QStringLiteral("여러 고객이 같은 카드번호를 쓰고 있습니다. 고객정보에서 카드번호를 고친 뒤 "
                                       "다시 실행하세요.\r\n%1")
                            .arg(duplicates.join(QStringLiteral(", "))));
    // An empty card number is no card: NULLIF keeps those out of the uniqueness (NULLs never clash).
    fb::executeImmediate(tr, QStringLiteral("CREATE UNIQUE INDEX %1 ON TB_CUSTOMER COMPUTED BY (NULLIF(CARDNO, ''))")
                                 .arg(CardNoIndexName()));
}
