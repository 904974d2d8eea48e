/*
 * Reads one history row by its sales code, the customer's current figures and, for a sale with
 * goods, its detail lines, into a TStoredReceipt ready for ReceiptLayout. All database reads
 * happen in one read-only transaction. The shop record is refreshed and copied only when a row was
 * found, after that transaction ends.
 */
#include "sales/ReceiptStore.h"

#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "sales/SalesPosting.h"
#include "shell/UserInfoStore.h"

std::optional<TStoredReceipt> ReadStoredReceipt(fb::Attachment& db, const QString& code)
{
    std::optional<TStoredReceipt> found =
        fb::inTransaction(db, fb::WorkOptions::readOnly(), [&code](fb::Transaction& tr) -> std::optional<TStoredReceipt> {
            // The join requires SCUSTIDNO > 0, so a walk-in row never picks up a customer, and its
            // customer columns come back NULL.
            fb::Query q(tr, QStringLiteral(
                                "SELECT S.SGJONG, S.SDATETIME, S.SSALEPAY, S.SCASHPAY, S.SCARDPAY, S.SETCPAY, S.SUSEPOINT, "
                                "S.SDAMDANG, S.SITEMS, C.CARDNO, C.CUSTNAME, C.MISUPAY, C.BONUSPOINT "
                                "FROM TB_SALES S LEFT JOIN TB_CUSTOMER C ON C.CUSTOMERIDNO = S.SCUSTIDNO AND S.SCUSTIDNO > 0 "
                                "WHERE S.SALECODE = :CODE"));
            q.param(QStringLiteral("CODE")).setString(code);
            if (!q.fetchOne())
                return std::nullopt;
            TStoredReceipt r;
            TPrnInfo& p = r.info;
            // The customer block is always printed for a reprint, with an empty name for a walk-in
            // buyer.
            p.FCust = true;
            p.FSCODE = code;
            p.FDateTime = q.field(QStringLiteral("SDATETIME")).toDateTime();
            p.FSaleSumPay = q.field(QStringLiteral("SSALEPAY")).toMoney();
            p.FCashPay = q.field(QStringLiteral("SCASHPAY")).toMoney();
            p.FCardPay = q.field(QStringLiteral("SCARDPAY")).toMoney();
            p.FEtcPay = q.field(QStringLiteral("SETCPAY")).toMoney();
            p.FUsePoint = q.field(QStringLiteral("SUSEPOINT")).toMoney();
            p.FDamdang = q.field(QStringLiteral("SDAMDANG")).toString();
            // No customer row (walk-in buyer, removed customer): NULLs, read as empty.
            p.FCustCardNo = q.field(QStringLiteral("CARDNO")).toString();
            p.FCustName = q.field(QStringLiteral("CUSTNAME")).toString();
            // Without a customer row the balance and points keep their default values instead of
            // reading NULLs.
            if (!q.field(QStringLiteral("MISUPAY")).isNull()) {
                p.FMisu = q.field(QStringLiteral("MISUPAY")).toMoney();
                p.FBonusPoint = q.field(QStringLiteral("BONUSPOINT")).toMoney();
            }
            // EntryKindText gives the same text for a sale and a quick sale, so only SITEMS > 0
            // separates them: a quick sale returns without lines.
            const bool withLines = q.field(QStringLiteral("SGJONG")).toString() == EntryKindText(EntryKind::Sale) &&
                                   q.field(QStringLiteral("SITEMS")).toInt() > 0;
            if (!withLines)
                return r;
            // The goods join is a LEFT JOIN, so a line whose goods are gone still prints, with an
            // empty name; ORDER BY keeps the stored positions.
            fb::Query d(tr, QStringLiteral("SELECT G.GOODSNAME, D.SDANGA, D.SDQTY, D.SDSALEPAY FROM TB_SALES_DETAIL D "
                                           "LEFT JOIN TB_GOODSCODE G ON G.GDIDNO = D.SDGDCODE "
                                           "WHERE D.SDCODE = :CODE ORDER BY D.SDINDX"));
            d.param(QStringLiteral("CODE")).setString(code);
            d.execute();
            QVector<TReceiptLine> lines;
            while (d.fetch()) {
                // Fields are read by position and must follow the SELECT list order.
                lines.append({d.field(0).toString(), d.field(1).toMoney(),
                              d.field(2).toInt(), d.field(3).toMoney()});
            }
            // Lines are set even when no detail row matched, so such a sale prints the goods block
            // with no lines.
            r.lines = lines;
            return r;
        });
    if (found) {
        // GetUserInfo refreshes the shared record before it is copied, so the shop is as stored
        // now.
        GetUserInfo(db);
        found->shop = UserInfo();
    }
    return found;
}
