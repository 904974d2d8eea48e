/*
 * Turns what a QTableView shows into a GridTable and writes it to a file. GridTableFromView reads
 * the model to the end and keeps the visible columns in header order. It splits titles into group
 * and leaf, and copies each visible row's display text, numeric value and alignment. ExportGrid
 * first makes a paged GridModel read all its rows, and stops with a warning if that fails.
 * ExportGridTable then builds the path with the format's extension and warns on write errors. Both
 * return an empty path on any failure.
 */
#include "controls/GridExport.h"

#include "app/Dialogs.h"
#include "app/Money.h"
#include "controls/GridModel.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>

namespace {

// Money becomes its raw value divided by Money::kScale, and the listed integer and floating types
// become doubles. Any other type gives no number, strings and invalid values included.
std::optional<double> numberOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return double(value.value<Money>().raw()) / double(Money::kScale);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

}  // namespace

GridTable GridTableFromView(const QTableView& view, const GridGroupTitle& groupTitle)
{
    GridTable table;
    QAbstractItemModel* model = view.model();
    if (!model)
        return table;
    // A paged list in one insertion rather than page by page.
    if (GridModel* grid = GridModel::underlying(model))
        grid->fetchAll();
    // The loop reads to the end any model that fetches lazily, whether or not it is a GridModel.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());

    const QHeaderView* columnsHeader = view.horizontalHeader();
    QVector<int> columns;
    // Walking visual positions and mapping each to its logical column gives screen order after the
    // user has moved columns.
    for (int visual = 0; visual < columnsHeader->count(); ++visual) {
        const int logical = columnsHeader->logicalIndex(visual);
        if (logical >= 0 && !view.isColumnHidden(logical))
            columns.append(logical);
    }
    for (const int logical : columns) {
        QString title = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        QString group;
        // A given callback decides the group and the header title stays whole. Otherwise "A|B"
        // splits at the first bar, untrimmed, into group "A" and title "B".
        if (groupTitle) {
            group = groupTitle(logical);
        } else if (const qsizetype bar = title.indexOf(u'|'); bar >= 0) {
            group = title.left(bar);
            title = title.mid(bar + 1);
        }
        table.groups.append(group);
        table.titles.append(title);
    }
    // A list holding only empty groups is cleared, so writers see one title level.
    if (!table.hasGroups())
        table.groups.clear();

    const QHeaderView* rowsHeader = view.verticalHeader();
    const int rowCount = model->rowCount();
    table.rows.reserve(rowCount);
    for (int visual = 0; visual < rowCount; ++visual) {
        // The vertical header maps visual rows only when its count matches the model's; otherwise
        // model order is used.
        const int row = rowsHeader->count() == rowCount ? rowsHeader->logicalIndex(visual) : visual;
        if (row < 0 || view.isRowHidden(row))
            continue;
        QVector<GridCell> cells;
        cells.reserve(columns.size());
        for (const int logical : columns) {
            const QModelIndex index = model->index(row, logical);
            GridCell cell;
            cell.text = model->data(index, Qt::DisplayRole).toString();
            cell.number = numberOf(model->data(index, Qt::EditRole));
            const QVariant align = model->data(index, Qt::TextAlignmentRole);
            // An explicit alignment role decides; without one, cells with a number go right.
            cell.alignRight = align.isValid() ? (align.toInt() & Qt::AlignRight) != 0 : cell.number.has_value();
            cells.append(cell);
        }
        table.rows.append(cells);
    }
    return table;
}

QString ExportGridTable(const GridTable& table, GridExportFormat format, const QString& fileName)
{
    const QString path = GridExportFileName(fileName, GridExportExtension(format));
    QString error;
    if (!WriteGridFile(table, format, path, &error)) {
        dialogs().warning(QStringLiteral("저장 오류"), QStringLiteral("파일을 저장하지 못했습니다.\r\n%1\r\n\r\n%2")
                                                          .arg(QDir::toNativeSeparators(path), error));
        return QString();
    }
    return path;
}

QString ExportGrid(const QTableView& view, GridExportFormat format, const QString& fileName,
                   const GridGroupTitle& groupTitle)
{
    // A paged list that cannot be read to the end would leave rows out of the file unnoticed.
    GridModel* grid = GridModel::underlying(view.model());
    // Only a model that still has rows to fetch is read here, and a non-empty fetchError
    // afterwards stops the export before any file is written.
    if (grid && grid->hasMoreRows()) {
        grid->fetchAll();
        if (!grid->fetchError().isEmpty()) {
            const QString path = GridExportFileName(fileName, GridExportExtension(format));
            dialogs().warning(QStringLiteral("저장 오류"), QStringLiteral("파일을 저장하지 못했습니다.\r\n%1\r\n\r\n%2")
                                                              .arg(QDir::toNativeSeparators(path), grid->fetchError()));
            return QString();
        }
    }
    return ExportGridTable(GridTableFromView(view, groupTitle), format, fileName);
}
