/*
 * Reads a workbook file into the first sheet's cells. ReadWorkbook checks that the path is a
 * regular file within maxFileBytes, reads it whole, and passes the bytes to ReadXlsx or ReadXls
 * according to their leading bytes. The readers collect cells through RowCollector, which keeps
 * rows in a map ordered by row number and, on take, emits only rows with content and then empties
 * itself. ProgressReport turns done/total counts into whole percents. Failed pairs a failure with
 * the message WorkbookFailureMessage gives it.
 */
#include "goods/Workbook.h"

#include "goods/WorkbookParts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace workbook_detail {

void RowCollector::set(int row, int column, TWorkbookCell cell)
{
    // Cells outside [0, columns_) are dropped, so a row never holds more than columns_ cells.
    if (!wants(column))
        return;
    auto it = rows_.find(row);
    // An empty cell never creates a row, but it does blank an earlier value at the same position,
    // so the later of two cells wins.
    if (cell.isEmpty()) {
        if (it != rows_.end())
            it->second[column] = TWorkbookCell{};
        return;
    }
    // A new row starts with columns_ empty cells, so every emitted row has exactly that many.
    if (it == rows_.end())
        it = rows_.emplace(row, QVector<TWorkbookCell>(columns_)).first;
    it->second[column] = std::move(cell);
}

TWorkbookSheet RowCollector::take(const QString& name)
{
    TWorkbookSheet sheet;
    sheet.name = name;
    sheet.rows.reserve(qsizetype(rows_.size()));
    for (auto& [row, cells] : rows_) {
        // A row whose cells were all blanked again is left out.
        if (std::all_of(cells.cbegin(), cells.cend(), [](const TWorkbookCell& c) { return c.isEmpty(); }))
            continue;
        sheet.rows.append(TWorkbookRow{row, std::move(cells)});
    }
    // After take the collector is empty and can collect another sheet.
    rows_.clear();
    return sheet;
}

void ProgressReport::report(qint64 done, qint64 total)
{
    if (!fn_)
        return;
    // A total of zero or less reports 100. Example: done 3 of 7 gives 300 / 7 = 42. Since last_
    // starts at -1, the first call always reports.
    const int percent = total <= 0 ? 100 : int(std::clamp<qint64>(done * 100 / total, 0, 100));
    if (percent != last_) {
        last_ = percent;
        fn_(percent);
    }
}

TWorkbookResult Failed(TWorkbookFailure failure)
{
    TWorkbookResult r;
    r.failure = failure;
    r.message = WorkbookFailureMessage(failure);
    return r;
}

} // namespace workbook_detail

using namespace workbook_detail;

QString WorkbookFailureMessage(TWorkbookFailure failure)
{
    switch (failure) {
    case TWorkbookFailure::None:
        return QString();
    case TWorkbookFailure::Unreadable:
        return QStringLiteral("파일을 읽을 수 없습니다.");
    case TWorkbookFailure::NotWorkbook:
        return QStringLiteral("엑셀 파일(xls, xlsx)이 아닙니다.\r\n"
                              "엑셀에서 열어 Excel 통합 문서(*.xlsx)로 저장한 뒤 다시 읽어 주세요.");
    case TWorkbookFailure::Damaged:
        return QStringLiteral("엑셀 파일이 손상되어 읽을 수 없습니다.");
    case TWorkbookFailure::Encrypted:
        return QStringLiteral("암호가 걸린 엑셀 파일은 읽을 수 없습니다.\r\n"
                              "엑셀에서 암호를 해제하여 저장한 뒤 다시 읽어 주세요.");
    case TWorkbookFailure::NoWorksheet:
        return QStringLiteral("엑셀 파일에 워크시트가 없습니다.");
    case TWorkbookFailure::TooLarge:
        return QStringLiteral("엑셀 파일이 너무 커서 읽을 수 없습니다.");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

QString WorkbookColumnName(int column)
{
    QString name;
    // Bijective base 26. For column 27: n = 28 prepends 'B' ((28-1) % 26 = 1), then n = 27 / 26 =
    // 1 prepends 'A', then n = 0 stops, giving "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

TWorkbookResult ReadWorkbook(const QString& path, const TWorkbookOptions& options)
{
    const QFileInfo info(path);
    // A FIFO or a device would block or never end.
    if (!info.exists() || !info.isFile())
        return Failed(TWorkbookFailure::Unreadable);
    // The declared size is checked before reading, so an oversized file is never loaded.
    if (info.size() > options.maxFileBytes)
        return Failed(TWorkbookFailure::TooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(TWorkbookFailure::Unreadable);
    // readAll sizes its buffer by the file; read(n) would take n bytes of memory first.
    const QByteArray data = file.readAll();
    // The bytes actually read are checked again, since the file can change between the two checks.
    if (data.size() > options.maxFileBytes)
        return Failed(TWorkbookFailure::TooLarge);
    // A read that stopped on an error counts as unreadable, even if some data came back.
    if (file.error() != QFileDevice::NoError)
        return Failed(TWorkbookFailure::Unreadable);
    file.close();

    static const QByteArray zipLocal("PK\x03\x04", 4);
    static const QByteArray zipEmpty("PK\x05\x06", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Only the content decides the format; any other start is NotWorkbook, whatever the extension.
    if (data.startsWith(zipLocal) || data.startsWith(zipEmpty))
        return ReadXlsx(data, options);
    if (data.startsWith(compound))
        return ReadXls(path, data, options);
    return Failed(TWorkbookFailure::NotWorkbook);
}
