#pragma once
#include <QString>

namespace fb {
class Attachment;
}

// The suppliers (TB_COMPANY). Each call is one unit of work; database errors are thrown as fb::Error.
class TCompanyStore {
public:
    explicit TCompanyStore(fb::Attachment& database) : db_(database) {}

    // A supplier of exactly this business name is registered (asked before a new supplier is made).
    bool NameExists(const QString& sangho);

private:
    fb::Attachment& db_;
};
