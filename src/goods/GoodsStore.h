#pragma once
#include "app/Money.h"

#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class GridModel;
namespace fb {
class Attachment;
class Query;
class Transaction;
}

// One goods item of the catalogue (TB_GOODSCODE).
struct TGoodsRow {
    qint32 GDIDNO = 0;         // 0 until stored
    QString GOODSNAME;
    QString GDBARCODE;
    QString GDSPEC;
    Money GDINPAY;             // purchase price, also the price stock is valued at
    Money GDOUTPAY1;           // selling prices of the tiers 1-3
    Money GDOUTPAY2;
    Money GDOUTPAY3;
    qint32 GDINITQTY = 0;      // opening stock
    bool GDUYN = false;        // retired: not offered by the goods searches
    bool AUTOBARCODE = false;  // an empty barcode is filled by AutoBarcode

    friend bool operator==(const TGoodsRow&, const TGoodsRow&) = default;
};

enum class TGoodsDeleteResult {
    Deleted,
    Sold,   // a sales line uses the goods: nothing deleted
    Gone,   // deleted elsewhere already
};

// Texts the catalogue shows; the store and the window share them.
namespace GoodsTexts {
QString NameRequired();   // "상품명은 반드시 입력해야합니다."
QString Sold();           // "판매된 제품은 삭제할수 없습니다.\r\n\r\n사용안함으로 하세요."
QString DeleteQuestion(const QString& goodsName);
QString GoneElsewhere();  // an edited item that another PC deleted
} // namespace GoodsTexts

// The automatic barcode of goods number n: "880", n zero-padded to nine digits, and the EAN-13
// check digit. 1 → 8800000000015, 321 → 8800000003214.
QString AutoBarcode(qint64 goodsNo);

// The barcode a row is stored with: its own, or the automatic one when it has none and asks for it.
QString BarcodeToStore(const TGoodsRow& row, qint64 goodsNo);

// The row `row` of a model that LoadList filled (a column it lacks gives the default value).
TGoodsRow GoodsRowAt(const GridModel& model, int row);

// The goods catalogue. Each call is one unit of work; database errors are thrown as fb::Error, refused
// changes as TRefusal. Changes are announced after their commit (TChanges::Kind::Goods).
class TGoodsStore {
public:
    explicit TGoodsStore(fb::Attachment& database);
    ~TGoodsStore();
    TGoodsStore(const TGoodsStore&) = delete;
    TGoodsStore& operator=(const TGoodsStore&) = delete;

    // Every goods item, by number.
    QVector<TGoodsRow> List();
    // The same into `model` in one read (fields as in TGoodsRow; fields without a column are left
    // out). Returns the number of rows.
    int LoadList(GridModel& model);

    // Stores a new item under a number drawn from GEN_TB_GOODSCODE_IDNO first, so that its automatic
    // barcode goes into the same INSERT. Returns the number.
    qint32 Insert(const TGoodsRow& row);
    // Writes the columns in which `edited` differs from `original` (as the window read it), so that
    // another PC's change of other columns survives; an automatic barcode goes into the same UPDATE.
    // An item deleted elsewhere is refused.
    void Update(const TGoodsRow& original, const TGoodsRow& edited);

    // The number of the first item with exactly this barcode (a scan), or nothing. The statement
    // stays prepared for the next scan.
    std::optional<qint32> FindByBarcode(const QString& barcode);

    // A sales line uses the item.
    bool IsSold(qint32 goodsNo);
    // Deletes the item only where no sales line uses it, in one statement, so that a sale made after
    // IsSold was asked keeps its goods.
    TGoodsDeleteResult Delete(qint32 goodsNo);

private:
    fb::Attachment& db_;
    std::unique_ptr<fb::Transaction> scanTr_;
    std::unique_ptr<fb::Query> scanQuery_;
};
