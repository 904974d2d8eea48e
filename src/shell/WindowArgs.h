#pragma once
#include "shell/WindowId.h"

#include <QString>
#include <QtGlobal>

// What an operation of the hub hands to the window it opens: one struct per window, so a factory
// receives exactly what its window needs. A member `key` is the window's key (property "Tag").

// Windows opened with nothing.
struct TNoArgs {};

// FindCustomer: a telephone number to search for (the second search condition); empty for none.
struct TFindCustomerArgs {
    QString tel;
};

// ViewCustomer: the customer, the card number it was opened for, and whether that card lies in the
// card terminal (PetCardIN, the window's status bar).
struct TViewCustomerArgs {
    qint64 key = 0;
    QString cardNo;
    bool isPet = false;
};

// NewCustomer: -1 from the menu, 0 for a card that belongs to nobody; the name asked for and the
// card number.
struct TNewCustomerArgs {
    qint64 key = -1;
    QString name;
    QString cardNo;
};

// ViewCompany: the supplier.
struct TViewCompanyArgs {
    qint64 key = 0;
};

// NewCompany: the business name asked for.
struct TNewCompanyArgs {
    qint64 key = -1;
    QString name;
};

// NoneCustSales (walk-in sale): SIMPLEMODE of varenstd.ini chooses the simple entry.
struct TWalkInSaleArgs {
    bool simpleMode = false;
};

// UrlDownLoad: the file to fetch, the line explaining it, and its address.
struct TDownloadArgs {
    QString targetFileName;
    QString explanation;
    QString url;
};

template <WindowId Id>
struct TWindowArgs {
    using Type = TNoArgs;
};
template <>
struct TWindowArgs<WindowId::FindCustomer> {
    using Type = TFindCustomerArgs;
};
template <>
struct TWindowArgs<WindowId::ViewCustomer> {
    using Type = TViewCustomerArgs;
};
template <>
struct TWindowArgs<WindowId::NewCustomer> {
    using Type = TNewCustomerArgs;
};
template <>
struct TWindowArgs<WindowId::ViewCompany> {
    using Type = TViewCompanyArgs;
};
template <>
struct TWindowArgs<WindowId::NewCompany> {
    using Type = TNewCompanyArgs;
};
template <>
struct TWindowArgs<WindowId::NoneCustSales> {
    using Type = TWalkInSaleArgs;
};
template <>
struct TWindowArgs<WindowId::UrlDownLoad> {
    using Type = TDownloadArgs;
};

// The arguments of window Id.
template <WindowId Id>
using WindowArgsOf = typename TWindowArgs<Id>::Type;
