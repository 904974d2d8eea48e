#pragma once
#include <QObject>

// What the stores changed, announced after their commit so that open windows refresh. Windows
// connect to changed(); stores call Announce() once their transaction has committed, never before
// (a rolled-back change is never announced).
class TChanges : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Customer,        // a customer's row (key: CUSTOMERIDNO)
        CustomerSales,   // the sales, payments or deposits of a customer (key: CUSTOMERIDNO; 0 walk-in)
        Goods,           // goods and their stock (key: GDCODE, 0 many)
        Groups,          // customer groups and their terms (key: CUSTGROUPIDNO, 0 many)
        Operators,       // the operator list (key: USERIDNO)
        BusinessInfo,    // the own business row
        CallLog,         // the call list
        Schedule,        // schedule notes (key: SDIDNO)
    };
    Q_ENUM(Kind)

    static TChanges& instance();
    static void Announce(Kind kind, qint64 key = 0);

signals:
    void changed(TChanges::Kind kind, qint64 key);

private:
    TChanges() = default;
};
