/*
 * Renders a GridTable onto paged devices for print preview and PDF output. PaintGridTable measures
 * each column's natural width and picks a scale and column caps so the grid fits the page width.
 * It then lays the rows out top to bottom, starting a new page with the column titles and a footer
 * whenever the next row would cross the body bottom. PrintGridTableToPdf runs it through a
 * QSaveFile, so a failed paint or commit leaves the target path untouched. GridPrintPreview
 * repaints its own copy of the table whenever the dialog asks, and ShowGridPrintPreview first
 * reads a paged model to its end.
 */
#include "controls/GridPrint.h"

#include "app/Clock.h"
#include "app/Dialogs.h"
#include "controls/GridModel.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTableView>
#include <QTextOption>
#include <algorithm>

namespace {

// The Korean font the installation brings; the Windows fonts the windows name are not there.
const QString kInstalledKoreanFont = QStringLiteral("NanumGothic");
// Below this the print would be too small to read; narrower pages make the columns wrap instead.
constexpr qreal kMinScale = 0.6;

// Column widths before the painter is scaled, and the inner margin on every side of a cell, a
// quarter of a body line.
struct Layout {
    QVector<qreal> widths;     // per column, in unscaled device units
    qreal pad = 0;
};

// Every cell is vertically centred and wraps at word boundaries, breaking inside a word only when
// one word is wider than the cell. The same option is used for measuring and for drawing, so
// measured heights match the painted ones.
QTextOption cellOption(Qt::Alignment align)
{
    QTextOption option(align | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Measures against a box 1e6 tall, so only the width limits the text. Empty text still takes one
// font line. A width below 1 is raised to 1, so a column squeezed to nothing still measures.
qreal textHeight(QPainter& painter, const QString& text, qreal width, const QTextOption& option)
{
    if (text.isEmpty())
        return painter.fontMetrics().height();
    return painter.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6), text, option).height();
}

}  // namespace

// Falls back to the installed Korean font only when the wanted family is empty or missing. When
// that font is missing too, wanted is returned unchanged and QFont does its own matching.
QString GridPrintFontFamily(const QString& wanted)
{
    if (!wanted.isEmpty() && QFontDatabase::hasFamily(wanted))
        return wanted;
    if (QFontDatabase::hasFamily(kInstalledKoreanFont))
        return kInstalledKoreanFont;
    return wanted;
}

