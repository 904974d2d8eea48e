#include "goods/GoodsImport.h"

#include "app/Changes.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// A new item is in use and has no automatic barcode, as the catalogue stores one, so that the goods
// searches of the sales and purchase entries offer it.
const QString kInsertSql =
    QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDBARCODE, GDSPEC, GDINPAY, GDOUTPAY1, GDOUTPAY2, "
                   "GDOUTPAY3, GDINITQTY, GDUYN, AUTOBARCODE) VALUES (NEXT VALUE FOR GEN_TB_GOODSCODE_IDNO, "
                   ":GOODSNAME, :GDBARCODE, :GDSPEC, :GDINPAY, :GDOUTPAY1, :GDOUTPAY2, :GDOUTPAY3, :GDINITQTY, 0, 0)");

QString textOf(const std::exception& e)
{
    if (const auto* fe = dynamic_cast<const fb::Error*>(&e))
        return fe->message();
    return QString::fromUtf8(e.what());
}

bool lostConnection(const std::exception& e)
{
    const auto* fe = dynamic_cast<const fb::Error*>(&e);
    return fe && fe->isLostConnection();
}

void rollbackQuietly(fb::Transaction& tr) noexcept
{
    try {
        if (tr.active())
            tr.rollback();
    } catch (...) {
        // The first error is the one reported.
    }
}

void bind(fb::Query& q, const TGoodsImportRow& r)
{
    q.param(QStringLiteral("GOODSNAME")).setString(r.goodsName);
    q.param(QStringLiteral("GDBARCODE")).setString(r.barcode);
    q.param(QStringLiteral("GDSPEC")).setString(r.spec);
    q.param(QStringLiteral("GDINPAY")).setMoney(r.inPay);
    q.param(QStringLiteral("GDOUTPAY1")).setMoney(r.outPay1);
    q.param(QStringLiteral("GDOUTPAY2")).setMoney(r.outPay2);
    q.param(QStringLiteral("GDOUTPAY3")).setMoney(r.outPay3);
    q.param(QStringLiteral("GDINITQTY")).setInt(r.initQty);
}

// An index name as a quoted identifier (names come from the system table, never from the user).
QString quotedName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString GoodsImportDoneText() { return QStringLiteral("데이터 추가 완료"); }

TGoodsImport::TGoodsImport(fb::Attachment& database) : db_(database) {}

TGoodsImportResult TGoodsImport::ImportSheet(const TWorkbookSheet& sheet, const TGoodsImportOptions& options)
{
    TGoodsImportCheck check = CheckGoodsImportRows(sheet);
    if (!check.ok()) {
        TGoodsImportResult result;
        result.status = check.status == TGoodsImportCheck::Status::Invalid ? TGoodsImportResult::Status::Invalid
                                                                            : TGoodsImportResult::Status::NothingToAdd;
        result.row = check.row;
        result.column = check.column;
        result.message = check.message;
        return result;
    }
    return Insert(check.rows, options);
}

TGoodsImportResult TGoodsImport::Insert(const QVector<TGoodsImportRow>& rows, const TGoodsImportOptions& options)
{
    TGoodsImportResult result;
    const int total = int(rows.size());
    result.total = total;
    if (total == 0) {
        result.status = TGoodsImportResult::Status::NothingToAdd;
        result.message = QStringLiteral("추가할 데이터가 없습니다.");
        return result;
    }
    const int batch = std::max(1, options.batchRows);
    const auto report = [&](int done) {
        if (options.progress)
            options.progress(done, total);
    };

    fb::Transaction tr(db_, fb::TransactionOptions::readCommitted());
    fb::Query q(tr, kInsertSql);
    std::optional<int> failedRow;   // index into rows
    QString failure;

    for (int next = 0; next < total && !failedRow; next += batch) {
        const int end = std::min(total, next + batch);
        int written = next;   // rows [next, written) went in within this transaction
        try {
            tr.start();
            for (; written < end; ++written) {
                try {
                    bind(q, rows[written]);
                    q.execute();
                } catch (const std::exception& e) {
                    // The engine undid the refused statement alone; the rows before it stay in
                    // the transaction and are committed below.
                    failedRow = written;
                    failure = textOf(e);
                    break;
                }
                report(written + 1);
            }
            tr.commit();
            result.added += written - next;
        } catch (const std::exception& e) {
            // The batch did not commit: write its rows one by one, so that exactly the rows
            // before the first refused one stay.
            rollbackQuietly(tr);
            if (lostConnection(e) || batch == 1) {
                failedRow = next;
                failure = textOf(e);
                break;
            }
            for (int i = next; i < written; ++i) {
                try {
                    tr.start();
                    bind(q, rows[i]);
                    q.execute();
                    tr.commit();
                    ++result.added;
                    report(i + 1);
                } catch (const std::exception& single) {
                    rollbackQuietly(tr);
                    failedRow = i;
                    failure = textOf(single);
                    break;
                }
            }
            // Every row of the batch went in one by one: the commit's error was the batch's own.
            if (!failedRow && written == end)
                continue;
            if (!failedRow) {
                failedRow = written;
                failure = textOf(e);
            }
        }
    }

    if (result.added > 0)
        TChanges::Announce(TChanges::Kind::Goods, 0);
    if (result.added >= options.statisticsFrom)
        result.statisticsComputed = ComputeStatistics();
    if (failedRow) {
        result.status = TGoodsImportResult::Status::DatabaseError;
        result.row = rows[*failedRow].row;
        const QString kept = result.added > 0 ? QStringLiteral("그 앞의 %1개 상품은 추가되었습니다.").arg(result.added)
                                              : QStringLiteral("아무것도 추가하지 않았습니다.");
        result.message = QStringLiteral("%1행의 상품을 추가하지 못했습니다.\r\n%2\r\n\r\n%3").arg(result.row).arg(failure, kept);
    }
    return result;
}

bool TGoodsImport::ComputeStatistics()
{
    try {
        // No wait: another PC holding the index's row only skips this, never the import.
        fb::inTransaction(db_, fb::WorkOptions::readCommitted(fb::TransactionOptions::kNoWait), [&](fb::Transaction& tr) {
            QStringList names;
            {
                fb::Query q(tr, QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'TB_GOODSCODE'"));
                q.execute();
                while (q.fetch())
                    names << q.field(0).toString().trimmed();
            }
            for (const QString& name : names)
                fb::executeImmediate(tr, QStringLiteral("SET STATISTICS INDEX ") + quotedName(name));
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
