#pragma once
#include "app/Money.h"
#include "customers/CustInfo.h"

#include <QDate>
#include <QString>
#include <QVector>

// The money rules of sales, payments and prepaid deposits. Amounts in memory keep four decimals;
// what is written to the database is whole won (format "0": halves away from zero).

// Unit price of a goods line: tier price (whole won) × (100 − discount) × 0.01, in extended
// precision, to the nearest 1/10,000 with ties to even. 12,345 at 10 % gives 11,110.5.
Money DiscountedUnitPrice(qint64 tierPriceWon, double dcRate);
// The same for a price held as money (read as whole won first, as the goods grid shows it).
Money DiscountedUnitPrice(Money tierPrice, double dcRate);

// One sales line of the entry window.
struct TSaleLine {
    qint32 gCode = 0;   // GDIDNO; 0 for goods typed in without a code
    QString GoodsName;
    QString GoodsSpec;
    Money Danga;   // unit price after discount
    qint32 Qty = 0;
    // Qty × Danga, exact.
    Money SUMPAY() const { return Danga * Qty; }
};

// The sale total: the sum of the line amounts cut towards zero to whole won.
Money SaleTotal(const QVector<TSaleLine>& lines);

// Points earned: cash × cash rate + card × card rate + other × other rate, each × 0.01, computed in
// extended precision and held to 1/10,000 (ties to even). Points spent and unpaid parts earn nothing.
Money PaymentPoints(Money cash, Money card, Money etc, const TCustInfo& cust);
// Points credited for a prepaid deposit: (cash + card + other) × prepaid rate × 0.01.
Money PrepaidPoints(Money cash, Money card, Money etc, const TCustInfo& cust);

// How an entry is paid (the payment fields of the entry windows).
struct TPayInfo {
    Money Salepay;
    Money CashPay;
    Money CardPay;
    Money EtcPay;
    Money UsePoint;
    Money BonusPoint;
    Money MiPay;
    bool isEdit = false;
    QString SALESCODE;
    // What the window read when a correction opened; the posting reads the stored row again.
    Money orgSalepay;
    Money orgPoint;
    Money orgMipay;
    qint32 orgitemCnt = 0;
};

// The one-touch buttons of a sale: the whole total in one kind.
enum class PayKind { Cash, Card, Etc, Points };
TPayInfo OneKindPayment(Money total, PayKind kind, const TCustInfo& cust);
// The mixed payment: parts as typed (nothing checks that they add up to the total).
TPayInfo MixedPayment(Money total, Money cash, Money card, Money etc, Money usePoint, Money miPay,
                      const TCustInfo& cust);
// A payment of the unpaid balance: the balance falls by cash + card + other + points.
TPayInfo BalancePayment(Money cash, Money card, Money etc, Money usePoint, const TCustInfo& cust);
// A prepaid deposit, credited as points.
TPayInfo PrepaidDeposit(Money cash, Money card, Money etc, const TCustInfo& cust);

// SDATETIME of an entry: its date with the current time of day (the program's clock), to the second.
QDateTime EntryDateTime(const QDate& date);
