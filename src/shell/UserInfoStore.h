#pragma once
#include <QString>
#include <optional>

class QImage;

namespace fb {
class Attachment;
}

// The shop's own row of TB_USERINFO as the business information window edits it.
struct TUserInfoRow {
    int NUM = 1;
    QString SANGHO;   // business name
    QString SANO;     // business registration number
    QString CEONAME;
    QString UPTAE;    // business category
    QString JONGMOK;  // business item
    QString ZIPCODE;
    QString JUSO1;
    QString JUSO2;
    QString TEL;
    QString DDD;      // local area code
    QString NOTICE;   // receipt footer

    bool operator==(const TUserInfoRow&) const = default;
};

// Reads and writes the one TB_USERINFO row; each call is one transaction that is rolled back, and
// the error thrown on, when anything fails. A save is announced (TChanges::Kind::BusinessInfo).
class TUserInfoStore {
public:
    explicit TUserInfoStore(fb::Attachment& database);

    // The row with the lowest NUM, if there is one.
    std::optional<TUserInfoRow> Find();
    // The row with the lowest NUM. When the table is empty, the row NUM = 1 with empty fields is
    // inserted and committed first, so that the window always edits a stored row.
    TUserInfoRow Load();
    // Updates the row by its NUM, or inserts it when it is no longer there.
    void Save(const TUserInfoRow& row);

private:
    fb::Attachment& database_;
};

// Reads the own business row into the shared record TUserInfo, which keeps its values when there is
// no row or the read fails (the receipt then prints what it had).
void GetUserInfo(fb::Attachment& database);

// The receipt logo: a 24-bit bitmap of exactly this size, read by the receipt printer.
inline constexpr int kReceiptLogoWidth = 800;
inline constexpr int kReceiptLogoHeight = 150;

// "image/logo.bmp" in the program folder.
QString ReceiptLogoFile();

// Draws `picture` stretched to 800 x 150 over white (transparent parts print white) and writes it as a
// 24-bit BMP to `path`, creating its folder. The old file stays when writing fails. Returns false
// (and the reason in *error) when the picture is empty or the file cannot be written.
bool SaveReceiptLogo(const QImage& picture, const QString& path, QString* error = nullptr);
