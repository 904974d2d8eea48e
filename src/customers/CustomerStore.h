#pragma once
#include <QString>

namespace fb {
class Attachment;
}

// The customers (TB_CUSTOMER). Each call is one unit of work; database errors are thrown as fb::Error.
class TCustomerStore {
public:
    explicit TCustomerStore(fb::Attachment& database) : db_(database) {}

    // A customer of exactly this name is registered (asked before a new customer is made).
    bool NameExists(const QString& name);

private:
    fb::Attachment& db_;
};
