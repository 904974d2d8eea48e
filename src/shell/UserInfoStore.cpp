/*
 * Reads and writes the TB_USERINFO row through one column list, kColumns, which fieldsOf pairs
 * position by position with the row's fields, so that the SELECT, INSERT and UPDATE texts and
 * their bindings all follow one order. Find reads in a read-only transaction, Load reads or
 * creates the row, and Save updates or inserts and then announces the change. GetUserInfo copies
 * part of the row into the shared TUserInfo record, and SaveReceiptLogo renders a picture into the
 * fixed-size bitmap the receipt printer reads.
 */
#include "shell/UserInfoStore.h"

#include "app/AppPaths.h"
#include "app/Changes.h"
#include "app/SharedRecords.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <array>
#include <optional>

namespace {

// The column names double as parameter names; their order must stay that of fieldsOf, or values
// land in the wrong columns.
const QString kColumns[] = {
    QStringLiteral("SANGHO"), QStringLiteral("SANO"),    QStringLiteral("CEONAME"), QStringLiteral("UPTAE"),
    QStringLiteral("JONGMOK"), QStringLiteral("ZIPCODE"), QStringLiteral("JUSO1"),  QStringLiteral("JUSO2"),
    QStringLiteral("TEL"),    QStringLiteral("DDD"),     QStringLiteral("NOTICE"),
};

// The row's text fields in the order of kColumns.
std::array<QString*, 11> fieldsOf(TUserInfoRow& r)
{
    return {&r.SANGHO, &r.SANO, &r.CEONAME, &r.UPTAE, &r.JONGMOK, &r.ZIPCODE,
            &r.JUSO1,  &r.JUSO2, &r.TEL,    &r.DDD,   &r.NOTICE};
}

void bindRow(fb::Query& q, const TUserInfoRow& row)
{
    // fieldsOf needs a mutable row to hand out pointers, so the const row is copied first; NUM is
    // bound from the row itself.
    TUserInfoRow copy = row;
    const auto fields = fieldsOf(copy);
    for (size_t i = 0; i < fields.size(); ++i)
        q.param(kColumns[i]).setString(*fields[i]);
    q.param(QStringLiteral("NUM")).setInt(row.NUM);
}

QString joined(const QString& pattern)
{
    QStringList parts;
    for (const QString& c : kColumns)
        parts << QString(pattern).replace(QLatin1String("%c"), c);
    return parts.join(QStringLiteral(", "));
}

std::optional<TUserInfoRow> findRow(fb::Transaction& tr)
{
    // FIRST 1 with ORDER BY NUM picks the lowest NUM when several rows exist.
    fb::Query q(tr, QStringLiteral("SELECT FIRST 1 NUM, %1 FROM TB_USERINFO ORDER BY NUM").arg(joined(QStringLiteral("%c"))));
    if (!q.fetchOne())
        return std::nullopt;
    TUserInfoRow row;
    row.NUM = q.field(QStringLiteral("NUM")).toInt();
    const auto fields = fieldsOf(row);
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i] = q.field(kColumns[i]).toString();
    return row;
}

} // namespace

TUserInfoStore::TUserInfoStore(fb::Attachment& database) : database_(database) {}

std::optional<TUserInfoRow> TUserInfoStore::Find()
{
    return fb::inTransaction(database_, fb::WorkOptions::readOnly(), findRow);
}

TUserInfoRow TUserInfoStore::Load()
{
    return fb::inTransaction(database_, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
        if (std::optional<TUserInfoRow> found = findRow(tr))
            return *found;
        // A default row carries NUM 1 and empty texts; it is inserted in the same transaction as
        // the read that found nothing, and returned as stored.
        TUserInfoRow row;
        fb::Query ins(tr, QStringLiteral("INSERT INTO TB_USERINFO (NUM, %1) VALUES (:NUM, %2)")
                              .arg(joined(QStringLiteral("%c")), joined(QStringLiteral(":%c"))));
        bindRow(ins, row);
        ins.execute();
        return row;
    });
}

void TUserInfoStore::Save(const TUserInfoRow& row)
{
    fb::inTransaction(database_, fb::WorkOptions::concurrency(), [&row](fb::Transaction& tr) {
        fb::Query upd(tr, QStringLiteral("UPDATE TB_USERINFO SET %1 WHERE NUM = :NUM").arg(joined(QStringLiteral("%c = :%c"))));
        bindRow(upd, row);
        upd.execute();
        // No row with this NUM was updated, so the row is inserted with the same bindings instead.
        if (upd.rowsAffected() > 0)
            return;
        fb::Query ins(tr, QStringLiteral("INSERT INTO TB_USERINFO (NUM, %1) VALUES (:NUM, %2)")
                              .arg(joined(QStringLiteral("%c")), joined(QStringLiteral(":%c"))));
        bindRow(ins, row);
        ins.execute();
    });
    // Reached only when the transaction did not throw, so a failed save announces nothing.
    TChanges::Announce(TChanges::Kind::BusinessInfo);
}

void GetUserInfo(fb::Attachment& database)
{
    std::optional<TUserInfoRow> row;
    try {
        row = TUserInfoStore(database).Find();
    } catch (const std::exception&) {
        return;   // the record keeps what it had
    }
    // Only seven fields are copied; UPTAE, JONGMOK, ZIPCODE and DDD are not.
    if (!row)
        return;
    TUserInfo& u = UserInfo();
    u.FSaNo = row->SANO;
    u.FSangho = row->SANGHO;
    u.FceoName = row->CEONAME;
    u.FTel = row->TEL;
    u.FJuso1 = row->JUSO1;
    u.FJuso2 = row->JUSO2;
    u.FNotice = row->NOTICE;
}

QString ReceiptLogoFile()
{
    return AppPaths::programFile(QStringLiteral("image/logo.bmp"));
}

bool SaveReceiptLogo(const QImage& picture, const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("empty picture"));

    QImage canvas(kReceiptLogoWidth, kReceiptLogoHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target rectangle is the whole canvas, so the picture is stretched without keeping
        // its aspect ratio; the painter ends at the brace, before the canvas is converted.
        p.drawImage(QRect(0, 0, kReceiptLogoWidth, kReceiptLogoHeight), picture);
    }
    // RGB888 is what the BMP writer stores as 24 bits per pixel.
    const QImage bitmap = canvas.convertToFormat(QImage::Format_RGB888);

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(path));
    // QSaveFile writes to a temporary file that only commit puts in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QImageWriter writer(&file, "bmp");
    if (!writer.write(bitmap))
        return fail(writer.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
