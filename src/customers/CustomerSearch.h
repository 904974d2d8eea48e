#pragma once
#include <QString>
#include <QVector>
#include <functional>

namespace fb {
class Attachment;
class Query;
}

// The search conditions, in the order of the search window's condition list.
enum class TFindBy { Name = 0, Tel = 1, Office = 2, Car = 3 };

// A customer search as SQL and its parameters, for a paged grid load (GridModel::loadPaged). The rows:
// CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, BIRTHDAY, CARNUMBER, OFFICENAME, OFFICETEL, HOMEJUSO, OFFICEJUSO;
// dormant customers never, each customer once, `text` matched as a contained substring taken literally
// ("%", "_" and "\" match themselves; an empty text matches every non-null value).
struct TCustomerSearchQuery {
    QString sql;
    std::function<void(fb::Query&)> bind;
};
TCustomerSearchQuery CustomerSearchQuery(TFindBy by, const QString& text);

struct TFoundCustomer {
    qint32 CustomerIdNo = 0;
    QString CustName;
    friend bool operator==(const TFoundCustomer&, const TFoundCustomer&) = default;
};

// The same search, every row, in customer-number order (support commands and tests).
QVector<TFoundCustomer> FindCustomers(fb::Attachment& db, TFindBy by, const QString& text);
