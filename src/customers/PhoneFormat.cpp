#include "customers/PhoneFormat.h"

#include <array>

namespace {

// Part lengths by total length 3..11; {0, 0} leaves the text without dashes. A third part takes the rest.
using Shape = std::array<int, 2>;
constexpr Shape kNone{0, 0};

// Seoul: "02" and a three- or four-digit exchange.
constexpr std::array<Shape, 9> kSeoul{{{2, 0}, {2, 0}, {2, 0}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 4}, kNone}};
// Other area codes and mobile carriers: three-digit prefix.
constexpr std::array<Shape, 9> kArea{{kNone, {3, 0}, {3, 0}, {3, 0}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 4}}};
// A local number without prefix.
constexpr std::array<Shape, 9> kLocal{{kNone, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {4, 0}, kNone, kNone, kNone}};

} // namespace

QString FormatPhoneText(const QString& text)
{
    QString s = text;
    s.remove(u'-');
    const qsizetype len = s.size();
    if (len < 3 || len > 11)
        return s;
    const auto& table = s.startsWith(QLatin1String("02")) ? kSeoul : s.startsWith(u'0') ? kArea : kLocal;
    const Shape shape = table[std::size_t(len - 3)];
    if (shape == kNone)
        return s;
    QString out = s.left(shape[0]) + u'-';
    if (shape[1] == 0 || shape[0] + shape[1] >= len)
        return out + s.mid(shape[0]);
    return out + s.mid(shape[0], shape[1]) + u'-' + s.mid(shape[0] + shape[1]);
}
