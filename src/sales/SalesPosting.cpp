/*
 * Stores, changes and deletes history rows of sales, quick sales, payments and deposits, keeping
 * the detail lines and the registered customer's running totals in step in the same transaction.
 * Each public method builds a body and hands it to run, which executes it through
 * fb::inTransaction, possibly more than once, and turns the outcome or an exception into a
 * TPostingResult. Amounts are rounded to whole won in rowValues and for each line, and the
 * customer is changed by relative amounts, so entries written from several places for one customer
 * add up. After a successful change, announceSaved reports it through TChanges.
 */
#include "sales/SalesPosting.h"

#include "app/Changes.h"
#include "app/Helpers.h"
#include "db/Dm.h"
#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

namespace {

const QString kNoCodeTitle = QStringLiteral("오류 메세지");
const QString kNoCodeText = QStringLiteral("판매코드 생성 오류");
const QString kGoneText = QStringLiteral("수정할 내역이 없습니다. 다른 곳에서 삭제되었습니다.");

bool isSale(EntryKind k) { return k == EntryKind::Sale || k == EntryKind::QuickSale; }

// Payments and deposits get their own titles; both sale kinds share one.
QString insertErrorTitle(EntryKind k) { return isSale(k) ? QStringLiteral("오류 메세지") : QStringLiteral("입금 처리 오류"); }
QString updateErrorTitle(EntryKind k) { return isSale(k) ? QStringLiteral("오류 메세지") : QStringLiteral("입금 수정 오류"); }

// The whole-won values that go into the history row; the customer's changes are made of these.
struct RowValues {
    Money sale, cash, card, etc, usePoint, miPay, bonus;
    qint32 items = 0;
    // The net change of the point balance: e.g. 500 earned and 2000 spent gives -1500.
    Money points() const { return bonus - usePoint; }
};

RowValues rowValues(const TPostingEntry& e)
{
    const TPayInfo& p = e.Pay;
    RowValues v;
    v.cash = p.CashPay.roundToWon();
    v.card = p.CardPay.roundToWon();
    v.etc = p.EtcPay.roundToWon();
    v.bonus = p.BonusPoint.roundToWon();
    // A sale counts its lines and then shares the quick sale's fields; a quick sale keeps items at
    // 0; a payment has no sale total; a deposit keeps only cash, card, other and points earned.
    switch (e.Kind) {
    case EntryKind::Sale:
        v.items = qint32(e.Lines.size());
        [[fallthrough]];
    case EntryKind::QuickSale:
        v.sale = p.Salepay.roundToWon();
        v.usePoint = p.UsePoint.roundToWon();
        v.miPay = p.MiPay.roundToWon();
        break;
    case EntryKind::Payment:
        v.usePoint = p.UsePoint.roundToWon();
        v.miPay = p.MiPay.roundToWon();
        break;
    case EntryKind::Prepaid:
        break;   // a deposit neither spends points nor touches the balance
    }
    return v;
}

// Relative change of the customer's figures. LASTORDER only moves forward, compared with the value
// the database holds now.
void updateCustomer(fb::Transaction& tr, qint32 custNo, Money total, Money misu, Money points, int orders,
                    bool issueCard, const QDate& date)
{
    // All figures move by the given amounts, so a repeated or concurrent entry adds to what is
    // stored instead of overwriting it; LASTORDER is replaced only by a later date, so an entry
    // dated in the past keeps the newer one.
    fb::Query q(tr, QStringLiteral(
                        "UPDATE TB_CUSTOMER SET TOTAMOUNT = TOTAMOUNT + :S, MISUPAY = MISUPAY + :M, "
                        "BONUSPOINT = BONUSPOINT + :P, ORDCNT = ORDCNT + :O, ISSUEDCNT = ISSUEDCNT + :I, "
                        "LASTORDER = CASE WHEN LASTORDER IS NULL OR LASTORDER < CAST(:D AS TIMESTAMP) "
                        "THEN CAST(:D AS TIMESTAMP) ELSE LASTORDER END "
                        "WHERE CUSTOMERIDNO = :C"));
    q.param(QStringLiteral("S")).setMoney(total);
    q.param(QStringLiteral("M")).setMoney(misu);
    q.param(QStringLiteral("P")).setMoney(points);
    q.param(QStringLiteral("O")).setInt(orders);
    // The card counter goes up by one only for an entry that hands over a new card.
    q.param(QStringLiteral("I")).setInt(issueCard ? 1 : 0);
    q.param(QStringLiteral("D")).setDate(date);
    q.param(QStringLiteral("C")).setInt(custNo);
    q.execute();
}

// Takes amounts back on deletion; dates and the card counter stay.
void revertCustomer(fb::Transaction& tr, qint32 custNo, Money total, Money misu, Money points, int orders)
{
    // Subtracts what updateCustomer added for one row; ISSUEDCNT and LASTORDER keep their values.
    fb::Query q(tr, QStringLiteral("UPDATE TB_CUSTOMER SET TOTAMOUNT = TOTAMOUNT - :S, MISUPAY = MISUPAY - :M, "
                                   "BONUSPOINT = BONUSPOINT - :P, ORDCNT = ORDCNT - :O WHERE CUSTOMERIDNO = :C"));
    q.param(QStringLiteral("S")).setMoney(total);
    q.param(QStringLiteral("M")).setMoney(misu);
    q.param(QStringLiteral("P")).setMoney(points);
    q.param(QStringLiteral("O")).setInt(orders);
    q.param(QStringLiteral("C")).setInt(custNo);
    q.execute();
}

// The query is prepared once by the caller and reused for each line; only the parameters change
// between executes.
void insertLine(fb::Query& q, const QString& code, const TSaleLine& line, qint32 custNo, int index)
{
    q.param(QStringLiteral("CODE")).setString(code);
    q.param(QStringLiteral("GD")).setInt(line.gCode);
    q.param(QStringLiteral("DANGA")).setMoney(line.Danga.roundToWon());
    q.param(QStringLiteral("QTY")).setInt(line.Qty);
    q.param(QStringLiteral("SUM")).setMoney(line.SUMPAY().roundToWon());
    q.param(QStringLiteral("CUST")).setInt(custNo);
    q.param(QStringLiteral("IDX")).setInt(index);
    q.execute();
}

// The remark column is always stored empty, and each detail row keeps the customer number of the
// entry.
const QString kInsertLineSql = QStringLiteral(
    "INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDANGA, SDQTY, SDSALEPAY, SDBIGO, SDCUSTIDNO, SDINDX) "
    "VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), :CODE, :GD, :DANGA, :QTY, :SUM, '', :CUST, :IDX)");

} // namespace

