/*
 * Loads, registers, updates and deletes customer rows in TB_CUSTOMER, plus their photos in
 * TB_IMAGES. Each public method is one unit of work through fb::inTransaction. Register, Save and
 * Delete go through runSave, which turns a card-number index refusal into TDuplicateCard and a
 * locked row into the busy refusal. Duplicate cards are caught twice: once by a count inside the
 * save's transaction, and once by the unique index for two PCs racing. Only after a committed
 * register, save or delete is the change announced through TChanges. Photos are stored as JPEG
 * frames built by CustomerPhotoJpeg.
 */
#include "customers/CustomerStore.h"

#include "app/Changes.h"
#include "app/Clock.h"
#include "app/ConfigFiles.h"
#include "customers/CardNoUniqueness.h"
#include "db/Dm.h"
#include "db/fb/Error.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "office/Anniversary.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// readCustomer reads exactly these columns by name, so a column added here needs a matching read
// there.
const QString kColumns = QStringLiteral(
    "CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, HOMETEL, HP, HOMEZIPCODE, HOMEJUSO1, HOMEJUSO2, OFFICENAME, "
    "OFFPOSITION, OFFICETEL, OFFICEEX, OFFICEZIPCODE, OFFICEJUSO1, OFFICEJUSO2, CARNUMBER, BIRTHDAY, MARRYDAY, "
    "BSL, MSL, YBIRTHDAY, YMARRYDAY, NAI, FM, TOTAMOUNT, MISUPAY, BONUSPOINT, ORDCNT, ISSUEDCNT, REGDATE, "
    "LASTORDER, EMAIL, DMSMS, DMEMAIL, DMPOST, DMTO, PICINDX, MEMO1");

// The columns the window edits; written on every save.
const char* const kEdited[] = {"GROUPIDNO", "CARDNO", "CUSTNAME", "HOMETEL", "HP", "HOMEZIPCODE", "HOMEJUSO1",
                               "HOMEJUSO2", "OFFICENAME", "OFFPOSITION", "OFFICETEL", "OFFICEEX", "OFFICEZIPCODE",
                               "OFFICEJUSO1", "OFFICEJUSO2", "CARNUMBER", "BIRTHDAY", "MARRYDAY", "BSL", "MSL",
                               "NAI", "FM", "EMAIL", "DMSMS", "DMEMAIL", "DMPOST", "DMTO", "MEMO1"};

// The conversion is Latin-1, so it is only for the ASCII SQL and parameter names used here.
QString S(const char* s) { return QString::fromLatin1(s); }

// Binds one parameter for each kEdited column. Register and Save build their SQL from kEdited, so
// each name bound here exists in both statements. A missing group or age goes in as NULL, and an
// invalid date as an empty QDateTime.
void bindEdited(fb::Query& q, const TCustomer& c)
{
    if (c.GroupIdNo)
        q.param(S("GROUPIDNO")).setInt(*c.GroupIdNo);
    else
        q.param(S("GROUPIDNO")).setNull();
    q.param(S("CARDNO")).setString(c.CardNo);
    q.param(S("CUSTNAME")).setString(c.CustName);
    q.param(S("HOMETEL")).setString(c.HomeTel);
    q.param(S("HP")).setString(c.Hp);
    q.param(S("HOMEZIPCODE")).setString(c.HomeZipCode);
    q.param(S("HOMEJUSO1")).setString(c.HomeJuso1);
    q.param(S("HOMEJUSO2")).setString(c.HomeJuso2);
    q.param(S("OFFICENAME")).setString(c.OfficeName);
    q.param(S("OFFPOSITION")).setString(c.OffPosition);
    q.param(S("OFFICETEL")).setString(c.OfficeTel);
    q.param(S("OFFICEEX")).setString(c.OfficeEx);
    q.param(S("OFFICEZIPCODE")).setString(c.OfficeZipCode);
    q.param(S("OFFICEJUSO1")).setString(c.OfficeJuso1);
    q.param(S("OFFICEJUSO2")).setString(c.OfficeJuso2);
    q.param(S("CARNUMBER")).setString(c.CarNumber);
    q.param(S("BIRTHDAY")).setDateTime(c.BirthDay.isValid() ? c.BirthDay.startOfDay() : QDateTime());
    q.param(S("MARRYDAY")).setDateTime(c.MarryDay.isValid() ? c.MarryDay.startOfDay() : QDateTime());
    q.param(S("BSL")).setString(c.Bsl);
    q.param(S("MSL")).setString(c.Msl);
    if (c.Nai)
        q.param(S("NAI")).setInt(*c.Nai);
    else
        q.param(S("NAI")).setNull();
    q.param(S("FM")).setString(c.Fm);
    q.param(S("EMAIL")).setString(c.Email);
    q.param(S("DMSMS")).setBool(c.DmSms);
    q.param(S("DMEMAIL")).setBool(c.DmEmail);
    q.param(S("DMPOST")).setBool(c.DmPost);
    q.param(S("DMTO")).setInt(c.DmTo);
    q.param(S("MEMO1")).setString(c.Memo1);
}

