#include "customers/CustInfo.h"

#include "app/Dialogs.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

void TCustInfo::ResetTerms()
{
    DangaType = 1;
    CashRate = CreditcardRate = EtcRate = PrePaidRate = DcRate = 0;
}

bool LoadCustTerms(fb::Attachment& db, std::optional<qint32> groupId, TCustInfo& info, const QString& errorTitle)
{
    info.ResetTerms();
    if (!groupId)
        return true;
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    try {
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC, CUSTGROUPPREPAID, "
                                       "CUSTGROUPDANGA FROM TB_CUSTOMERGROUP WHERE  CUSTGROUPIDNO = :CUSTGROUPIDNO"));
        q.param(QStringLiteral("CUSTGROUPIDNO")).setInt(*groupId);
        q.execute();
        int rows = 0;
        double cash = 0, credit = 0, etc = 0, dc = 0, prepaid = 0;
        quint16 danga = 1;
        while (q.fetch()) {
            if (++rows > 1)
                break;
            cash = q.field(0).toDouble();
            credit = q.field(1).toDouble();
            etc = q.field(2).toDouble();
            dc = q.field(3).toDouble();
            prepaid = q.field(4).toDouble();
            // An empty tier reads as 0, which prices as tier 1.
            danga = quint16(q.field(5).toInt());
        }
        q.close();
        if (rows == 1) {
            info.CashRate = cash;
            info.CreditcardRate = credit;
            info.EtcRate = etc;
            info.DcRate = dc;
            info.PrePaidRate = prepaid;
            info.DangaType = danga;
        }
        tr.commit();
        return true;
    } catch (const std::exception& e) {
        try {
            if (tr.active())
                tr.rollback();
        } catch (const std::exception&) {
        }
        info.ResetTerms();
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        dialogs().error(errorTitle, fe ? fe->message() : QString::fromUtf8(e.what()));
        return false;
    }
}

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
