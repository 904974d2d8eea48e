#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What a grid shows, taken once and then written in any export format or printed: the visible
// columns in their screen order, the column titles (with an optional group title above them) and
// the rows in their screen order.
struct GridCell {
    QString text;                   // as the grid displays it
    std::optional<double> number;   // set when the cell holds a number (money included)
    bool alignRight = false;
};

struct GridTable {
    QStringList groups;             // group title per column ("" = none); empty list = one title level
    QStringList titles;
    QVector<QVector<GridCell>> rows;

    int columnCount() const { return int(titles.size()); }
    bool hasGroups() const;
};

enum class GridExportFormat { Text, Csv, Html, Rtf, Xls };

// The extension of each format: "txt", "csv", "htm", "rtf", "xls".
QString GridExportExtension(GridExportFormat format);
// The format of the n-th entry (from 1) of the export dialogs' filter, in the order text, CSV,
// HTML, RTF, Excel.
std::optional<GridExportFormat> GridExportFormatOfFilter(int filterIndex);

// "." and the extension are appended when the name's last three characters differ from the
// extension, ignoring case: stock → stock.txt, stock.TXT stays, stock.csv → stock.csv.txt.
QString GridExportFileName(const QString& name, const QString& extension);

// Tab-separated text, UTF-8 with a byte-order mark, CRLF lines. Tabs and line breaks inside a
// cell become blanks, since the format cannot quote them.
QByteArray GridToText(const GridTable& table);
// Comma-separated text (RFC 4180: fields with a comma, quote or line break are quoted, quotes
// doubled), UTF-8 with a byte-order mark so that spreadsheet programs read Korean, CRLF lines.
QByteArray GridToCsv(const GridTable& table);
// An HTML 5 page in UTF-8 holding one table; `title` becomes the page title.
QByteArray GridToHtml(const GridTable& table, const QString& title = QString());
// Rich text in plain ASCII: one table, every non-ASCII character as \uN? (code page 949 declared).
QByteArray GridToRtf(const GridTable& table);

// Excel 97 workbook (BIFF8 in a compound document) with one sheet: titles bold, texts in the
// shared string table, numbers as numbers. A sheet holds at most 65536 rows and 256 columns.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;
// Empty with *error set when the table does not fit into a sheet.
QByteArray GridToXls(const GridTable& table, QString* error = nullptr);

// Writes the table to `path` in the format (all or nothing: a failed write leaves an older file
// unchanged and no partial file behind). On failure returns false and sets *error.
bool WriteGridFile(const GridTable& table, GridExportFormat format, const QString& path,
                   QString* error = nullptr, const QString& title = QString());
