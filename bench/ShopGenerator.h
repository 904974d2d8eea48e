#pragma once
#include <QDate>
#include <QString>
#include <functional>
namespace fb { class Attachment; }

struct ShopSize {
    qint64 customers = 1000;
    int groups = 5;            // TB_CUSTOMERGROUP rows with tiers and point rates
    qint64 goods = 300;        // TB_GOODSCODE rows
    int suppliers = 20;        // TB_COMPANY rows
    qint64 sales = 3000;       // TB_SALES history rows: sales with lines, quick sales, payments, deposits
    int linesPerSale = 3;      // average goods lines per sale with lines
    qint64 purchases = 300;    // TB_BUY rows with TB_BUY_DETAIL lines
    quint32 seed = 1;          // same seed, same shop
    // The history (sales, purchases, registrations) ends on this day and reaches `years` back; this
    // year's birthdays, anniversaries and ages are those of lastDay's year. Fixed, so that the same seed
    // gives the same shop on any day.
    QDate lastDay = QDate(2024, 12, 31);
    int years = 3;
    // Writers at once: 0 chooses by size; 1 writes everything in one transaction of `db`. More than one
    // (a large shop) opens the database file again as SYSDBA on the embedded engine, switches the
    // non-unique indexes off while filling and builds them afterwards; a server database always gets one.
    // The shop is the same either way.
    int connections = 0;
};

struct ShopStats {
    qint64 customers = 0, groups = 0, goods = 0, suppliers = 0, sales = 0, saleLines = 0, purchases = 0,
           purchaseLines = 0;
    double seconds = 0;
};

// Fills an empty shop database (just made from the creation script) through `db`. Customers get Korean names,
// dashed mobile/home numbers (unique mobile numbers), card numbers of 7 digits, groups, birthdays and
// anniversaries (solar and lunar); every customer's TOTAMOUNT, MISUPAY, BONUSPOINT, ORDCNT and LASTORDER equal
// the sums over that customer's history rows, and the generators (GEN_*) are moved past the keys used, so
// the program can go on adding rows. `progress`, when given, gets short lines such as "customers 300000/1000000".
ShopStats GenerateShop(fb::Attachment& db, const ShopSize& size,
                       const std::function<void(const QString&)>& progress = {});

// The generated values of row i (1-based), so benchmarks can look rows up without reading them back.
QString GeneratedMobile(qint64 customer);
QString GeneratedCardNo(qint64 customer);
QString GeneratedName(qint64 customer);
