#pragma once
// Shared by the two workbook readers; not for other callers (they use Workbook.h).
#include "goods/Workbook.h"

#include <QByteArray>
#include <map>

namespace workbook_detail {

// The rows of the columns read: empty cells and rows without content are left out, a cell given
// twice keeps the later one.
class RowCollector {
public:
    explicit RowCollector(int columns) : columns_(columns) {}
    bool wants(int column) const { return column >= 0 && column < columns_; }
    void set(int row, int column, TWorkbookCell cell);
    TWorkbookSheet take(const QString& name);

private:
    int columns_;
    std::map<int, QVector<TWorkbookCell>> rows_;
};

// Reports whole percents once each.
class ProgressReport {
public:
    explicit ProgressReport(const std::function<void(int)>& fn) : fn_(fn) {}
    void report(qint64 done, qint64 total);

private:
    const std::function<void(int)>& fn_;
    int last_ = -1;
};

TWorkbookResult Failed(TWorkbookFailure failure);

// data: the whole file.
TWorkbookResult ReadXlsx(const QByteArray& data, const TWorkbookOptions& options);
// libfreexl reads the file at path; data is the same file, for what that library leaves out.
TWorkbookResult ReadXls(const QString& path, const QByteArray& data, const TWorkbookOptions& options);

} // namespace workbook_detail