// A NULL date reads as an invalid QDate, the same value bindEdited turns back into an empty date.
QDate dateOf(const fb::Field& f) { return f.isNull() ? QDate() : f.toDateTime().date(); }

TCustomer readCustomer(const fb::Query& q)
{
    TCustomer c;
    c.CustomerIdNo = q.field(S("CUSTOMERIDNO")).toInt();
    if (!q.field(S("GROUPIDNO")).isNull())
        c.GroupIdNo = q.field(S("GROUPIDNO")).toInt();
    c.CardNo = q.field(S("CARDNO")).toString();
    c.CustName = q.field(S("CUSTNAME")).toString();
    c.HomeTel = q.field(S("HOMETEL")).toString();
    c.Hp = q.field(S("HP")).toString();
    c.HomeZipCode = q.field(S("HOMEZIPCODE")).toString();
    c.HomeJuso1 = q.field(S("HOMEJUSO1")).toString();
    c.HomeJuso2 = q.field(S("HOMEJUSO2")).toString();
    c.OfficeName = q.field(S("OFFICENAME")).toString();
    c.OffPosition = q.field(S("OFFPOSITION")).toString();
    c.OfficeTel = q.field(S("OFFICETEL")).toString();
    c.OfficeEx = q.field(S("OFFICEEX")).toString();
    c.OfficeZipCode = q.field(S("OFFICEZIPCODE")).toString();
    c.OfficeJuso1 = q.field(S("OFFICEJUSO1")).toString();
    c.OfficeJuso2 = q.field(S("OFFICEJUSO2")).toString();
    c.CarNumber = q.field(S("CARNUMBER")).toString();
    c.BirthDay = dateOf(q.field(S("BIRTHDAY")));
    c.MarryDay = dateOf(q.field(S("MARRYDAY")));
    c.Bsl = q.field(S("BSL")).toString();
    c.Msl = q.field(S("MSL")).toString();
    c.YBirthDay = dateOf(q.field(S("YBIRTHDAY")));
    c.YMarryDay = dateOf(q.field(S("YMARRYDAY")));
    if (!q.field(S("NAI")).isNull())
        c.Nai = q.field(S("NAI")).toInt();
    c.Fm = q.field(S("FM")).toString();
    c.TotAmount = q.field(S("TOTAMOUNT")).toMoney();
    c.MisuPay = q.field(S("MISUPAY")).toMoney();
    c.BonusPoint = q.field(S("BONUSPOINT")).toMoney();
    c.OrdCnt = q.field(S("ORDCNT")).toInt();
    c.IssuedCnt = q.field(S("ISSUEDCNT")).toInt();
    c.RegDate = q.field(S("REGDATE")).toDateTime();
    c.LastOrder = q.field(S("LASTORDER")).toDateTime();
    c.Email = q.field(S("EMAIL")).toString();
    c.DmSms = q.field(S("DMSMS")).toBool();
    c.DmEmail = q.field(S("DMEMAIL")).toBool();
    c.DmPost = q.field(S("DMPOST")).toBool();
    c.DmTo = q.field(S("DMTO")).toInt();
    c.PicIndx = q.field(S("PICINDX")).toInt();
    c.Memo1 = q.field(S("MEMO1")).toString();
    return c;
}