int PaintGridTable(const GridTable& table, QPagedPaintDevice& device, const GridPrintOptions& options)
{
    // Set before the painter begins, because the paint rect read below depends on the orientation.
    device.setPageOrientation(options.orientation);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;

    const QString family = GridPrintFontFamily(options.fontFamily);
    QFont body(family);
    body.setPointSizeF(options.fontPointSize);
    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSizeF(options.fontPointSize + 5);

    // The printable area in device pixels at the device's horizontal resolution; all layout below
    // works in these units.
    const QSizeF page = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    const int n = table.columnCount();

    // Natural widths: the widest text of each column, no column wider than half the page.
    painter.setFont(body);
    const QFontMetricsF bodyMetrics(body, &device);
    const QFontMetricsF boldMetrics(bold, &device);
    Layout layout;
    layout.pad = bodyMetrics.height() * 0.25;
    layout.widths.resize(n);
    for (int c = 0; c < n; ++c) {
        qreal w = boldMetrics.horizontalAdvance(table.titles.at(c));
        for (const auto& row : table.rows)
            w = std::max(w, bodyMetrics.horizontalAdvance(row.value(c).text));
        // Example: a widest text of 300 with a pad of 10 gives 320, unless half the page width is
        // smaller.
        layout.widths[c] = std::min(w + 2 * layout.pad, page.width() / 2);
    }
    qreal natural = 0;
    for (qreal w : layout.widths)
        natural += w;
    // Kept at least 1 so the divisions below never divide by zero, for instance when the table has
    // no columns.
    natural = std::max<qreal>(natural, 1);

    // Fit to the page width: shrink the whole print down to kMinScale; when that is not enough,
    // narrow the widest columns first (their text wraps) and leave the narrow ones whole. A narrow
    // grid is widened.
    const qreal scale = std::clamp(page.width() / natural, kMinScale, 1.0);
    // Area is the page measured in unscaled units. Example: page width 4000 and natural 5000 give
    // scale 0.8 and an area 5000 wide, so the grid fits. Natural 10000 clamps the scale to 0.6,
    // leaving an area about 6667 wide, so the columns must also be capped. Natural 2000 gives
    // scale 1, and the columns are widened.
    const QSizeF area(page.width() / scale, page.height() / scale);
    if (natural > area.width()) {
        QVector<qreal> sorted = layout.widths;
        std::sort(sorted.begin(), sorted.end());
        // Finds the cap at which the columns narrower than it keep their widths and all wider ones
        // share the rest equally. Example: area 600 and sorted widths 100, 200, 500. At i=0 the
        // candidate is 200 and 100 fits. At i=1 the candidate is 250 and 200 fits. At i=2 the
        // candidate is 300 and 500 does not, so the cap is 300 and the widths total 600.
        qreal cap = area.width() / n;
        qreal below = 0;   // sum of the columns narrower than the cap
        for (int i = 0; i < n; ++i) {
            const qreal candidate = (area.width() - below) / (n - i);
            if (sorted[i] > candidate) {
                cap = candidate;
                break;
            }
            below += sorted[i];
        }
        for (qreal& w : layout.widths)
            w = std::min(w, cap);
    } else {
        // Widens every column in proportion, so the grid spans the whole area width.
        for (qreal& w : layout.widths)
            w *= area.width() / natural;
    }
    // From here on everything is drawn in unscaled units, and the painter shrinks it onto the
    // page.
    painter.scale(scale, scale);

    const qreal lineHeight = bodyMetrics.height();
    const qreal footerHeight = lineHeight * 2;
    // Two body lines at the bottom stay free for the footer, even when no footer text is set.
    const qreal bodyBottom = area.height() - footerHeight;
    // At least one device pixel, plus one for each 150 dpi (4 at 600 dpi), divided by the scale so
    // the line keeps that thickness once the painter scales it.
    const QPen gridPen(Qt::black, std::max<qreal>(1, device.logicalDpiX() / 150.0) / scale);

    // Column titles: a group row (neighbouring columns of one group merged; a column without a
    // group has its title over both rows) and the title row.
    const bool grouped = table.hasGroups();
    painter.setFont(bold);
    qreal titleRowHeight = 0;
    // The title row is as tall as the tallest title wrapped to its column's inner width.
    for (int c = 0; c < n; ++c)
        titleRowHeight = std::max(titleRowHeight, textHeight(painter, table.titles.at(c),
                                                             layout.widths[c] - 2 * layout.pad,
                                                             cellOption(Qt::AlignHCenter)));
    titleRowHeight += 2 * layout.pad;
    // The group row exists only when the table has groups, and it is one line tall.
    const qreal groupRowHeight = grouped ? lineHeight + 2 * layout.pad : 0;
    const qreal headerHeight = groupRowHeight + titleRowHeight;

    // Header cells get a grey fill. The text is inset by the pad and wrapped with the same option
    // used to measure it.
    auto drawCell = [&](const QRectF& rect, const QString& text, Qt::Alignment align, bool header) {
        if (header)
            painter.fillRect(rect, QColor(230, 230, 230));
        painter.setPen(gridPen);
        painter.drawRect(rect);
        painter.setPen(Qt::black);
        painter.drawText(rect.adjusted(layout.pad, layout.pad, -layout.pad, -layout.pad), text, cellOption(align));
    };
    // Walks the columns left to right. A column without a group gets one cell spanning the full
    // header height. A run of neighbouring columns with the same group name gets its own title
    // cells in the lower row, under one group cell as wide as the whole run. Returns the y just
    // below the header.
    auto drawHeader = [&](qreal y) {
        painter.setFont(bold);
        qreal x = 0;
        for (int c = 0; c < n;) {
            const QString group = grouped ? table.groups.value(c) : QString();
            if (group.isEmpty()) {
                drawCell(QRectF(x, y, layout.widths[c], headerHeight), table.titles.at(c), Qt::AlignHCenter, true);
                x += layout.widths[c];
                ++c;
                continue;
            }
            qreal spanWidth = 0;
            qreal cx = x;
            int c2 = c;
            for (; c2 < n && table.groups.value(c2) == group; ++c2) {
                drawCell(QRectF(cx, y + groupRowHeight, layout.widths[c2], titleRowHeight), table.titles.at(c2),
                         Qt::AlignHCenter, true);
                cx += layout.widths[c2];
                spanWidth += layout.widths[c2];
            }
            drawCell(QRectF(x, y, spanWidth, groupRowHeight), group, Qt::AlignHCenter, true);
            x = cx;
            c = c2;
        }
        return y + headerHeight;
    };
    int pageNo = 1;
    // Replaces every "&[Page]" with the current pageNo and draws the text in the bottom 1.2 lines
    // of the area.
    auto drawFooter = [&] {
        if (options.footer.isEmpty())
            return;
        painter.setFont(body);
        painter.setPen(Qt::black);
        QString text = options.footer;
        text.replace(QLatin1String("&[Page]"), QString::number(pageNo));
        painter.drawText(QRectF(0, area.height() - lineHeight * 1.2, area.width(), lineHeight * 1.2), text,
                         QTextOption(Qt::AlignHCenter | Qt::AlignBottom));
    };

    // First page: the title and the printed-on line.
    qreal y = 0;
    // The title appears on the first page only. It wraps across the full width and is followed by
    // a gap of half a line.
    if (!options.title.isEmpty()) {
        painter.setFont(titleFont);
        QTextOption centred(Qt::AlignHCenter | Qt::AlignTop);
        centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const qreal h = textHeight(painter, options.title, area.width(), centred);
        painter.drawText(QRectF(0, y, area.width(), h), options.title, centred);
        y += h + lineHeight * 0.5;
    }
    if (!options.printedOnFormat.isEmpty()) {
        painter.setFont(bold);
        // The time comes from the application's Clock, formatted with the caller's format string.
        const QString line = QStringLiteral("출력일 : ") + Clock::instance().now().toString(options.printedOnFormat);
        painter.drawText(QRectF(0, y, area.width(), lineHeight), line, QTextOption(Qt::AlignLeft | Qt::AlignTop));
        y += lineHeight * 1.5;
    }
    y = drawHeader(y);

    painter.setFont(body);
    // A row is never taller than the page body under the header, so after a page break it always
    // fits.
    const qreal maxRowHeight = bodyBottom - headerHeight;
    // The first row on each page is drawn there even when it runs past bodyBottom, which can
    // happen below the title on page one. This keeps a page break from ever being followed by
    // another one.
    bool rowOnPage = false;
    for (const auto& row : table.rows) {
        painter.setFont(body);
        qreal h = lineHeight;
        for (int c = 0; c < n; ++c) {
            const GridCell cell = row.value(c);
            h = std::max(h, textHeight(painter, cell.text, layout.widths[c] - 2 * layout.pad,
                                       cellOption(cell.alignRight ? Qt::AlignRight : Qt::AlignLeft)));
        }
        h = std::min(h + 2 * layout.pad, maxRowHeight);   // a row longer than a page is cut
        // Closes the filled page with its footer before moving on. When newPage fails, painting
        // stops and the pages made so far are still reported.
        if (y + h > bodyBottom && rowOnPage) {
            drawFooter();
            if (!device.newPage())
                break;
            ++pageNo;
            y = drawHeader(0);
            rowOnPage = false;
        }
        // A page break left the bold header font set.
        painter.setFont(body);
        qreal x = 0;
        for (int c = 0; c < n; ++c) {
            const GridCell cell = row.value(c);
            painter.save();
            // Clips each cell so the text of a cut row cannot spill into its neighbours; restore
            // drops the clip before the next cell.
            painter.setClipRect(QRectF(x, y, layout.widths[c], h));
            drawCell(QRectF(x, y, layout.widths[c], h), cell.text, cell.alignRight ? Qt::AlignRight : Qt::AlignLeft,
                     false);
            painter.restore();
            x += layout.widths[c];
        }
        y += h;
        rowOnPage = true;
    }
    drawFooter();
    painter.end();
    // At least 1 once the painter has begun, even for a table without rows.
    return pageNo;
}

