/*
 * Reads a customer group's price tier and rates into a TCustInfo. The defaults are always set
 * first, so every failure path leaves tier 1 with zero rates.
 */
#include "customers/CustInfo.h"

#include "app/Dialogs.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

void TCustInfo::ResetTerms()
{
    // Tier 1 selects GDOUTPAY1 in TierPriceColumn.
    DangaType = 1;
    CashRate = CreditcardRate = EtcRate = PrePaidRate = DcRate = 0;
}

void ReadCustTerms(fb::Attachment& db, std::optional<qint32> groupId, TCustInfo& info)
{
    // Resetting before the group test is what leaves a customer with no group, or with a vanished
    // or ambiguous group, on the defaults.
    info.ResetTerms();
    if (!groupId)
        return;
    // The row is read into a local copy and moved into `info` only after the transaction succeeds
    // with exactly one row, so a partial read never reaches the caller.
    TCustInfo terms;
    const int rows = fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC, CUSTGROUPPREPAID, "
                                       "CUSTGROUPDANGA FROM TB_CUSTOMERGROUP WHERE  CUSTGROUPIDNO = :CUSTGROUPIDNO"));
        q.param(QStringLiteral("CUSTGROUPIDNO")).setInt(*groupId);
        q.execute();
        int n = 0;
        while (q.fetch()) {
            // Stops at a second row. n becomes 2, rows != 1 below, and the first row's values in
            // `terms` are discarded.
            if (++n > 1)
                break;
            terms.CashRate = q.field(0).toDouble();
            terms.CreditcardRate = q.field(1).toDouble();
            terms.EtcRate = q.field(2).toDouble();
            terms.DcRate = q.field(3).toDouble();
            terms.PrePaidRate = q.field(4).toDouble();
            // An empty tier reads as 0, which prices as tier 1.
            terms.DangaType = quint16(q.field(5).toInt());
        }
        q.close();
        return n;
    });
    if (rows != 1)
        return;
    info.CashRate = terms.CashRate;
    info.CreditcardRate = terms.CreditcardRate;
    info.EtcRate = terms.EtcRate;
    info.DcRate = terms.DcRate;
    info.PrePaidRate = terms.PrePaidRate;
    info.DangaType = terms.DangaType;
}

bool LoadCustTerms(fb::Attachment& db, std::optional<qint32> groupId, TCustInfo& info, const QString& errorTitle)
{
    try {
        ReadCustTerms(db, groupId, info);
        return true;
    } catch (const std::exception& e) {
        // Resets again so the window sees the defaults whatever point the read reached before it
        // threw.
        info.ResetTerms();
        // An fb::Error shows its message(); any other exception falls back to what().
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        dialogs().error(errorTitle, fe ? fe->message() : QString::fromUtf8(e.what()));
        return false;
    }
}

// Maps the tier to its price column. For example, 0 or 7 give GDOUTPAY1.
QString TierPriceColumn(quint16 dangaType)
{
    switch (dangaType) {
    case 2:
        return QStringLiteral("GDOUTPAY2");
    case 3:
        return QStringLiteral("GDOUTPAY3");
    default:
        return QStringLiteral("GDOUTPAY1");
    }
}
