/*
 * Writes a GridTable as tab-separated text, CSV, HTML or RTF bytes, and maps formats to extensions
 * and dialog filter entries. headerRows gives every writer the same title rows, and each writer
 * escapes cell text its own way. WriteGridFile picks the writer by format and treats empty bytes
 * as failure. It saves through QSaveFile, so the target file is replaced only after the whole
 * buffer has been written and committed.
 */
#include "controls/GridExportTable.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The title rows: the group row (when any column has a group) and the title row.
QVector<QStringList> headerRows(const GridTable& table)
{
    QVector<QStringList> rows;
    if (table.hasGroups()) {
        // Groups are padded with empty strings and cut to the title count, so the group row has
        // exactly one cell per column.
        QStringList groups = table.groups;
        while (groups.size() < table.titles.size())
            groups.append(QString());
        rows.append(groups.mid(0, table.titles.size()));
    }
    rows.append(table.titles);
    return rows;
}

QString plainTextCell(QString text)
{
    // One line per row and one tab between cells: anything else would move the following cells.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

QString csvField(const QString& text)
{
    // Text with none of comma, quote, CR or LF goes out unchanged. Otherwise it is quoted with
    // inner quotes doubled: a,"b" becomes "a,""b""".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QString htmlText(const QString& text)
{
    // toHtmlEscaped leaves the apostrophe alone, so it is escaped separately.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1String("'"), QLatin1String("&#39;"));
    // CR LF is replaced before lone LF and CR so that it yields one <br>, not two.
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    out.replace(QLatin1String("\n"), QLatin1String("<br>"));
    out.replace(QLatin1String("\r"), QLatin1String("<br>"));
    return out;
}

// Rich text of a cell: the three special characters escaped, line breaks and tabs as control
// words, everything outside ASCII as \uN? with N the signed 16-bit UTF-16 unit.
QByteArray rtfText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\r') {
            // CR LF counts as a single break: the LF is skipped.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += "\\line ";
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            // Other control characters become a blank.
            out += ' ';
        } else {
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

// Width of a text in half-width character cells: Hangul and other wide characters count two.
int textCells(const QString& text)
{
    int cells = 0;
    for (const QChar c : text)
        cells += c.unicode() >= 0x1100 ? 2 : 1;
    return cells;
}

}  // namespace

bool GridTable::hasGroups() const
{
    return std::any_of(groups.begin(), groups.end(), [](const QString& g) { return !g.isEmpty(); });
}

QString GridExportExtension(GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Text: return QStringLiteral("txt");
    case GridExportFormat::Csv: return QStringLiteral("csv");
    case GridExportFormat::Html: return QStringLiteral("htm");
    case GridExportFormat::Rtf: return QStringLiteral("rtf");
    case GridExportFormat::Xls: return QStringLiteral("xls");
    }
    // Reached only by a value outside the enum, which gives an empty extension.
    return QString();
}

std::optional<GridExportFormat> GridExportFormatOfFilter(int filterIndex)
{
    switch (filterIndex) {
    // Filter entries count from 1; 0, negatives and anything past 5 give no format.
    case 1: return GridExportFormat::Text;
    case 2: return GridExportFormat::Csv;
    case 3: return GridExportFormat::Html;
    case 4: return GridExportFormat::Rtf;
    case 5: return GridExportFormat::Xls;
    default: return std::nullopt;
    }
}

QString GridExportFileName(const QString& name, const QString& extension)
{
    // Only the last three characters are compared, with no dot, so "stocktxt" is kept unchanged
    // for the txt extension.
    if (name.right(3).compare(extension, Qt::CaseInsensitive) == 0)
        return name;
    return name + u'.' + extension;
}

namespace {

// Title rows, then data rows, each cell written by `cell` and joined by `separator`, CR LF line ends.
template <typename Cell>
QByteArray delimitedText(const GridTable& table, QChar separator, Cell cell)
{
    QString out;
    auto line = [&](auto&& texts) {
        QStringList cells;
        for (const QString& t : texts)
            cells.append(cell(t));
        out += cells.join(separator) + QLatin1String("\r\n");
    };
    for (const QStringList& header : headerRows(table))
        line(header);
    for (const auto& row : table.rows) {
        QStringList texts;
        for (const GridCell& c : row)
            texts.append(c.text);
        line(texts);
    }
    return kUtf8Bom + out.toUtf8();
}

} // namespace

QByteArray GridToText(const GridTable& table) { return delimitedText(table, u'\t', plainTextCell); }

QByteArray GridToCsv(const GridTable& table) { return delimitedText(table, u',', csvField); }

