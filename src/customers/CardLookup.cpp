/*
 * Looks up a card's owner for the callers, turning a database error into an error box and a
 * dormant holder into a warning.
 */
#include "customers/CardLookup.h"

#include "app/Dialogs.h"
#include "customers/CustomerStore.h"

#include <exception>

namespace CardLookupTexts {
QString NoticeTitle() { return QStringLiteral("카드번호 고객 찾기 알림"); }
QString Dormant() { return QStringLiteral("휴면 고객 카드번호입니다. "); }
QString ErrorTitle() { return QStringLiteral("카드번호 고객 찾기 에러"); }
} // namespace CardLookupTexts

qint32 FindCustomerbyCard(fb::Attachment& db, const QString& cardNo)
{
    std::optional<TCardHolder> holder;
    try {
        // Only the lookup is inside the try block, so an exception thrown by a dialog is not shown
        // as a lookup error.
        holder = TCustomerStore(db).FindCustomerbyCard(cardNo);
    } catch (const std::exception& e) {
        // The engine's message: fb::Error carries it as its what().
        dialogs().error(CardLookupTexts::ErrorTitle(), QString::fromUtf8(e.what()));
        return 0;
    }
    if (!holder)
        return 0;
    // A dormant holder still has their number returned after the warning.
    if (holder->Dormant)
        dialogs().warning(CardLookupTexts::NoticeTitle(), CardLookupTexts::Dormant());
    return holder->CustomerIdNo;
}
