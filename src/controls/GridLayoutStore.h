#pragma once
#include <QList>
#include <QString>
#include <optional>

class IniFile;

// A grid's column layout as the user left it: columns in display order with their widths and
// visibility, and the sort marks. Columns are named by field, so a layout saved for an older set
// of columns still fits the columns that remain.
struct GridLayout {
    struct Column {
        QString field;
        int width = 0;
        bool visible = true;
        friend bool operator==(const Column&, const Column&) = default;
    };
    struct SortMark {
        QString field;
        bool descending = false;
        friend bool operator==(const SortMark&, const SortMark&) = default;
    };
    QList<Column> columns;   // display order
    QList<SortMark> sort;    // first key first
    friend bool operator==(const GridLayout&, const GridLayout&) = default;
};

// One section of varenstd.ini per grid ("SALES", "REPORT001", ...) with two keys:
//   Columns=SGJONG,60,1;SDATETIME,140,1;SITEMS,40,0
//   Sort=SDATETIME,D;SGJONG,A
// Field names are percent-encoded where they hold a separator.
namespace GridLayoutStore {

QString encodeColumns(const GridLayout& layout);
QString encodeSort(const GridLayout& layout);
// Entries that do not parse are skipped.
GridLayout decode(const QString& columns, const QString& sort);

// Both leave in `ini` what they found: a file that cannot be read, or not rewritten without losing
// bytes, is neither read as a layout nor replaced, and ini.failureOncePerRun() is what the window
// shows for it (layouts are written whenever a grid's window closes: once in the run is enough).
bool write(IniFile& ini, const QString& section, const GridLayout& layout);
// Nothing when the section holds no layout, or the file none that can be read.
std::optional<GridLayout> read(const IniFile& ini, const QString& section);

} // namespace GridLayoutStore
