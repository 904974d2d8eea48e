#pragma once

// A keyed window that hears of a second request while it is open, with that request's arguments
// (the customer window learns whether the card now lies in the terminal). The hub then brings it
// forward; it is not created again.
template <class Args>
class TReopenable {
public:
    virtual ~TReopenable() = default;
    virtual void Reopen(const Args& args) = 0;
};
