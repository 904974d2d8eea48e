#include "db/Upgrade.h"

#include "customers/CardNoUniqueness.h"
#include "customers/PhonePieces.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "goods/StockTotals.h"

namespace {

void setVersion(fb::Transaction& tr, qint64 version)
{
    fb::executeImmediate(tr, QStringLiteral("ALTER SEQUENCE GEN_DATA_VERSION RESTART WITH %1").arg(version));
}

std::vector<UpgradeStep> makeSteps()
{
    std::vector<UpgradeStep> steps;

    // 0 -> 1: dormant customers. The flag joins the others as the 0/1 domain; NOT NULL with its default
    // fills the rows already there.
    UpgradeStep v1;
    v1.from = 0;
    v1.schema = [](fb::Transaction& tr) {
        fb::executeImmediate(tr, QStringLiteral(
            "ALTER TABLE TB_CUSTOMER ADD DORMANCY D_BOOLEAN DEFAULT 0 NOT NULL, "
            "ADD LOGIN VARCHAR(20) CHARACTER SET UTF8 COLLATE UTF8, ADD DORMTIME TIMESTAMP"));
    };
    v1.tidy = [](fb::Transaction& tr) { fb::executeImmediate(tr, QStringLiteral("UPDATE TB_CUSTOMER SET DORMANCY = 0")); };
    steps.push_back(std::move(v1));

    // 1 -> 2: whether a customer group is in use is asked of the customers by group; without an index
    // that reads every customer.
    UpgradeStep v2;
    v2.from = 1;
    v2.schema = [](fb::Transaction& tr) {
        fb::executeImmediate(tr, QStringLiteral("CREATE INDEX IX_TB_CUSTOMER_GROUPIDNO ON TB_CUSTOMER (GROUPIDNO)"));
    };
    steps.push_back(std::move(v2));

    // 2 -> 3: one card number, one customer, so two PCs cannot both save the same new card. Refused,
    // naming the numbers, while customers already share one; the program goes on and the next start
    // tries again once they are mended in the customer window.
    UpgradeStep v3;
    v3.from = 2;
    v3.schema = [](fb::Transaction& tr) { AddCardNoUniqueness(tr); };
    steps.push_back(std::move(v3));

    // 3 -> 4: the phone search reads the four-digit pieces of the numbers instead of every customer.
    // The table, its procedure and its trigger come first, so changes made while the pieces of the
    // customers already there are filled in are kept too.
    UpgradeStep v4;
    v4.from = 3;
    v4.schema = [](fb::Transaction& tr) { AddPhonePieces(tr); };
    v4.fill = [](fb::Attachment& db, const UpgradeProgress& progress) { FillPhonePieces(db, progress); };
    v4.fillText = QStringLiteral("전화번호 검색을 준비하고 있습니다.");
    steps.push_back(std::move(v4));

    // 4 -> 5: the stock of a day adds sums per goods item and period instead of reading every line.
    // The table, its procedure and the triggers come first, so that sales saved while the history is
    // summed count too.
    UpgradeStep v5;
    v5.from = 4;
    v5.schema = [](fb::Transaction& tr) { AddStockTotals(tr); };
    v5.fill = [](fb::Attachment& db, const UpgradeProgress& progress) { FillStockTotals(db, progress); };
    v5.fillText = QStringLiteral("재고 합계를 만들고 있습니다.");
    steps.push_back(std::move(v5));

    // A later version adds its step here, and the creation script makes that version.
    return steps;
}

} // namespace

const std::vector<UpgradeStep>& DataUpgradeSteps()
{
    static const std::vector<UpgradeStep> steps = makeSteps();
    return steps;
}

qint64 LatestDataVersion()
{
    const auto& steps = DataUpgradeSteps();
    return steps.empty() ? 1 : steps.back().from + 1;
}

QString UpgradeFailureText(qint64 version)
{
    return QStringLiteral("데이터 호완성 자동 업데이트 오류.\r데이터 베이스 버전 [%1].").arg(version);
}

UpgradeOutcome UpgradeDatabase(fb::Attachment& db, const std::vector<UpgradeStep>& steps,
                               const UpgradeProgressFactory& progress)
{
    UpgradeOutcome out;
    const std::optional<qint64> version = ReadDataVersion(db);
    if (!version)
        return out;
    out.version = *version;
    for (const UpgradeStep& step : steps) {
        if (step.from != out.version)
            continue;
        const qint64 next = step.from + 1;
        try {
            fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
                step.schema(tr);
                if (!step.fill)
                    setVersion(tr, next);
            });
            if (step.fill) {
                const UpgradeProgress report = progress ? progress(step.fillText) : UpgradeProgress();
                step.fill(db, report);
                fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) { setVersion(tr, next); });
            }
        } catch (const std::exception& e) {
            out.failedAt = step.from;
            const auto* fe = dynamic_cast<const fb::Error*>(&e);
            out.error = fe ? fe->message() : QString::fromUtf8(e.what());
            return out;
        }
        out.version = next;
        if (step.tidy) {
            try {
                fb::inTransaction(db, fb::WorkOptions::concurrency(), step.tidy);
            } catch (const std::exception&) {
                // Rolled back; the step is done all the same.
            }
        }
    }
    return out;
}
