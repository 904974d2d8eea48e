/*
 * Writes each fuzz input to one scratch file per process and reads it back through ReadWorkbook
 * with tight limits. Whenever a result breaks a rule the reader should keep, the process aborts,
 * which libFuzzer reports as a crash. Every row must have exactly options.columns cells and a row
 * number in 1..maxRows, and a failed goods import check must carry no rows.
 */
#include "FuzzCommon.h"

#include "goods/Workbook.h"
#include "goods/WorkbookRows.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One file per process, written anew for every input (the .xls reader's library opens a path).
const char* scratchPath()
{
    static char path[] = "/tmp/varen-fuzz-XXXXXX";
    // The lambda runs on the first call only. mkstemp replaces the XXXXXX in place, so every later
    // call returns the same path.
    static const bool made = [] {
        const int fd = mkstemp(path);
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        close(fd);
        std::atexit([] { unlink(path); });
        return true;
    }();
    (void)made;
    return path;
}

} // namespace

void ReadAsWorkbook(const QByteArray& file)
{
    const char* path = scratchPath();
    const int fd = open(path, O_WRONLY | O_TRUNC);
    if (fd < 0 || write(fd, file.constData(), size_t(file.size())) != file.size())
        std::abort();
    close(fd);

    TWorkbookOptions options;
    options.maxPartBytes = 16 << 20;
    options.maxCells = 1 << 20;
    options.maxRows = 100000;
    const TWorkbookResult result = ReadWorkbook(QString::fromLocal8Bit(path), options);
    // A failure always says why; a success says nothing.
    if (result.ok() == !result.message.isEmpty())
        std::abort();
    for (const TWorkbookRow& row : result.sheet.rows) {
        if (row.cells.size() != options.columns || row.row < 1 || row.row > options.maxRows)
            std::abort();
    }
    const TGoodsImportCheck check = CheckGoodsImportRows(result.sheet);
    if (check.ok() == !check.message.isEmpty() || (!check.ok() && !check.rows.isEmpty()))
        std::abort();
}
