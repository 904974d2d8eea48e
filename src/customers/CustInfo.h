#pragma once
#include "app/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace fb {
class Attachment;
}

// The customer as the entry windows of sales, payments and prepaid deposits see it: who, the group's
// terms, and the card state. Filled by the customer window before an entry window opens.
struct TCustInfo {
    qint32 CustNo = 0;   // CUSTOMERIDNO; 0 for a walk-in buyer
    QString CardNo;
    QString CustName;
    quint16 DangaType = 1;   // price tier 1, 2 or 3
    double CashRate = 0;     // point rates in percent
    double CreditcardRate = 0;
    double EtcRate = 0;
    double PrePaidRate = 0;
    double DcRate = 0;   // discount in percent on unit prices
    bool isPetCardIN = false;
    QDate LastOrdDate;
    Money orgBonusPoint;
    qint16 PetIssueCnt = 0;

    // Tier 1, no discount, no points: the terms of a customer without a (surviving) group.
    void ResetTerms();
};

// The group's terms into `info`: first the defaults, then the group row when exactly one matches
// (a retired group still counts). No group (NULL) keeps the defaults. One read-only unit of work;
// a database error is thrown (fb::Error) with the defaults in `info`.
void ReadCustTerms(fb::Attachment& db, std::optional<qint32> groupId, TCustInfo& info);

// The same for the windows: a database error is shown in an error box titled `errorTitle`, the
// defaults stay and false is returned.
bool LoadCustTerms(fb::Attachment& db, std::optional<qint32> groupId, TCustInfo& info,
                   const QString& errorTitle = QStringLiteral("오류 메세지"));

// The goods column holding the selling price of a tier; any value but 2 and 3 is tier 1.
QString TierPriceColumn(quint16 dangaType);