QString EntryKindText(EntryKind kind)
{
    // Any kind other than Payment and Prepaid, that is Sale and QuickSale, stores the same text.
    switch (kind) {
    case EntryKind::Payment:
        return QStringLiteral("입금");
    case EntryKind::Prepaid:
        return QStringLiteral("선불");
    default:
        return QStringLiteral("판매");
    }
}

TSalesPosting::TSalesPosting(fb::Attachment& db, CodeSource codes)
    : db_(db), codes_(std::move(codes)), options_(CustomerSaveOptions())
{
}

// The sales code source is the data module's own generator, called with the entry's day.
TSalesPosting::TSalesPosting(TDm& dm)
    : db_(dm.Database), codes_([&dm](const QDate& day) { return dm.CreateSalesCode(day); }),
      options_(CustomerSaveOptions())
{
}

TSalesPosting::~TSalesPosting() = default;

// body returns false when its row is missing; that becomes Gone, true becomes Saved, and any
// exception becomes Failed with a title, text and icon for a message box.
TPostingResult TSalesPosting::run(const QString& errorTitle, MsgIcon icon, const std::function<bool(fb::Transaction&)>& body)
{
    TPostingResult r;
    try {
        // Another PC wrote the same customer or row first: the whole transaction again, on fresh data.
        const bool found = fb::inTransaction(db_, options_, [&](fb::Transaction& tr) {
            // attempts counts every run of the body, so a value above 1 shows the transaction was
            // repeated.
            ++r.attempts;
            return body(tr);
        });
        r.status = found ? TPostingResult::Status::Saved : TPostingResult::Status::Gone;
    } catch (const std::exception& e) {
        r.status = TPostingResult::Status::Failed;
        // A lock conflict on the customer gets the prepared refusal text and icon instead of the
        // engine's message and the caller's icon.
        if (IsCustomerBusy(e)) {
            // The engine's own text ("lock time-out on wait transaction") tells the operator nothing.
            const TRefusal busy = CustomerBusyRefusal(errorTitle);
            r.title = busy.title();
            r.message = busy.text();
            r.icon = busy.icon();
            return r;
        }
        // Database errors give their own message; other exceptions give what() read as UTF-8.
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        r.title = errorTitle;
        r.message = fe ? fe->message() : QString::fromUtf8(e.what());
        r.icon = icon;
    }
    return r;
}

