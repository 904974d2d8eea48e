#pragma once
#include <QString>
#include <QtGlobal>

namespace fb {
class Attachment;
}

// Texts of the card lookup's boxes.
namespace CardLookupTexts {
QString NoticeTitle();   // "카드번호 고객 찾기 알림"
QString Dormant();       // "휴면 고객 카드번호입니다. "
QString ErrorTitle();    // "카드번호 고객 찾기 에러"
} // namespace CardLookupTexts

// The owner of a card that a reader typed or sent: the customer number, 0 when nobody holds the card.
// A dormant holder is announced with a warning and returned all the same; a database error is shown
// and counts as nobody. For the quick search box and the swipe readers, which then offer to register
// the card.
qint32 FindCustomerbyCard(fb::Attachment& db, const QString& cardNo);