// A name of blanks only counts as empty. The check runs before any transaction is opened.
void refuseBlankName(const TCustomer& c)
{
    if (c.CustName.trimmed().isEmpty())
        throw TRefusal(CustomerTexts::SaveTitle(), CustomerTexts::EmptyName());
}

// The group may have been deleted on another PC since the drop-down was filled.
void checkGroup(fb::Transaction& tr, const TCustomer& c)
{
    // No group means there is nothing that could have been deleted.
    if (!c.GroupIdNo)
        return;
    fb::Query q(tr, S("SELECT 1 FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = :ID"));
    q.param(S("ID")).setInt(*c.GroupIdNo);
    if (!q.fetchOne())
        throw TRefusal(CustomerTexts::SaveTitle(),
                       QStringLiteral("선택한 그룹이 다른 컴퓨터에서 삭제되었습니다.\r\n그룹을 다시 선택하세요."));
}

// Inside the save's transaction, so a refused number is never stored.
void checkCard(fb::Transaction& tr, const TCustomer& c)
{
    // An empty number is no card, matching the index's NULLIF, so any number of customers may have
    // one.
    if (c.CardNo.isEmpty())
        return;
    fb::Query q(tr, S("SELECT COUNT(*) AS CNT FROM TB_CUSTOMER WHERE CARDNO = :CARDNO AND CUSTOMERIDNO <> :ID"));
    q.param(S("CARDNO")).setString(c.CardNo);
    // Leaving out the customer's own row lets a save with an unchanged card pass. In Register the
    // new id matches no row yet.
    q.param(S("ID")).setInt(c.CustomerIdNo);
    if (q.fetchOne() && q.field(S("CNT")).toInt64() > 0)
        throw TDuplicateCard();
}

// This year's date of `date` in `mark`'s reckoning; invalid when it cannot be formed.
QDate thisYears(const QDate& date, const QString& mark)
{
    if (!date.isValid())
        return {};
    // The year comes from Clock, so tests that fix the clock also fix these dates.
    return ThisYearsDate(date, ReckoningOf(mark), Clock::instance().today().year());
}

// Runs a customer save; a row held past the sales' wait becomes the busy message, a unique-index
// refusal of the card number the duplicate card.
template <class F>
auto runSave(fb::Attachment& db, const QString& title, F&& work)
{
    try {
        return fb::inTransaction(db, CustomerSaveOptions(), std::forward<F>(work));
    } catch (const fb::Error& e) {
        // Other unique keys raise DuplicateKey too, so only a message naming the card index
        // becomes the duplicate card.
        if (e.kind() == fb::ErrorKind::DuplicateKey && e.message().contains(CardNoIndexName(), Qt::CaseInsensitive))
            throw TDuplicateCard();
        if (IsCustomerBusy(e))
            throw CustomerBusyRefusal(title);
        // Any other database error goes to the caller unchanged.
        throw;
    }
}

} // namespace

namespace CustomerTexts {
QString SaveTitle() { return QStringLiteral("고객정보 저장 오류"); }
QString EmptyName() { return QStringLiteral("성명은 반드시 입력해야합니다."); }
QString CardTitle() { return QStringLiteral("카드번호 입력 오류"); }
QString DuplicateCard() { return QStringLiteral("입력한 카드 번호가  중복되었습니다.\r\n\r\n확인 후 변경하세요.. "); }
QString DeleteTitle() { return QStringLiteral("고객 삭제 오류"); }
QString CardNoTitle() { return QStringLiteral("카드번호 만들기 확인"); }
} // namespace CustomerTexts