namespace {
void announceSaved(const TPostingResult& r, qint32 custNo)
{
    if (!r.ok())
        return;
    // The customer announcement goes only to registered customers; the sales announcement always
    // goes, with 0 for a walk-in buyer.
    if (custNo >= 1)
        TChanges::Announce(TChanges::Kind::Customer, custNo);
    TChanges::Announce(TChanges::Kind::CustomerSales, custNo >= 1 ? custNo : 0);
}
}

TPostingResult TSalesPosting::InsertEntry(TCustInfo& cust, TPostingEntry& entry)
{
    // The code is taken once, before the transaction, so a repeated body stores the same code;
    // without a source the code is empty.
    const QString code = codes_ ? codes_(entry.Date) : QString();
    // No code means nothing is written and no announcement is made.
    if (code.isEmpty()) {
        TPostingResult r;
        r.status = TPostingResult::Status::NoCode;
        r.title = kNoCodeTitle;
        r.message = kNoCodeText;
        return r;
    }
    // The code is written into the caller's entry before the save, and stays there even when the
    // save fails.
    entry.Pay.SALESCODE = code;
    const RowValues v = rowValues(entry);
    const qint32 custNo = cust.CustNo;
    const bool registered = custNo >= 1;
    const QDateTime when = EntryDateTime(entry.Date);

    TPostingResult r = run(insertErrorTitle(entry.Kind), MsgIcon::Error, [&](fb::Transaction& tr) {
        fb::Query ins(tr, QStringLiteral(
                              "INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO, SGJONG, SDATETIME, SYOIL, SSALEPAY, "
                              "SCASHPAY, SCARDPAY, SETCPAY, SUSEPOINT, SMIPAY, SBONUSPOINT, SBIGO, SDAMDANG, SITEMS) "
                              "VALUES (GEN_ID(GEN_TB_SALES_IDNO, 1), :CODE, :CUST, :GJONG, :DT, :YOIL, :S, :CASH, :CARD, "
                              ":ETC, :USE, :MI, :BONUS, :BIGO, :DAMDANG, :ITEMS)"));
        ins.param(QStringLiteral("CODE")).setString(code);
        ins.param(QStringLiteral("CUST")).setInt(custNo);
        ins.param(QStringLiteral("GJONG")).setString(EntryKindText(entry.Kind));
        ins.param(QStringLiteral("DT")).setDateTime(when);
        ins.param(QStringLiteral("YOIL")).setString(WeekdayName(entry.Date));
        ins.param(QStringLiteral("S")).setMoney(v.sale);
        ins.param(QStringLiteral("CASH")).setMoney(v.cash);
        ins.param(QStringLiteral("CARD")).setMoney(v.card);
        ins.param(QStringLiteral("ETC")).setMoney(v.etc);
        ins.param(QStringLiteral("USE")).setMoney(v.usePoint);
        ins.param(QStringLiteral("MI")).setMoney(v.miPay);
        ins.param(QStringLiteral("BONUS")).setMoney(v.bonus);
        ins.param(QStringLiteral("BIGO")).setString(entry.Memo);
        ins.param(QStringLiteral("DAMDANG")).setString(entry.Damdang);
        ins.param(QStringLiteral("ITEMS")).setInt(v.items);
        // The history row goes in first; the customer and the lines follow in the same
        // transaction.
        ins.execute();

        // Every sale counts as an order, a quick sale too; payments and deposits do not.
        if (registered)
            updateCustomer(tr, custNo, v.sale, v.miPay, v.points(), isSale(entry.Kind) ? 1 : 0, entry.NewCardIn,
                           entry.Date);

        // Only a sale with goods has detail rows, at positions 1 to n in entry order.
        if (entry.Kind == EntryKind::Sale) {
            fb::Query line(tr, kInsertLineSql);
            for (int i = 0; i < entry.Lines.size(); ++i)
                insertLine(line, code, entry.Lines[i], custNo, i + 1);
        }
        return true;
    });
    r.salesCode = code;
    // The caller's card count follows the database only after a successful save that issued a card
    // to a registered customer.
    if (r.ok() && registered && entry.NewCardIn)
        ++cust.PetIssueCnt;
    announceSaved(r, custNo);
    return r;
}

