#pragma once
#include <QString>

// The stored shape of a phone number as it is typed: the dashes are taken out and put back between
// the area or carrier prefix, the middle part and the last part by the number of characters
// (02-765-4321, 010-2468-1357, 567-8901). A length without a shape gives the text without dashes;
// any character other than "-" is kept and counted.
QString FormatPhoneText(const QString& text);