// Carries the card title and duplicate message, so the windows show it like any other refusal.
TDuplicateCard::TDuplicateCard() : TRefusal(CustomerTexts::CardTitle(), CustomerTexts::DuplicateCard()) {}

// Pads a typed number with leading zeros up to `length`. For example, " 123 " with 6 gives
// "000123". An empty text, or one of `length` or more, comes back trimmed only.
QString PaddedCardNo(const QString& typed, int length)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() >= length)
        return t;
    return QString(length - t.size(), QLatin1Char('0')) + t;
}

// For example, n = 42 with length 8 gives "9" + "0000042" = "90000042". rightJustified never cuts,
// so a number with more digits gives a longer result, and n < 1 gives an empty text.
QString GeneratedCardNo(qint64 n, int length)
{
    if (n < 1)
        return {};
    return QLatin1Char('9') + QString::number(n).rightJustified(qMax(0, length - 1), QLatin1Char('0'));
}

int CardNoLength() { return VarenConf::ReaderLength.read(); }

// Stretches the picture over a white 240×300 16-bit frame, ignoring its aspect ratio, and encodes
// that as JPEG. A null picture or a failed encoding gives an empty array.
QByteArray CustomerPhotoJpeg(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QImage frame(240, 300, QImage::Format_RGB16);
    frame.fill(Qt::white);
    {
        // The painter lives in its own block so it has finished with the frame before the frame is
        // saved.
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame.rect(), picture);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!frame.save(&buffer, "JPEG"))
        return {};
    return jpeg;
}

// An exact match on the stored name, with no dormancy filter, so dormant customers count too.
bool TCustomerStore::NameExists(const QString& name)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT CUSTOMERIDNO FROM  TB_CUSTOMER WHERE CUSTNAME=:CUSTNAME"));
        q.param(QStringLiteral("CUSTNAME")).setString(name);
        return q.fetchOne();
    });
}

std::optional<TCardHolder> TCustomerStore::FindCustomerbyCard(const QString& cardNo)
{
    // The engine compares texts padded with blanks, so a blank number would meet every empty one.
    if (cardNo.trimmed().isEmpty())
        return std::nullopt;
    // If several customers still share the number, the lowest customer number wins. Dormant
    // holders are returned with their flag.
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) -> std::optional<TCardHolder> {
        fb::Query q(tr, S("SELECT FIRST 1 CUSTOMERIDNO, DORMANCY FROM TB_CUSTOMER WHERE CARDNO = :CARDNO "
                          "ORDER BY CUSTOMERIDNO"));
        q.param(S("CARDNO")).setString(cardNo);
        if (!q.fetchOne())
            return std::nullopt;
        return TCardHolder{q.field(S("CUSTOMERIDNO")).toInt(), q.field(S("DORMANCY")).toBool()};
    });
}

// No row gives std::nullopt, for example after the customer was deleted on another PC.
std::optional<TCustomer> TCustomerStore::Load(qint32 customerId)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) -> std::optional<TCustomer> {
        fb::Query q(tr, QStringLiteral("SELECT %1 FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :CUSTOMERIDNO").arg(kColumns));
        q.param(S("CUSTOMERIDNO")).setInt(customerId);
        if (!q.fetchOne())
            return std::nullopt;
        return readCustomer(q);
    });
}