TPostingResult TSalesPosting::UpdateEntry(TCustInfo& cust, const QString& code, const TPostingEntry& entry)
{
    const RowValues v = rowValues(entry);
    const QDateTime when = EntryDateTime(entry.Date);
    // The customer comes from the stored row, not from `cust`, so an update can never move an
    // entry to another customer.
    qint32 custNo = 0;

    TPostingResult r = run(updateErrorTitle(entry.Kind), MsgIcon::Error, [&](fb::Transaction& tr) {
        // The stored row, locked: the differences are taken against what is stored now.
        fb::Query old(tr, QStringLiteral("SELECT SCUSTIDNO, SSALEPAY, SMIPAY, SBONUSPOINT, SUSEPOINT, SITEMS "
                                         "FROM TB_SALES WHERE SALECODE = :CODE WITH LOCK"));
        old.param(QStringLiteral("CODE")).setString(code);
        // A row deleted elsewhere makes the body return false, which run reports as Gone.
        if (!old.fetchOne())
            return false;
        custNo = old.field(0).toInt();
        const Money oldSale = old.field(1).toMoney();
        const Money oldMisu = old.field(2).toMoney();
        // Stored net points, earned minus spent, to compare with the new v.points().
        const Money oldPoints = old.field(3).toMoney() - old.field(4).toMoney();

        const bool sale = isSale(entry.Kind);
        // A payment or deposit update leaves SSALEPAY and SITEMS as stored.
        fb::Query upd(tr, sale ? QStringLiteral("UPDATE TB_SALES SET SDATETIME = :DT, SYOIL = :YOIL, SSALEPAY = :S, "
                                                "SCASHPAY = :CASH, SCARDPAY = :CARD, SETCPAY = :ETC, SUSEPOINT = :USE, "
                                                "SMIPAY = :MI, SBONUSPOINT = :BONUS, SBIGO = :BIGO, SDAMDANG = :DAMDANG, "
                                                "SITEMS = :ITEMS WHERE SALECODE = :CODE")
                                 : QStringLiteral("UPDATE TB_SALES SET SDATETIME = :DT, SYOIL = :YOIL, "
                                                  "SCASHPAY = :CASH, SCARDPAY = :CARD, SETCPAY = :ETC, SUSEPOINT = :USE, "
                                                  "SMIPAY = :MI, SBONUSPOINT = :BONUS, SBIGO = :BIGO, SDAMDANG = :DAMDANG "
                                                  "WHERE SALECODE = :CODE"));
        upd.param(QStringLiteral("DT")).setDateTime(when);
        upd.param(QStringLiteral("YOIL")).setString(WeekdayName(entry.Date));
        if (sale) {
            upd.param(QStringLiteral("S")).setMoney(v.sale);
            upd.param(QStringLiteral("ITEMS")).setInt(v.items);
        }
        upd.param(QStringLiteral("CASH")).setMoney(v.cash);
        upd.param(QStringLiteral("CARD")).setMoney(v.card);
        upd.param(QStringLiteral("ETC")).setMoney(v.etc);
        upd.param(QStringLiteral("USE")).setMoney(v.usePoint);
        upd.param(QStringLiteral("MI")).setMoney(v.miPay);
        upd.param(QStringLiteral("BONUS")).setMoney(v.bonus);
        upd.param(QStringLiteral("BIGO")).setString(entry.Memo);
        upd.param(QStringLiteral("DAMDANG")).setString(entry.Damdang);
        upd.param(QStringLiteral("CODE")).setString(code);
        upd.execute();

        // A payment or deposit keeps its SSALEPAY; its sale-total difference is therefore 0.
        const Money newSale = sale ? v.sale : oldSale;
        // Only differences are applied and the order count stays; e.g. stored sale 30000 with
        // balance 5000 changed to 25000 with balance 0 lowers TOTAMOUNT and MISUPAY by 5000 each.
        if (custNo >= 1)
            updateCustomer(tr, custNo, newSale - oldSale, v.miPay - oldMisu, v.points() - oldPoints, 0,
                           entry.NewCardIn, entry.Date);

        if (sale) {
            // The row's SITEMS now counts positions 1..n (none for a quick sale): every other stored
            // line goes, also those of a sale that became a quick sale and lines without a position.
            const int n = int(v.items);
            // E.g. 5 stored lines and 3 new ones delete positions 4 and 5; a quick sale has n = 0
            // and loses all its lines.
            fb::Query del(tr, QStringLiteral("DELETE FROM TB_SALES_DETAIL WHERE SDCODE = :CODE "
                                             "AND (SDINDX IS NULL OR SDINDX < 1 OR SDINDX > :N)"));
            del.param(QStringLiteral("CODE")).setString(code);
            del.param(QStringLiteral("N")).setInt(n);
            del.execute();
        }
        if (entry.Kind == EntryKind::Sale) {
            const int n = int(entry.Lines.size());
            // Stored lines are rewritten in place; a position that has no stored line is inserted.
            fb::Query rewrite(tr, QStringLiteral("UPDATE TB_SALES_DETAIL SET SDGDCODE = :GD, SDANGA = :DANGA, SDQTY = :QTY, "
                                                 "SDSALEPAY = :SUM, SDBIGO = '' WHERE SDCODE = :CODE AND SDINDX = :IDX"));
            fb::Query insert(tr, kInsertLineSql);
            // Positions are 1-based, matching SITEMS and the delete above.
            for (int i = 0; i < n; ++i) {
                const TSaleLine& line = entry.Lines[i];
                rewrite.param(QStringLiteral("GD")).setInt(line.gCode);
                rewrite.param(QStringLiteral("DANGA")).setMoney(line.Danga.roundToWon());
                rewrite.param(QStringLiteral("QTY")).setInt(line.Qty);
                rewrite.param(QStringLiteral("SUM")).setMoney(line.SUMPAY().roundToWon());
                rewrite.param(QStringLiteral("CODE")).setString(code);
                rewrite.param(QStringLiteral("IDX")).setInt(i + 1);
                rewrite.execute();
                // No stored line at this position, so the line is inserted with the stored
                // customer number.
                if (rewrite.rowsAffected() == 0)
                    insertLine(insert, code, line, custNo, i + 1);
            }
        }
        return true;
    });
    r.salesCode = code;
    // Gone only carries run's empty title and text, so the message is set here.
    if (r.status == TPostingResult::Status::Gone) {
        r.title = updateErrorTitle(entry.Kind);
        r.message = kGoneText;
        r.icon = MsgIcon::Error;
    }
    // As for a new entry, the card count in `cust` goes up only after a successful save for a
    // registered customer.
    if (r.ok() && custNo >= 1 && entry.NewCardIn)
        ++cust.PetIssueCnt;
    announceSaved(r, custNo);
    return r;
}

