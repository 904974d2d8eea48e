/*
 * Computes the money of a sale: unit prices after discount, sale totals, points earned on payments
 * and deposits, the TPayInfo for each way of paying, and the entry timestamp. Prices and points
 * are worked out as long double won and come back through Money::fromFloating. Totals stay in
 * Money and are cut to whole won.
 */
#include "sales/SalesRules.h"

#include "app/Clock.h"

#include <QDateTime>

namespace {

// A money value as an extended-precision number of won, as a currency variable enters a floating
// expression.
long double ext(Money m) { return static_cast<long double>(m.raw()) / static_cast<long double>(Money::kScale); }

} // namespace

Money DiscountedUnitPrice(qint64 tierPriceWon, double dcRate)
{
    // Formed in this order: price × (100 − rate), then × 0.01.
    const long double v = static_cast<long double>(tierPriceWon) * (100.0L - static_cast<long double>(dcRate)) * 0.01L;
    // Example: 999 at 3.5 % gives 999 × 96.5 = 96,403.5, then × 0.01 = 964.035.
    return Money::fromFloating(v);
}

Money DiscountedUnitPrice(Money tierPrice, double dcRate)
{
    // The price is rounded to whole won before the discount, so 1,000.6 becomes 1,001 and then
    // 1,001 at 10 % gives 900.9.
    return DiscountedUnitPrice(tierPrice.roundToWon().won(), dcRate);
}

Money SaleTotal(const QVector<TSaleLine>& lines)
{
    Money sum;
    for (const TSaleLine& l : lines)
        sum += l.SUMPAY();
    // The cut is made once, on the sum, not on each line: lines of 1,500.5 and 2,000.75 add to
    // 3,501.25 and give 3,501.
    return sum.truncToWon();
}

Money PaymentPoints(Money cash, Money card, Money etc, const TCustInfo& cust)
{
    // Each part uses its own rate. Cash 10,000 at rate 1 plus card 5,000 at rate 0.5 gives 100 +
    // 25 = 125 points.
    const long double v = ext(cash) * cust.CashRate * 0.01L + ext(card) * cust.CreditcardRate * 0.01L
        + ext(etc) * cust.EtcRate * 0.01L;
    return Money::fromFloating(v);
}

Money PrepaidPoints(Money cash, Money card, Money etc, const TCustInfo& cust)
{
    // The three parts are added as Money first, and the one prepaid rate applies to the sum.
    return Money::fromFloating(ext(cash + card + etc) * cust.PrePaidRate * 0.01L);
}

TPayInfo OneKindPayment(Money total, PayKind kind, const TCustInfo& cust)
{
    TPayInfo p;
    p.Salepay = total;
    switch (kind) {
    case PayKind::Cash:
        p.CashPay = total;
        p.BonusPoint = Money::fromFloating(ext(total) * cust.CashRate * 0.01L);
        break;
    case PayKind::Card:
        p.CardPay = total;
        p.BonusPoint = Money::fromFloating(ext(total) * cust.CreditcardRate * 0.01L);
        break;
    case PayKind::Etc:
        p.EtcPay = total;
        p.BonusPoint = Money::fromFloating(ext(total) * cust.EtcRate * 0.01L);
        break;
    // Paying with points earns no bonus, as in PaymentPoints.
    case PayKind::Points:
        p.UsePoint = total;
        break;
    }
    return p;
}

TPayInfo MixedPayment(Money total, Money cash, Money card, Money etc, Money usePoint, Money miPay, const TCustInfo& cust)
{
    TPayInfo p;
    p.Salepay = total;
    p.CashPay = cash;
    p.CardPay = card;
    p.EtcPay = etc;
    p.UsePoint = usePoint;
    p.MiPay = miPay;
    // Only cash, card and other earn points; UsePoint and MiPay are passed through without any.
    p.BonusPoint = PaymentPoints(cash, card, etc, cust);
    return p;
}

TPayInfo BalancePayment(Money cash, Money card, Money etc, Money usePoint, const TCustInfo& cust)
{
    TPayInfo p;
    p.CashPay = cash;
    p.CardPay = card;
    p.EtcPay = etc;
    p.UsePoint = usePoint;
    // The negative MiPay lowers the balance: 30,000 cash plus 5,000 points gives MiPay −35,000.
    // Salepay stays zero.
    p.MiPay = Money() - (cash + card + etc + usePoint);
    p.BonusPoint = PaymentPoints(cash, card, etc, cust);
    return p;
}

TPayInfo PrepaidDeposit(Money cash, Money card, Money etc, const TCustInfo& cust)
{
    TPayInfo p;
    p.CashPay = cash;
    p.CardPay = card;
    p.EtcPay = etc;
    // Salepay, UsePoint and MiPay stay zero, so a deposit changes only the paid parts and the
    // points.
    p.BonusPoint = PrepaidPoints(cash, card, etc, cust);
    return p;
}

QDateTime EntryDateTime(const QDate& date)
{
    const QTime now = Clock::instance().now().time();
    // Milliseconds are dropped, so the time is kept to the second.
    return QDateTime(date, QTime(now.hour(), now.minute(), now.second()));
}
