/*
 * Reads and writes the goods catalogue table TB_GOODSCODE. Each public call opens its own unit of
 * work through fb::inTransaction, and a change is announced as TChanges::Kind::Goods only after
 * that unit has returned. FindByBarcode is the one call that keeps a transaction object and a
 * prepared query from one call to the next. Insert and Update both rely on kColumns and valuesOf
 * listing the same columns in the same order, because a value's position in one is its column's
 * position in the other. List, LoadList and GoodsRowAt read the columns of kListSql, while Delete
 * and IsSold look in TB_SALES_DETAIL.
 */
#include "goods/GoodsStore.h"

#include "app/Changes.h"
#include "app/Helpers.h"
#include "app/Refusal.h"
#include "controls/GridModel.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QStringList>
#include <QVariant>

namespace {

// The title of the refusal that Update throws.
const QString kTitle = QStringLiteral("오류 메세지");
// List reads these fields by position and GoodsRowAt reads them by name, so any change to this
// column list must keep both of them in step.
const QString kListSql = QStringLiteral("SELECT GDIDNO, GOODSNAME, GDBARCODE, GDSPEC, GDINPAY, GDOUTPAY1, GDOUTPAY2, "
                                        "GDOUTPAY3, GDINITQTY, GDUYN, AUTOBARCODE FROM TB_GOODSCODE ORDER BY GDIDNO");

// The columns the catalogue writes, and a row's values in that order.
const char* const kColumns[] = {"GOODSNAME", "GDBARCODE", "GDSPEC",    "GDINPAY", "GDOUTPAY1",
                                "GDOUTPAY2", "GDOUTPAY3", "GDINITQTY", "GDUYN",   "AUTOBARCODE"};

// Ten values, one for each kColumns entry. GDIDNO is left out because Insert binds it on its own
// and Update uses it only in the WHERE clause, so Update's diff never compares it.
QVariantList valuesOf(const TGoodsRow& r)
{
    return {r.GOODSNAME,
            r.GDBARCODE,
            r.GDSPEC,
            QVariant::fromValue(r.GDINPAY),
            QVariant::fromValue(r.GDOUTPAY1),
            QVariant::fromValue(r.GDOUTPAY2),
            QVariant::fromValue(r.GDOUTPAY3),
            r.GDINITQTY,
            r.GDUYN,
            r.AUTOBARCODE};
}

// Runs inside the caller's transaction, so Delete checks the same state its DELETE just worked on.
bool goodsExists(fb::Transaction& tr, qint32 goodsNo)
{
    fb::Query q(tr, QStringLiteral("SELECT GDIDNO FROM TB_GOODSCODE WHERE GDIDNO = :GDIDNO"));
    q.param(QStringLiteral("GDIDNO")).setInt(goodsNo);
    return q.fetchOne();
}

} // namespace

namespace GoodsTexts {
QString NameRequired() { return QStringLiteral("상품명은 반드시 입력해야합니다."); }
QString Sold() { return QStringLiteral("판매된 제품은 삭제할수 없습니다.\r\n\r\n사용안함으로 하세요."); }
QString DeleteQuestion(const QString& goodsName) { return goodsName + QStringLiteral(" 제품을 정말로 삭제할까요?"); }
QString GoneElsewhere() { return QStringLiteral("다른 컴퓨터에서 삭제된 상품입니다."); }
} // namespace GoodsTexts

// For 321 the twelve digits are 880000000321, and AppendCheckDigit then adds the last one.
QString AutoBarcode(qint64 goodsNo)
{
    return AppendCheckDigit(QStringLiteral("880") + QString::number(goodsNo).rightJustified(9, u'0'));
}

// A row that asks for the automatic barcode but already has one keeps its own. A row with
// AUTOBARCODE off keeps its barcode even when it is empty.
QString BarcodeToStore(const TGoodsRow& row, qint64 goodsNo)
{
    return row.AUTOBARCODE && row.GDBARCODE.isEmpty() ? AutoBarcode(goodsNo) : row.GDBARCODE;
}

TGoodsStore::TGoodsStore(fb::Attachment& database) : db_(database) {}

// Defaulted here, where fb::Transaction and fb::Query are complete types, so the unique_ptr
// members can be destroyed.
TGoodsStore::~TGoodsStore() = default;