// Takes the amounts from the deleted row itself through RETURNING, so what is reverted is exactly
// what was stored.
TPostingResult TSalesPosting::DeleteEntry(const QString& code)
{
    qint32 custNo = 0;
    TPostingResult r = run(QStringLiteral("오류 메세지"), MsgIcon::Warning, [&](fb::Transaction& tr) {
        // The amounts to take back are the ones deleted, not what a window showed earlier.
        fb::Query del(tr, QStringLiteral("DELETE FROM TB_SALES WHERE SALECODE = :CODE "
                                         "RETURNING SCUSTIDNO, SSALEPAY, SMIPAY, SBONUSPOINT, SUSEPOINT, SITEMS"));
        del.param(QStringLiteral("CODE")).setString(code);
        del.execute();
        // No deleted row, or no customer column in the returned row, counts as Gone.
        if (del.rowsAffected() == 0 || !del.hasRow() || del.field(0).isNull())
            return false;
        custNo = del.field(0).toInt();
        const Money sale = del.field(1).toMoney();
        const Money misu = del.field(2).toMoney();
        const Money points = del.field(3).toMoney() - del.field(4).toMoney();
        const qint32 items = del.field(5).toInt();

        // Every detail line of the code goes, whatever its position.
        fb::Query lines(tr, QStringLiteral("DELETE FROM TB_SALES_DETAIL WHERE SDCODE = :CODE"));
        lines.param(QStringLiteral("CODE")).setString(code);
        lines.execute();

        // A quick sale (no lines) leaves ORDCNT as it is, though storing it raised ORDCNT.
        if (custNo >= 1)
            revertCustomer(tr, custNo, sale, misu, points, items >= 1 ? 1 : 0);
        // Reached only after the row, its lines and the customer's figures were all changed in
        // this transaction.
        return true;
    });
    r.salesCode = code;
    // A Gone or Failed result announces nothing; custNo is 0 then.
    announceSaved(r, custNo);
    return r;
}
