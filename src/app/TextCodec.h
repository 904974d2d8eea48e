#pragma once
#include <QByteArray>
#include <QString>

// Text files written on the shops' PCs: a byte-order mark says UTF-16 (either order) or UTF-8; without
// one, text that is valid UTF-8 is taken as such and anything else is the Korean code page 949 (through
// iconv, never Qt's codec of that name). Bytes that do not decode become U+FFFD.
QString DecodePlatformText(const QByteArray& bytes);
