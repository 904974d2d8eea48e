#pragma once
#include "controls/GridExport.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QString>

class QPagedPaintDevice;
class QTableView;

struct GridPrintOptions {
    QString title;        // printed above the grid on the first page
    QString jobName;      // print job, PDF title and preview window title; the title when empty
    // The bold line "출력일 : " + now in this format above the grid; no line when empty.
    QString printedOnFormat = QStringLiteral("yyyy-MM-dd");
    QString footer = QStringLiteral("Page. &[Page]");   // centred at the bottom; "&[Page]" = page number
    QString fontFamily = QStringLiteral("새굴림");      // an installed Korean font stands in when missing
    qreal fontPointSize = 9;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// The family used for printing: the one asked for when installed, else the installed Korean font.
QString GridPrintFontFamily(const QString& wanted);

// Paints the table onto the device's pages (it must be on its first, blank page): the title and
// the printed-on line on the first page, the column titles on every page, the footer on every page.
// The columns get their natural widths fitted to the page width (text wraps and rows grow when the
// columns must shrink). Returns the number of pages, 0 when nothing could be painted.
int PaintGridTable(const GridTable& table, QPagedPaintDevice& device, const GridPrintOptions& options);

// Prints the table into a PDF file (all or nothing). On failure returns false and sets *error.
bool PrintGridTableToPdf(const GridTable& table, const GridPrintOptions& options, const QString& path,
                         QString* error = nullptr);

// The print preview of a grid; printing from it goes to any installed printer or to a file.
class GridPrintPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    GridPrintPreview(GridTable table, GridPrintOptions options, QWidget* parent = nullptr);
    const GridTable& table() const { return table_; }
    const GridPrintOptions& options() const { return options_; }

private:
    GridTable table_;
    GridPrintOptions options_;
};

// Shows the preview of what the view shows, modally.
void ShowGridPrintPreview(const QTableView& view, const GridPrintOptions& options, QWidget* parent = nullptr,
                          const GridGroupTitle& groupTitle = {});