bool PrintGridTableToPdf(const GridTable& table, const GridPrintOptions& options, const QString& path,
                         QString* error)
{
    // QSaveFile writes to a temporary file and replaces the file at path only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    int pages = 0;
    {
        // The writer lives only in this block, so it is gone before the file is committed or
        // cancelled.
        QPdfWriter writer(&file);
        writer.setTitle(options.jobName.isEmpty() ? options.title : options.jobName);
        writer.setCreator(QStringLiteral("Varen"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        pages = PaintGridTable(table, writer, options);
    }
    // Zero pages means the painter could not begin. Either failure cancels the write, so an
    // existing file at path stays as it was.
    if (pages == 0 || !file.commit()) {
        if (error)
            *error = pages == 0 ? QStringLiteral("cannot paint") : file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// The table and options are moved into members, and the lambda repaints from them each time the
// dialog emits paintRequested.
GridPrintPreview::GridPrintPreview(GridTable table, GridPrintOptions options, QWidget* parent)
    : QPrintPreviewDialog(parent), table_(std::move(table)), options_(std::move(options))
{
    setObjectName(QStringLiteral("GridPrintPreview"));
    const QString job = options_.jobName.isEmpty() ? options_.title : options_.jobName;
    QPrinter* p = printer();
    p->setDocName(job);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(options_.orientation);
    setWindowTitle(job);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PaintGridTable(table_, *target, options_); });
}

void ShowGridPrintPreview(const QTableView& view, const GridPrintOptions& options, QWidget* parent,
                          const GridGroupTitle& groupTitle)
{
    // A paged list that cannot be read to the end is not printed as if it were whole.
    GridModel* grid = GridModel::underlying(view.model());
    // The model may not be backed by a GridModel, in which case nothing is fetched.
    if (grid && grid->hasMoreRows()) {
        grid->fetchAll();
        if (!grid->fetchError().isEmpty()) {
            dialogs().warning(QStringLiteral("출력 오류"),
                              QStringLiteral("목록을 끝까지 읽지 못해 출력하지 않았습니다.\r\n\r\n%1").arg(grid->fetchError()));
            return;
        }
    }
    // Built from the view after the fetch, so it holds every row. The preview is on the stack, and
    // exec blocks until it closes.
    GridPrintPreview preview(GridTableFromView(view, groupTitle), options, parent);
    preview.exec();
}
