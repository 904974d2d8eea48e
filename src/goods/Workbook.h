#pragma once
#include <QString>
#include <QVector>
#include <functional>

// The first worksheet of an Excel workbook (.xls: BIFF5/BIFF8 through libfreexl; .xlsx: the zip
// package and its XML), as cells of the first few columns. The format is told by the file's
// content, not by its name. Reading never throws; a file that cannot be read gives a failure with
// the message a window shows.

// One cell as the file stores it.
struct TWorkbookCell {
    enum class Kind {
        Empty,
        Text,
        Number,    // text: the stored value in plain decimals ("1234.5", "8801234567890", "1.5E-7")
        Boolean,   // text: "TRUE" or "FALSE"
        Error,     // text: the error value ("#DIV/0!", "#N/A")
        NoValue,   // a formula whose result the file does not hold
    };
    Kind kind = Kind::Empty;
    QString text;

    // Empty, or a text of no characters.
    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty()); }

    friend bool operator==(const TWorkbookCell&, const TWorkbookCell&) = default;
};

// A sheet row (numbered from 1 as the sheet numbers it) with at least one cell that is not empty
// among the columns read; always exactly that many cells.
struct TWorkbookRow {
    int row = 0;
    QVector<TWorkbookCell> cells;
};

struct TWorkbookSheet {
    QString name;
    QVector<TWorkbookRow> rows;   // in row order; rows without content are left out
};

enum class TWorkbookFailure {
    None,
    Unreadable,     // missing, not a regular file, or the system refused to read it
    NotWorkbook,    // neither an .xls nor an .xlsx file
    Damaged,        // a workbook, but truncated or broken
    Encrypted,      // protected by a password
    NoWorksheet,    // a workbook without a worksheet
    TooLarge,       // beyond the limits below
};

struct TWorkbookResult {
    TWorkbookFailure failure = TWorkbookFailure::None;
    QString message;   // Korean, for the operator; empty on success
    TWorkbookSheet sheet;
    bool ok() const { return failure == TWorkbookFailure::None; }
};

struct TWorkbookOptions {
    int columns = 9;                        // cells kept per row, from column A
    qint64 maxFileBytes = 256ll << 20;      // the file itself
    qint64 maxPartBytes = 1ll << 30;        // one unpacked part of an .xlsx
    int maxRows = 1048576;                  // the largest sheet Excel makes
    qint64 maxCells = 1ll << 24;            // cells an .xls declares over all its sheets (one full sheet)
    // Called with 0..100 as the sheet is read (the window's progress bar); may be empty.
    std::function<void(int percent)> progress;
};

TWorkbookResult ReadWorkbook(const QString& path, const TWorkbookOptions& options = {});

// The Korean message of a failure, as ReadWorkbook gives it.
QString WorkbookFailureMessage(TWorkbookFailure failure);

// Column letters of a 0-based column: 0 → "A", 25 → "Z", 26 → "AA".
QString WorkbookColumnName(int column);