QByteArray GridToHtml(const GridTable& table, const QString& title)
{
    QString out = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>") +
                  htmlText(title) + QStringLiteral("</title>\r\n</head>\r\n<body>\r\n<table border=\"1\" "
                                                   "cellspacing=\"0\" cellpadding=\"2\">\r\n<thead>\r\n");
    if (table.hasGroups()) {
        // Neighbouring columns of one group share one group cell.
        out += QStringLiteral("<tr>");
        const int n = table.columnCount();
        // Equal non-empty neighbours merge. Groups A, A, "", "", B give cells A with colspan 2,
        // two single empty cells, then B; empty groups never merge.
        for (int c = 0; c < n;) {
            // value() yields an empty group past the end of the list.
            const QString g = table.groups.value(c);
            int span = 1;
            while (!g.isEmpty() && c + span < n && table.groups.value(c + span) == g)
                ++span;
            out += span > 1 ? QStringLiteral("<th colspan=\"%1\">").arg(span) : QStringLiteral("<th>");
            out += htmlText(g) + QStringLiteral("</th>");
            c += span;
        }
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("<tr>");
    for (const QString& t : table.titles)
        out += QStringLiteral("<th>") + htmlText(t) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\r\n</thead>\r\n<tbody>\r\n");
    for (const auto& row : table.rows) {
        out += QStringLiteral("<tr>");
        for (const GridCell& c : row)
            out += (c.alignRight ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
                   htmlText(c.text) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    // No byte-order mark here; the meta charset declares UTF-8 instead.
    return out.toUtf8();
}

QByteArray GridToRtf(const GridTable& table)
{
    const int n = table.columnCount();
    // Column widths in twips from the longest text of each column, within sensible bounds.
    QVector<int> right(n);
    int x = 0;
    // Each entry of right is a running cell edge. A column adds cells × 110 + 200 twips, kept
    // within 700 to 5000, so a 10-cell text adds 1300 and a text of up to 4 cells adds 700.
    for (int c = 0; c < n; ++c) {
        int cells = textCells(table.titles.value(c));
        for (const auto& row : table.rows)
            cells = std::max(cells, textCells(row.value(c).text));
        x += std::clamp(cells * 110 + 200, 700, 5000);
        right[c] = x;
    }
    // One row definition, with single 10-twip borders on all four sides of each cell, is built
    // once and emitted before every row.
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    for (int c = 0; c < n; ++c)
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                  "\\clbrdrr\\brdrs\\brdrw10\\cellx" + QByteArray::number(right[c]);
    rowDef += "\r\n";

    QByteArray out = "{\\rtf1\\ansi\\ansicpg949\\deff0\\uc1\r\n"
                     "{\\fonttbl{\\f0\\fnil\\fcharset129 Gulim;}}\r\n"
                     "\\viewkind4\\pard\\plain\\f0\\fs18\r\n";
    const auto headers = headerRows(table);
    for (const QStringList& header : headers) {
        out += rowDef;
        for (const QString& t : header)
            out += "\\pard\\intbl\\qc\\b " + rtfText(t) + "\\b0\\cell\r\n";
        out += "\\row\r\n";
    }
    for (const auto& row : table.rows) {
        out += rowDef;
        for (int c = 0; c < n; ++c) {
            // Every row gets exactly n cells, padded with empty ones, so it matches the shared row
            // definition.
            const GridCell cell = row.value(c);
            out += QByteArray(cell.alignRight ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ") +
                   rtfText(cell.text) + "\\cell\r\n";
        }
        out += "\\row\r\n";
    }
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

bool WriteGridFile(const GridTable& table, GridExportFormat format, const QString& path, QString* error,
                   const QString& title)
{
    QByteArray bytes;
    QString why;
    switch (format) {
    case GridExportFormat::Text: bytes = GridToText(table); break;
    case GridExportFormat::Csv: bytes = GridToCsv(table); break;
    case GridExportFormat::Html:
        // Without a title the page title is the file name without its directory and last
        // extension: "stock.csv.htm" gives "stock.csv".
        bytes = GridToHtml(table, title.isEmpty() ? QFileInfo(path).completeBaseName() : title);
        break;
    case GridExportFormat::Rtf: bytes = GridToRtf(table); break;
    case GridExportFormat::Xls: bytes = GridToXls(table, &why); break;
    }
    // Empty bytes mean the format could not be produced; only the Xls case fills why.
    if (bytes.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QSaveFile file(path);
    // A short write counts as a failure. cancelWriting then drops the temporary data, so an
    // existing target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