// Returns the new customer number. The name is refused before anything reaches the database, and
// the number comes from the generator inside the save's transaction.
qint32 TCustomerStore::Register(const TCustomer& customer, bool checkCardNo, qint32 level)
{
    refuseBlankName(customer);
    const qint32 id = runSave(db_, CustomerTexts::SaveTitle(), [&](fb::Transaction& tr) {
        // Works on a copy, so the caller's customer keeps its fields and gets the number only
        // through the return value.
        TCustomer c = customer;
        checkGroup(tr, c);
        fb::Query gen(tr, S("SELECT GEN_ID(GEN_TB_CUSTOMER_IDNO, 1) AS ID FROM RDB$DATABASE"));
        gen.fetchOne();
        c.CustomerIdNo = gen.field(S("ID")).toInt();
        if (checkCardNo)
            checkCard(tr, c);
        // This year's date replaces the caller's only when it can be formed; otherwise the value
        // given is written as it is.
        if (const QDate y = thisYears(c.BirthDay, c.Bsl); y.isValid())
            c.YBirthDay = y;
        if (const QDate y = thisYears(c.MarryDay, c.Msl); y.isValid())
            c.YMarryDay = y;
        // Only level 1 may start a customer with points and counts; anyone else starts at zero.
        // TOTAMOUNT and MISUPAY always start at zero.
        if (level != 1) {
            c.BonusPoint = Money();
            c.OrdCnt = 0;
            c.IssuedCnt = 0;
        }
        QStringList cols{S("CUSTOMERIDNO"), S("YBIRTHDAY"), S("YMARRYDAY"), S("TOTAMOUNT"), S("MISUPAY"),
                         S("BONUSPOINT"), S("ORDCNT"), S("ISSUEDCNT"), S("REGDATE"), S("LASTORDER"), S("PICINDX")};
        for (const char* col : kEdited)
            cols << S(col);
        QStringList params;
        for (const QString& col : cols)
            params << QLatin1Char(':') + col;
        // The column list and the parameter list come from the same `cols`, so the VALUES line up
        // with the columns by construction.
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_CUSTOMER (%1) VALUES (%2)").arg(cols.join(S(", ")), params.join(S(", "))));
        q.param(S("CUSTOMERIDNO")).setInt(c.CustomerIdNo);
        q.param(S("YBIRTHDAY")).setDateTime(c.YBirthDay.isValid() ? c.YBirthDay.startOfDay() : QDateTime());
        q.param(S("YMARRYDAY")).setDateTime(c.YMarryDay.isValid() ? c.YMarryDay.startOfDay() : QDateTime());
        q.param(S("TOTAMOUNT")).setMoney(Money());
        q.param(S("MISUPAY")).setMoney(Money());
        q.param(S("BONUSPOINT")).setMoney(c.BonusPoint);
        q.param(S("ORDCNT")).setInt(c.OrdCnt);
        q.param(S("ISSUEDCNT")).setInt(c.IssuedCnt);
        q.param(S("REGDATE")).setDateTime(c.RegDate);
        q.param(S("LASTORDER")).setDateTime(c.LastOrder);
        q.param(S("PICINDX")).setInt(c.PicIndx);
        bindEdited(q, c);
        q.execute();
        return c.CustomerIdNo;
    });
    // Reached only when the transaction committed; a thrown refusal skips the announcement.
    TChanges::Announce(TChanges::Kind::Customer, id);
    return id;
}

