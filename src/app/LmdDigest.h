#pragma once
#include <QByteArray>

// The LMD message digest that turns the configuration key text into the triple-DES key. It has to be
// reproduced bit for bit (including the irregular step 7 of its mixer), or values stored by earlier
// installations no longer decrypt. size is the digest length in bytes, 1..256; anything else gives an
// empty result.
QByteArray LmdDigest(const QByteArray& data, int size = 16);