QVector<TGoodsRow> TGoodsStore::List()
{
    // A read-only unit. Field positions 0 to 10 follow the SELECT list of kListSql.
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, kListSql);
        q.execute();
        QVector<TGoodsRow> rows;
        while (q.fetch()) {
            TGoodsRow r;
            r.GDIDNO = q.field(0).toInt();
            r.GOODSNAME = q.field(1).toString();
            r.GDBARCODE = q.field(2).toString();
            r.GDSPEC = q.field(3).toString();
            r.GDINPAY = q.field(4).toMoney();
            r.GDOUTPAY1 = q.field(5).toMoney();
            r.GDOUTPAY2 = q.field(6).toMoney();
            r.GDOUTPAY3 = q.field(7).toMoney();
            r.GDINITQTY = q.field(8).toInt();
            r.GDUYN = q.field(9).toBool();
            r.AUTOBARCODE = q.field(10).toBool();
            rows.push_back(r);
        }
        return rows;
    });
}

int TGoodsStore::LoadList(GridModel& model)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, kListSql);
        return model.loadFromQuery(q, GridModel::ExtraFields::Skip);
    });
}

TGoodsRow GoodsRowAt(const GridModel& model, int row)
{
    const auto v = [&](const char* field) { return model.value(row, QLatin1String(field)); };
    TGoodsRow r;
    r.GDIDNO = v("GDIDNO").toInt();
    r.GOODSNAME = v("GOODSNAME").toString();
    r.GDBARCODE = v("GDBARCODE").toString();
    r.GDSPEC = v("GDSPEC").toString();
    r.GDINPAY = v("GDINPAY").value<Money>();
    r.GDOUTPAY1 = v("GDOUTPAY1").value<Money>();
    r.GDOUTPAY2 = v("GDOUTPAY2").value<Money>();
    r.GDOUTPAY3 = v("GDOUTPAY3").value<Money>();
    r.GDINITQTY = v("GDINITQTY").toInt();
    r.GDUYN = v("GDUYN").toBool();
    r.AUTOBARCODE = v("AUTOBARCODE").toBool();
    return r;
}

qint32 TGoodsStore::Insert(const TGoodsRow& row)
{
    const qint32 id = fb::inTransaction(db_, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        // The number is drawn before the INSERT so that BarcodeToStore can build the automatic
        // barcode from it and put it into the same statement.
        const auto goodsNo = qint32(fb::genId(tr, QStringLiteral("GEN_TB_GOODSCODE_IDNO")));
        TGoodsRow stored = row;
        stored.GDBARCODE = BarcodeToStore(row, goodsNo);
        QStringList names{QStringLiteral("GDIDNO")};
        QStringList params{QStringLiteral(":GDIDNO")};
        // Builds the column list GDIDNO, GOODSNAME and so on, with a parameter of the same name
        // for each column, so the values below bind by name.
        for (const char* c : kColumns) {
            names << QLatin1String(c);
            params << QLatin1Char(':') + QLatin1String(c);
        }
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_GOODSCODE (%1) VALUES (%2)").arg(names.join(u','), params.join(u',')));
        q.param(QStringLiteral("GDIDNO")).setInt(goodsNo);
        const QVariantList values = valuesOf(stored);
        // values[i] belongs to kColumns[i], which only holds while valuesOf keeps kColumns' order.
        for (qsizetype i = 0; i < values.size(); ++i)
            q.param(QLatin1String(kColumns[i])).setValue(values[i]);
        q.execute();
        return goodsNo;
    });
    // Announced after inTransaction has returned, so listeners only hear of a row that was
    // committed.
    TChanges::Announce(TChanges::Kind::Goods, id);
    return id;
}

