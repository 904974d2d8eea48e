#pragma once
#include "app/Money.h"
#include "app/Refusal.h"

#include <QDate>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

class QImage;
namespace fb {
class Attachment;
}

// One customer row (TB_CUSTOMER) as the customer window edits it. The dormancy columns are not here:
// the dormant-customer list keeps them.
struct TCustomer {
    qint32 CustomerIdNo = 0;   // 0 until stored (number 0 itself is the walk-in buyer)
    std::optional<qint32> GroupIdNo;
    QString CardNo;
    QString CustName;
    QString HomeTel;
    QString Hp;
    QString HomeZipCode;
    QString HomeJuso1;
    QString HomeJuso2;
    QString OfficeName;
    QString OffPosition;
    QString OfficeTel;
    QString OfficeEx;
    QString OfficeZipCode;
    QString OfficeJuso1;
    QString OfficeJuso2;
    QString CarNumber;
    QDate BirthDay;   // invalid = NULL
    QDate MarryDay;
    QString Bsl;      // "양" / "음"
    QString Msl;
    QDate YBirthDay;
    QDate YMarryDay;
    std::optional<qint32> Nai;
    QString Fm;       // "남" / "여"
    // Running figures: kept by the sales; grade 1 may correct points, counters and the two dates.
    Money TotAmount;
    Money MisuPay;
    Money BonusPoint;
    qint32 OrdCnt = 0;
    qint32 IssuedCnt = 0;
    QDateTime RegDate;
    QDateTime LastOrder;
    QString Email;
    bool DmSms = false;   // refuses text messages
    bool DmEmail = false;
    bool DmPost = false;
    qint32 DmTo = 0;      // 0 home address, 1 office address
    qint32 PicIndx = 0;
    QString Memo1;

    friend bool operator==(const TCustomer&, const TCustomer&) = default;
};

// Texts of the customer window that the store's refusals carry.
namespace CustomerTexts {
QString SaveTitle();          // "고객정보 저장 오류"
QString EmptyName();          // "성명은 반드시 입력해야합니다."
QString CardTitle();          // "카드번호 입력 오류"
QString DuplicateCard();      // "입력한 카드 번호가  중복되었습니다.\r\n\r\n확인 후 변경하세요.. "
QString DeleteTitle();        // "고객 삭제 오류"
QString CardNoTitle();        // "카드번호 만들기 확인"
} // namespace CustomerTexts

// The card number is another customer's already (dormant ones included): the window keeps the record
// open and puts the focus on the card number.
class TDuplicateCard : public TRefusal {
public:
    TDuplicateCard();
};

// A typed card number as stored: blanks trimmed, and a non-empty number shorter than `length` given
// leading zeros up to it ("123", 8 → "00000123"). Empty stays empty.
QString PaddedCardNo(const QString& typed, int length);
// A new card number from the sequence value `n`: "9" and n with leading zeros to length - 1 digits;
// a number needing more digits keeps them (the result is then longer than `length`). Empty for
// n < 1, which the sequence never gives.
QString GeneratedCardNo(qint64 n, int length);
// The card number length of the card reader settings (varenstd.conf).
int CardNoLength();

// A customer photo as stored: the picture drawn stretched into 240 x 300 pixels at 16 bits per pixel,
// as JPEG. Empty for a null picture or when the encoder fails.
QByteArray CustomerPhotoJpeg(const QImage& picture);

// The holder of a card number, and whether that customer is dormant.
struct TCardHolder {
    qint32 CustomerIdNo = 0;
    bool Dormant = false;
    friend bool operator==(const TCardHolder&, const TCardHolder&) = default;
};

// The customers (TB_CUSTOMER) with their sales and photo. Each call is one unit of work with bound
// parameters; database errors are thrown as fb::Error, refused changes as TRefusal. Changes are
// announced after their commit (TChanges::Kind::Customer, and CustomerSales for a delete).
class TCustomerStore {
public:
    explicit TCustomerStore(fb::Attachment& database) : db_(database) {}

    // A customer of exactly this name is registered, dormant ones included (asked before a new
    // customer is made).
    bool NameExists(const QString& name);

    // The customer whose card number is exactly `cardNo`, dormant ones included; of several holders
    // (a database from before card numbers were unique) the lowest customer number. A blank number
    // belongs to nobody (customers without a card store an empty one).
    std::optional<TCardHolder> FindCustomerbyCard(const QString& cardNo);

    // The customer's row; nothing when there is no such customer.
    std::optional<TCustomer> Load(qint32 customerId);

    // Stores a new customer under a key drawn from GEN_TB_CUSTOMER_IDNO and returns it. `checkCard`:
    // the card number was typed or generated in the window, so another holder refuses it. Operators
    // below grade 1 register with no points and counters. This year's birthday and anniversary are
    // computed from the dates. Refused: a blank name, a group that no longer exists, a duplicate card.
    qint32 Register(const TCustomer& customer, bool checkCard, qint32 level);

    // Writes what the window edits of `edited`, against `loaded` as the window read it: the running
    // figures that a sale may have moved meanwhile are never written back; points and counters that
    // grade 1 changed are written as the difference; the registration and last purchase dates only
    // when changed; this year's dates when a date or its reckoning changed. Refused: a blank name, a
    // group or a customer that no longer exists, a duplicate card, a change of points, counters or
    // those dates below grade 1, a row that another PC keeps held.
    void Save(const TCustomer& loaded, const TCustomer& edited, bool checkCard, qint32 level);

    // Deletes the customer, their sales, sales lines and photo in one transaction. Numbers below 1
    // are refused (number 0 carries every walk-in sale).
    void Delete(qint32 customerId);

    // The customer's photo (JPEG bytes); nothing when there is no photo row or its picture is NULL.
    std::optional<QByteArray> LoadPhoto(qint32 customerId);
    // Puts `jpeg` into the customer's photo row, or into a new row under a key drawn from
    // GEN_IMAGEID when there is none.
    void StorePhoto(qint32 customerId, const QByteArray& jpeg);
    // Deletes the customer's photo rows; none is no error.
    void DeletePhoto(qint32 customerId);

private:
    fb::Attachment& db_;
};
