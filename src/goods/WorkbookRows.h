#pragma once
#include "app/Money.h"
#include "goods/Workbook.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The goods import's rows: the first worksheet's row 1 holds titles; from row 2 on each row is one
// goods item in nine columns (serial number, name, barcode, size or unit, purchase price, selling
// prices 1 to 3, current stock). Every row is checked before anything is written.

constexpr int kGoodsImportColumns = 9;
// Longest texts kept; longer ones are cut to this many characters.
constexpr int kGoodsImportNameLength = 60;
constexpr int kGoodsImportBarcodeLength = 20;
constexpr int kGoodsImportSpecLength = 60;

// The titles of the nine columns, as the import window's grid shows them.
QStringList GoodsImportTitles();

struct TGoodsImportRow {
    int row = 0;   // sheet row, for messages
    QString goodsName;
    QString barcode;
    QString spec;
    Money inPay;
    Money outPay1;
    Money outPay2;
    Money outPay3;
    int initQty = 0;

    friend bool operator==(const TGoodsImportRow&, const TGoodsImportRow&) = default;
};

struct TGoodsImportCheck {
    enum class Status {
        Ready,        // rows holds every goods item to add
        EmptySheet,   // the sheet has no cells at all
        HeaderOnly,   // nothing below the title row
        Invalid,      // a cell cannot be read; row and column say where
    };
    Status status = Status::Ready;
    QVector<TGoodsImportRow> rows;
    QString message;   // Korean, what the window shows; empty when Ready
    int row = 0;       // Invalid: sheet row
    int column = -1;   // Invalid: column from 0
    bool ok() const { return status == Status::Ready; }
};

// Rows of nine empty cells are passed over. Number columns: an empty cell or "-" is 0, texts may
// carry blanks around the number and "," between groups of three digits, and every number is
// rounded half away from zero to whole won or whole pieces. A text, a boolean, an error value or a
// formula without a stored result in a number column, an error value in a text column, or a
// number beyond the column's range stops the check with a message naming the row and the column.
// Texts longer than the column holds are cut (whole characters, never half of a pair).
TGoodsImportCheck CheckGoodsImportRows(const TWorkbookSheet& sheet);