// `loaded` is the row as the window read it and `edited` is what it holds now. Running fields are
// written as differences from `loaded`, not as values.
void TCustomerStore::Save(const TCustomer& loaded, const TCustomer& edited, bool checkCardNo, qint32 level)
{
    refuseBlankName(edited);
    // Any change to points, counts or the two dates needs level 1, checked before the database is
    // touched.
    const bool runningChanged = edited.BonusPoint != loaded.BonusPoint || edited.OrdCnt != loaded.OrdCnt
                                || edited.IssuedCnt != loaded.IssuedCnt || edited.RegDate != loaded.RegDate
                                || edited.LastOrder != loaded.LastOrder;
    if (runningChanged && level != 1)
        throw TRefusal(CustomerTexts::SaveTitle(),
                       QStringLiteral("적립금, 횟수와 날짜는 관리자만 수정할 수 있습니다."));

    QStringList sets;
    // Every edited column is always written, so the window's copy of these fields wins over a save
    // made meanwhile on another PC.
    for (const char* col : kEdited)
        sets << QStringLiteral("%1 = :%1").arg(S(col));
    // Differences, so that a sale posted meanwhile keeps its share.
    if (edited.BonusPoint != loaded.BonusPoint)
        sets << S("BONUSPOINT = BONUSPOINT + :DBONUS");
    if (edited.OrdCnt != loaded.OrdCnt)
        sets << S("ORDCNT = ORDCNT + :DORD");
    if (edited.IssuedCnt != loaded.IssuedCnt)
        sets << S("ISSUEDCNT = ISSUEDCNT + :DISSUED");
    // The dates are set to the edited value, not adjusted by a difference.
    if (edited.RegDate != loaded.RegDate)
        sets << S("REGDATE = :REGDATE");
    if (edited.LastOrder != loaded.LastOrder)
        sets << S("LASTORDER = :LASTORDER");
    // This year's dates follow a changed date or reckoning; one that cannot be formed stays as stored.
    QDate yBirth, yMarry;
    if (edited.BirthDay != loaded.BirthDay || edited.Bsl != loaded.Bsl)
        yBirth = thisYears(edited.BirthDay, edited.Bsl);
    if (edited.MarryDay != loaded.MarryDay || edited.Msl != loaded.Msl)
        yMarry = thisYears(edited.MarryDay, edited.Msl);
    // No SET clause is added for a date that was not recomputed or could not be formed.
    if (yBirth.isValid())
        sets << S("YBIRTHDAY = :YBIRTHDAY");
    if (yMarry.isValid())
        sets << S("YMARRYDAY = :YMARRYDAY");

    runSave(db_, CustomerTexts::SaveTitle(), [&](fb::Transaction& tr) {
        checkGroup(tr, edited);
        if (checkCardNo)
            checkCard(tr, edited);
        fb::Query q(tr, QStringLiteral("UPDATE TB_CUSTOMER SET %1 WHERE CUSTOMERIDNO = :CUSTOMERIDNO").arg(sets.join(S(", "))));
        q.param(S("CUSTOMERIDNO")).setInt(loaded.CustomerIdNo);
        bindEdited(q, edited);
        // The optional clauses decide which parameters the statement has, so each is bound only
        // when its clause was added.
        if (q.hasParam(S("DBONUS")))
            q.param(S("DBONUS")).setMoney(edited.BonusPoint - loaded.BonusPoint);
        if (q.hasParam(S("DORD")))
            q.param(S("DORD")).setInt(edited.OrdCnt - loaded.OrdCnt);
        if (q.hasParam(S("DISSUED")))
            q.param(S("DISSUED")).setInt(edited.IssuedCnt - loaded.IssuedCnt);
        if (q.hasParam(S("REGDATE")))
            q.param(S("REGDATE")).setDateTime(edited.RegDate);
        if (q.hasParam(S("LASTORDER")))
            q.param(S("LASTORDER")).setDateTime(edited.LastOrder);
        if (q.hasParam(S("YBIRTHDAY")))
            q.param(S("YBIRTHDAY")).setDateTime(yBirth.startOfDay());
        if (q.hasParam(S("YMARRYDAY")))
            q.param(S("YMARRYDAY")).setDateTime(yMarry.startOfDay());
        q.execute();
        // No row updated means the customer is gone, and throwing rolls the transaction back.
        if (q.rowsAffected() != 1)
            throw TRefusal(CustomerTexts::SaveTitle(),
                           QStringLiteral("다른 컴퓨터에서 삭제된 고객입니다.\r\n저장하지 못했습니다."));
    });
    TChanges::Announce(TChanges::Kind::Customer, loaded.CustomerIdNo);
}

