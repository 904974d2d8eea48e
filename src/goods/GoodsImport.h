#pragma once
#include "goods/WorkbookRows.h"

#include <QString>
#include <QVector>
#include <functional>

namespace fb {
class Attachment;
}

// The goods import's writing half: checked rows become new catalogue items.

struct TGoodsImportOptions {
    // Rows per commit. A refused row still keeps exactly the rows before it, as committing each row
    // by itself would; 1 commits each row by itself.
    int batchRows = 500;
    // After at least this many new rows the catalogue's index statistics are computed again.
    int statisticsFrom = 1000;
    // Called with (rows written, rows in all) as the rows go in; may be empty.
    std::function<void(int done, int total)> progress;
};

struct TGoodsImportResult {
    enum class Status {
        Added,           // every row is stored
        NothingToAdd,    // an empty sheet or a title row alone: nothing written
        Invalid,         // a cell cannot be read: nothing written
        DatabaseError,   // the database refused a row: the rows before it are stored
    };
    Status status = Status::Added;
    int added = 0;      // rows stored (after a database error too)
    int total = 0;      // rows the sheet holds
    int row = 0;        // Invalid, DatabaseError: the sheet row
    int column = -1;    // Invalid: the column from 0
    QString message;    // Korean, for the operator; empty when Added
    bool statisticsComputed = false;
    bool ok() const { return status == Status::Added; }
};

// The import into TB_GOODSCODE. Every row of the sheet is checked before the first one is written;
// each new item gets its number from GEN_TB_GOODSCODE_IDNO, is in use and has no automatic barcode.
// Never throws for a database error: the result says how many rows went in and why it stopped.
// Announces TChanges::Kind::Goods once rows were committed.
class TGoodsImport {
public:
    explicit TGoodsImport(fb::Attachment& database);

    // The sheet's rows, checked (CheckGoodsImportRows) and then written.
    TGoodsImportResult ImportSheet(const TWorkbookSheet& sheet, const TGoodsImportOptions& options = {});
    // Rows already checked, written in order.
    TGoodsImportResult Insert(const QVector<TGoodsImportRow>& rows, const TGoodsImportOptions& options = {});

    // Computes the statistics of TB_GOODSCODE's indexes again, in a transaction of its own; false
    // when the database refused (the import stands either way).
    bool ComputeStatistics();

private:
    fb::Attachment& db_;
};

// What the import window shows after rows went in: "데이터 추가 완료".
QString GoodsImportDoneText();