void TGoodsStore::Update(const TGoodsRow& original, const TGoodsRow& edited)
{
    TGoodsRow target = edited;
    target.GDIDNO = original.GDIDNO;
    // Both the key and the automatic barcode come from original's number, so edited.GDIDNO never
    // changes which row is written.
    target.GDBARCODE = BarcodeToStore(edited, original.GDIDNO);
    const QVariantList before = valuesOf(original);
    const QVariantList after = valuesOf(target);
    QVector<qsizetype> changed;
    // Compares the rows value by value. If only GDSPEC and GDOUTPAY1 differ, changed holds 2 and 4
    // and the statement becomes SET GDSPEC = :GDSPEC, GDOUTPAY1 = :GDOUTPAY1.
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i] != before[i])
            changed << i;
    }
    // When nothing differs there is no transaction and no announcement.
    if (changed.empty())
        return;
    // Another PC saving the same item at once is waited for and the change applied after it.
    fb::inTransaction(db_, fb::WorkOptions::readCommitted(fb::TransactionOptions::kWait, 3), [&](fb::Transaction& tr) {
        QStringList sets;
        for (qsizetype i : changed)
            sets << QStringLiteral("%1 = :%1").arg(QLatin1String(kColumns[i]));
        fb::Query q(tr, QStringLiteral("UPDATE TB_GOODSCODE SET %1 WHERE GDIDNO = :GDIDNO").arg(sets.join(QStringLiteral(", "))));
        q.param(QStringLiteral("GDIDNO")).setInt(original.GDIDNO);
        for (qsizetype i : changed)
            q.param(QLatin1String(kColumns[i])).setValue(after[i]);
        q.execute();
        // No row matched the number, so the item was deleted elsewhere. Throwing leaves the lambda
        // before the announcement below is reached.
        if (q.rowsAffected() == 0)
            throw TRefusal(kTitle, GoodsTexts::GoneElsewhere(), MsgIcon::Warning);
    });
    TChanges::Announce(TChanges::Kind::Goods, original.GDIDNO);
}

std::optional<qint32> TGoodsStore::FindByBarcode(const QString& barcode)
{
    // Only on the first call does the store create its own transaction object and prepare the
    // statement on it. Later scans just rebind the barcode and reuse both.
    if (!scanQuery_) {
        scanTr_ = std::make_unique<fb::Transaction>(db_);
        scanQuery_ = std::make_unique<fb::Query>(*scanTr_, QStringLiteral("SELECT GDIDNO FROM  TB_GOODSCODE WHERE GDBARCODE=:GDBARCODE "));
    }
    return fb::inTransaction(*scanTr_, fb::WorkOptions::readOnly(), [&](fb::Transaction&) -> std::optional<qint32> {
        scanQuery_->param(QStringLiteral("GDBARCODE")).setString(barcode);
        // fetchOne reads only the first matching row, so when barcodes repeat the first one found
        // wins.
        if (!scanQuery_->fetchOne())
            return std::nullopt;
        return scanQuery_->field(0).toInt();
    });
}

bool TGoodsStore::IsSold(qint32 goodsNo)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        // One sales line for the number is enough, since fetchOne stops at the first.
        fb::Query q(tr, QStringLiteral("SELECT SDIDNO FROM TB_SALES_DETAIL WHERE SDGDCODE = :SDGDCODE"));
        q.param(QStringLiteral("SDGDCODE")).setInt(goodsNo);
        return q.fetchOne();
    });
}

TGoodsDeleteResult TGoodsStore::Delete(qint32 goodsNo)
{
    const TGoodsDeleteResult result = fb::inTransaction(db_, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        // The NOT EXISTS test and the delete are a single statement, so no sale can come in
        // between a separate check and the delete.
        fb::Query q(tr, QStringLiteral("DELETE FROM TB_GOODSCODE WHERE GDIDNO = :GDIDNO "
                                       "AND NOT EXISTS (SELECT 1 FROM TB_SALES_DETAIL WHERE SDGDCODE = :GDIDNO)"));
        q.param(QStringLiteral("GDIDNO")).setInt(goodsNo);
        q.execute();
        if (q.rowsAffected() > 0)
            return TGoodsDeleteResult::Deleted;
        // Nothing was deleted. If the row is still there, a sales line protected it; otherwise it
        // was already gone.
        return goodsExists(tr, goodsNo) ? TGoodsDeleteResult::Sold : TGoodsDeleteResult::Gone;
    });
    // Sold and Gone change nothing, so only Deleted is announced.
    if (result == TGoodsDeleteResult::Deleted)
        TChanges::Announce(TChanges::Kind::Goods, goodsNo);
    return result;
}
