/*
 * Saves a grid's column layout and sort order as two strings under the keys Columns and Sort of a
 * profile section, and reads them back. Columns are stored as "name,width,visible" entries and
 * sort marks as "name,A" or "name,D", both joined by ';'. Names are percent-encoded so the
 * separators survive. Decoding skips malformed entries and keeps the rest in their stored order.
 */
#include "controls/GridLayoutStore.h"

#include "app/IniFile.h"

#include <QUrl>

namespace GridLayoutStore {

namespace {

const QString kColumnsKey = QStringLiteral("Columns");
const QString kSortKey = QStringLiteral("Sort");

// Letters, digits and the listed punctuation stay as they are. Other text becomes UTF-8 percent
// escapes, so the result is ASCII: "a b,c" becomes "a%20b%2Cc".
QString encodeName(const QString& field)
{
    // Separators, "%" and blanks (trimmed by the profile reader) are encoded; plain names stay.
    return QString::fromLatin1(QUrl::toPercentEncoding(field, "$#@!*()[]{}<>-+./:?&=|~^'\"`"));
}

QString decodeName(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

QString encodeColumns(const GridLayout& layout)
{
    QStringList parts;
    for (const GridLayout::Column& c : layout.columns)
        parts << encodeName(c.field) + u',' + QString::number(c.width) + (c.visible ? QStringLiteral(",1") : QStringLiteral(",0"));
    return parts.join(u';');
}

QString encodeSort(const GridLayout& layout)
{
    QStringList parts;
    for (const GridLayout::SortMark& s : layout.sort)
        parts << encodeName(s.field) + (s.descending ? QStringLiteral(",D") : QStringLiteral(",A"));
    return parts.join(u';');
}

GridLayout decode(const QString& columns, const QString& sort)
{
    GridLayout layout;
    for (const QString& entry : columns.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(u',');
        // An entry needs exactly three fields, a non-empty name and a non-negative width; any
        // non-zero visible number counts as shown.
        if (f.size() != 3)
            continue;
        bool okWidth = false;
        bool okVisible = false;
        GridLayout::Column c;
        c.field = decodeName(f[0].trimmed());
        c.width = f[1].trimmed().toInt(&okWidth);
        const int visible = f[2].trimmed().toInt(&okVisible);
        if (c.field.isEmpty() || !okWidth || !okVisible || c.width < 0)
            continue;
        c.visible = visible != 0;
        layout.columns.append(c);
    }
    for (const QString& entry : sort.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(u',');
        if (f.size() != 2)
            continue;
        // Direction letters are accepted in either case; any other value drops the entry.
        const QString dir = f[1].trimmed().toUpper();
        if (dir != QLatin1String("A") && dir != QLatin1String("D"))
            continue;
        GridLayout::SortMark s;
        s.field = decodeName(f[0].trimmed());
        s.descending = dir == QLatin1String("D");
        if (!s.field.isEmpty())
            layout.sort.append(s);
    }
    return layout;
}

bool write(IniFile& ini, const QString& section, const GridLayout& layout)
{
    // The Sort key is written only if writing Columns succeeded.
    return ini.writeString(section, kColumnsKey, encodeColumns(layout)) &&
           ini.writeString(section, kSortKey, encodeSort(layout));
}

std::optional<GridLayout> read(const IniFile& ini, const QString& section)
{
    // Only the Columns key decides whether a stored layout exists.
    if (!ini.valueExists(section, kColumnsKey))
        return std::nullopt;
    return decode(ini.readString(section, kColumnsKey), ini.readString(section, kSortKey));
}

} // namespace GridLayoutStore