void TCustomerStore::Delete(qint32 customerId)
{
    // Numbers below 1 are refused before any transaction is opened.
    if (customerId < 1)
        throw TRefusal(CustomerTexts::DeleteTitle(), QStringLiteral("삭제할 수 없는 고객 번호입니다."));
    runSave(db_, CustomerTexts::DeleteTitle(), [&](fb::Transaction& tr) {
        // The customer row, sales, sale details and images go in one transaction, so either all
        // are removed or none.
        const char* const statements[] = {
            "DELETE FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID",
            "DELETE FROM TB_SALES WHERE SCUSTIDNO = :ID",
            "DELETE FROM TB_SALES_DETAIL WHERE SDCUSTIDNO = :ID",
            "DELETE FROM TB_IMAGES WHERE IMGCUSTID = :ID",
        };
        for (const char* sql : statements) {
            fb::Query q(tr, S(sql));
            q.param(S("ID")).setInt(customerId);
            q.execute();
        }
    });
    // Sales are announced as well, since the customer's sales rows were removed.
    TChanges::Announce(TChanges::Kind::Customer, customerId);
    TChanges::Announce(TChanges::Kind::CustomerSales, customerId);
}

// Returns the lowest-numbered image of the customer. A missing row or a NULL image gives
// std::nullopt.
std::optional<QByteArray> TCustomerStore::LoadPhoto(qint32 customerId)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) -> std::optional<QByteArray> {
        fb::Query q(tr, S("SELECT FIRST 1 IMAGE FROM TB_IMAGES WHERE IMGCUSTID = :ID ORDER BY IMAGEID"));
        q.param(S("ID")).setInt(customerId);
        if (!q.fetchOne() || q.field(S("IMAGE")).isNull())
            return std::nullopt;
        return q.field(S("IMAGE")).toBlob();
    });
}

// Replaces the image in the customer's lowest-numbered row, or inserts a new row numbered from
// GEN_IMAGEID when there is none. This does not go through runSave, so errors reach the caller
// unmapped and no change is announced.
void TCustomerStore::StorePhoto(qint32 customerId, const QByteArray& jpeg)
{
    fb::inTransaction(db_, CustomerSaveOptions(), [&](fb::Transaction& tr) {
        fb::Query find(tr, S("SELECT FIRST 1 IMAGEID FROM TB_IMAGES WHERE IMGCUSTID = :ID ORDER BY IMAGEID"));
        find.param(S("ID")).setInt(customerId);
        if (find.fetchOne()) {
            const qint32 imageId = find.field(S("IMAGEID")).toInt();
            fb::Query q(tr, S("UPDATE TB_IMAGES SET IMAGE = :IMAGE WHERE IMAGEID = :IMAGEID"));
            q.param(S("IMAGE")).setBlob(jpeg);
            q.param(S("IMAGEID")).setInt(imageId);
            q.execute();
            return;
        }
        const auto imageId = static_cast<qint32>(fb::genId(tr, S("GEN_IMAGEID")));
        fb::Query q(tr, S("INSERT INTO TB_IMAGES (IMAGEID, IMGCUSTID, IMAGE) VALUES (:IMAGEID, :ID, :IMAGE)"));
        q.param(S("IMAGEID")).setInt(imageId);
        q.param(S("ID")).setInt(customerId);
        q.param(S("IMAGE")).setBlob(jpeg);
        q.execute();
    });
}

void TCustomerStore::DeletePhoto(qint32 customerId)
{
    fb::inTransaction(db_, CustomerSaveOptions(), [&](fb::Transaction& tr) {
        // Removes every image row of the customer, not only the one LoadPhoto reads.
        fb::Query q(tr, S("DELETE FROM TB_IMAGES WHERE IMGCUSTID = :ID"));
        q.param(S("ID")).setInt(customerId);
        q.execute();
    });
}
