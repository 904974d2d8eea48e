#pragma once
#include "controls/GridExportTable.h"

#include <QString>
#include <functional>

class QTableView;

// The group title above a column (by the model's column number), for grids with two title levels.
using GridGroupTitle = std::function<QString(int logicalColumn)>;

// What the view shows: its visible columns in screen order, titles from the model's horizontal
// header (a title "group|title" carries its group title, unless groupTitle is given), and every row
// of the view's model in screen order (rows the view hides are left out; a model that fetches
// lazily is fetched to the end). Cell text is the display text; a cell whose edit value is a number
// or Money is marked numeric.
GridTable GridTableFromView(const QTableView& view, const GridGroupTitle& groupTitle = {});

// Writes the view's rows to a file in the format; the file name gets the format's extension by
// GridExportFileName. Returns the path written, or "" after telling the operator why not.
QString ExportGrid(const QTableView& view, GridExportFormat format, const QString& fileName,
                   const GridGroupTitle& groupTitle = {});
// The same for a table already taken.
QString ExportGridTable(const GridTable& table, GridExportFormat format, const QString& fileName);

// The file types of the five-format export dialogs, in the order of GridExportFormatOfFilter.
inline const QString kGridExportFilter = QStringLiteral(
    "텍스트 파일(*.txt)|*.TXT|쉼표 구분자 텍스트 파일 (*.csv)|*.CSV|HTML file (*.htm)|*.HTM|"
    "서식있는 텍스트 파일 (*.rtf)|*.RTF|엑셀(97~2013)(*.xls)|*.xls");
