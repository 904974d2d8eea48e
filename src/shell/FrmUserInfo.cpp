/*
 * Builds a modal dialog for editing the single business record and setting the receipt logo. The
 * constructor lays out the edits, shows the stored logo, then loads the row through store_. Only a
 * successful load sets loaded_, which enables OK and lets Execute show the dialog at all. OK
 * gathers the edits with Row() and saves them, keeping the loaded num_ so the same record is
 * written back. An event filter on the registration-number box warns about an invalid number when
 * the box is left. After the dialog closes, Execute reloads the shared business record whether it
 * was applied or cancelled.
 */
#include "shell/FrmUserInfo.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Helpers.h"
#include "controls/FocusNavigation.h"
#include "db/Dm.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>


TFrmUserInfo::TFrmUserInfo(fb::Attachment& database, QWidget* parent) : QDialog(parent), store_(database)
{
    setObjectName(QStringLiteral("FrmUserInfo"));
    setWindowTitle(QStringLiteral("사업자 정보"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* grid = new QGridLayout;
    // Grid row counter shared by row() and by the address and logo rows placed by hand; each
    // finished row advances it by one.
    int line = 0;
    // Lengths of the columns, so that nothing typed is refused by the database.
    const auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    // Column 1 holds the post code on the address line; the other boxes span columns 1 and 2.
    const auto row = [&](const QString& caption, QWidget* w, Qt::Alignment alignment = {}) {
        grid->addWidget(new QLabel(caption, this), line, 0);
        // The box spans columns 1 and 2. With Qt::AlignLeft, a fixed-width box stays at its own
        // width instead of being stretched across both columns.
        grid->addWidget(w, line, 1, 1, 2, alignment);
        ++line;
    };
    SANGHO = edit("SANGHO", 100);
    SANO = edit("SANO", 20);
    CEONAME = edit("CEONAME", 50);
    UPTAE = edit("UPTAE", 50);
    JONGMOK = edit("JONGMOK", 50);
    ZIPCODE = edit("ZIPCODE", 10);
    JUSO1 = edit("JUSO1", 200);
    JUSO2 = edit("JUSO2", 200);
    TEL = edit("TEL", 20);
    DDD = edit("DDD", 10);
    NOTICE = edit("NOTICE", 1000);

    // A road address runs to some 40 Hangul syllables; each address line shows that much whole.
    const QFontMetrics metrics(JUSO1->font());
    // Measures 42 copies of one Hangul syllable in the edit's own font. The extra 16 pixels leave
    // room for the frame and inner margins.
    const int addressWidth = metrics.horizontalAdvance(QString(42, QChar(0xAC00))) + 16;
    JUSO1->setMinimumWidth(addressWidth);
    JUSO2->setMinimumWidth(addressWidth);
    // Numbers of a known shape need no more room than that.
    const int codeWidth = metrics.horizontalAdvance(QStringLiteral("0000000")) + 16;
    ZIPCODE->setFixedWidth(codeWidth);
    DDD->setFixedWidth(codeWidth);
    // The 15-character pattern sets the width of the registration number and telephone boxes
    // alike.
    const int numberWidth = metrics.horizontalAdvance(QStringLiteral("0000-0000-00000")) + 16;
    SANO->setFixedWidth(numberWidth);
    TEL->setFixedWidth(numberWidth);

    row(QStringLiteral("상호"), SANGHO);
    row(QStringLiteral("사업자번호"), SANO, Qt::AlignLeft);
    row(QStringLiteral("대표자"), CEONAME);
    row(QStringLiteral("업태"), UPTAE);
    row(QStringLiteral("종목"), JONGMOK);
    // The address takes two grid rows: the post code in column 1 and the first line in column 2,
    // then the second line alone in column 2 beneath them.
    grid->addWidget(new QLabel(QStringLiteral("주소"), this), line, 0);
    grid->addWidget(ZIPCODE, line, 1);
    grid->addWidget(JUSO1, line, 2);
    ++line;
    grid->addWidget(JUSO2, line, 2);
    ++line;
    row(QStringLiteral("전화번호"), TEL, Qt::AlignLeft);
    row(QStringLiteral("지역번호"), DDD, Qt::AlignLeft);
    row(QStringLiteral("영수증알림"), NOTICE);

    btnLogo = new QPushButton(QStringLiteral("지정"), this);
    btnLogo->setObjectName(QStringLiteral("btnLogo"));
    btnLogo->setAutoDefault(false);
    auto* logo = new QVBoxLayout;
    logo->addWidget(new QLabel(QStringLiteral("로고 이미지"), this));
    logo->addWidget(btnLogo);
    logo->addStretch();
    grid->addLayout(logo, line, 0);
    // The logo's own shape (800 x 150) at two fifths, inside a one-pixel box.
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFrameStyle(QFrame::Box | QFrame::Plain);
    imgLogo->setLineWidth(1);
    imgLogo->setAlignment(Qt::AlignCenter);
    // With 800 x 150, integer two fifths gives 320 x 60. Adding 2 for the one-pixel frame on each
    // side makes the label 322 x 62.
    imgLogo->setFixedSize(kReceiptLogoWidth * 2 / 5 + 2, kReceiptLogoHeight * 2 / 5 + 2);
    grid->addWidget(imgLogo, line, 1, 1, 2, Qt::AlignLeft);
    ++line;
    // Only column 2 takes spare width, so the caption column and the post-code column keep their
    // natural widths.
    grid->setColumnStretch(2, 1);

    btnOk = new QPushButton(QStringLiteral("적용"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // With autoDefault off, a focused button does not become the dialog's default, so Enter in an
    // edit does not click it.
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    FocusNavigation::attachAll(this, FocusNavigation::Enter);
    // Routes SANO's focus-out events through eventFilter, which checks the number when the box is
    // left.
    SANO->installEventFilter(this);

    connect(btnOk, &QPushButton::clicked, this, &TFrmUserInfo::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLogo, &QPushButton::clicked, this, &TFrmUserInfo::btnLogoClick);

    // Runs before the load, so the logo box is filled even when loading the record fails.
    showLogo();
    try {
        showRow(store_.Load());
        loaded_ = true;
    } catch (const std::exception& e) {
        ShowError(e, QString::fromUtf16(kAppTitle));
    }
    // After a failed load the edits are empty; keeping OK disabled stops them being saved over the
    // stored record.
    btnOk->setEnabled(loaded_);
}

void TFrmUserInfo::Execute(QWidget* parent)
{
    // Returns silently when there is no data module, or when one attempt to connect still leaves
    // it disconnected.
    TDm* dm = TDm::instance();
    if (!dm)
        return;
    if (!dm->Connected()) {
        dm->ConnectDatabase();
        if (!dm->Connected())
            return;
    }
    {
        // Placed by Qt on showing: centred on the parent's window once the layout has sized it.
        TFrmUserInfo dlg(dm->Database, parent);
        // A failed load has already shown its error from the constructor; the dialog is then
        // destroyed without being shown.
        if (!dlg.Loaded())
            return;
        // The inner block ends after exec returns on either OK or Cancel. The dialog is destroyed
        // before the business record is reloaded.
        dlg.exec();
    }
    // Receipts print the business record as it is now.
    GetUserInfo(dm->Database);
}

void TFrmUserInfo::showRow(const TUserInfoRow& row)
{
    // Remembers the record's key so that Row() and the save address the same record.
    num_ = row.NUM;
    SANGHO->setText(row.SANGHO);
    SANO->setText(row.SANO);
    CEONAME->setText(row.CEONAME);
    UPTAE->setText(row.UPTAE);
    JONGMOK->setText(row.JONGMOK);
    ZIPCODE->setText(row.ZIPCODE);
    JUSO1->setText(row.JUSO1);
    JUSO2->setText(row.JUSO2);
    TEL->setText(row.TEL);
    DDD->setText(row.DDD);
    NOTICE->setText(row.NOTICE);
}

TUserInfoRow TFrmUserInfo::Row() const
{
    TUserInfoRow row;
    row.NUM = num_;
    row.SANGHO = SANGHO->text();
    row.SANO = SANO->text();
    row.CEONAME = CEONAME->text();
    row.UPTAE = UPTAE->text();
    row.JONGMOK = JONGMOK->text();
    row.ZIPCODE = ZIPCODE->text();
    row.JUSO1 = JUSO1->text();
    row.JUSO2 = JUSO2->text();
    row.TEL = TEL->text();
    row.DDD = DDD->text();
    row.NOTICE = NOTICE->text();
    return row;
}

void TFrmUserInfo::btnOkClick()
{
    // Guards direct calls; the button itself is already disabled when the load failed.
    if (!loaded_)
        return;
    try {
        store_.Save(Row());
    } catch (const std::exception& e) {
        // The edits stay as typed so that the operator can correct them and apply again.
        ShowError(e, QString::fromUtf16(kAppTitle));
        return;
    }
    // Reached only when Save did not throw, so an accepted dialog always means the record was
    // stored.
    accept();
}

void TFrmUserInfo::SANOExit()
{
    const QString text = SANO->text().trimmed();
    // An empty box passes. checkingBizNo_ is true only while the warning is open, so a focus-out
    // raised meanwhile cannot open a second warning.
    if (text.isEmpty() || IsValidBizNo(text) || checkingBizNo_)
        return;
    checkingBizNo_ = true;
    dialogs().warning(QStringLiteral("입력 오류"), QStringLiteral("사업자 번호가 올바르지 않습니다.\r\n확인하세요."));
    // Focus returns to the box with the text left as typed; the check does not block saving.
    SANO->setFocus();
    checkingBizNo_ = false;
}

bool TFrmUserInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SANO && event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window, not the box that the check itself shows.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            SANOExit();
    }
    // The event is passed on unchanged, so the focus move itself still happens.
    return QDialog::eventFilter(watched, event);
}

void TFrmUserInfo::btnLogoClick()
{
    const QString source = dialogs().openFileName(QStringLiteral("이미지 지정"), QString(),
                                                  QStringLiteral("JPEG Image File (*.jpg)|*.jpg;*.jpeg"));
    if (source.isEmpty())
        return;
    QImageReader reader(source);
    // The format is decided from the file's bytes, so a picture whose extension does not match its
    // contents can still be read.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    // A null image means the read failed; the reader's errorString supplies the reason shown to
    // the operator.
    if (picture.isNull()) {
        dialogs().error(QStringLiteral("알림"), QStringLiteral("이미지를 읽을 수 없습니다.") + QLatin1Char('\n') + reader.errorString());
        return;
    }
    QString why;
    // Writes the picture to the receipt logo file. On failure, why receives the reason and the
    // shown logo is left as it was.
    if (!SaveReceiptLogo(picture, ReceiptLogoFile(), &why)) {
        dialogs().error(QStringLiteral("알림"), QStringLiteral("로고 이미지를 저장할 수 없습니다.") + QLatin1Char('\n') + why);
        return;
    }
    // Re-reads the written file rather than showing the chosen picture.
    showLogo();
    dialogs().information(QStringLiteral("알림"), QStringLiteral("지정되었습니다."));
}

void TFrmUserInfo::showLogo()
{
    // The file as the receipt printer will read it, not the picture that was chosen.
    QImageReader reader(ReceiptLogoFile());
    reader.setDecideFormatFromContent(true);
    const QImage stored = reader.read();
    if (stored.isNull()) {
        imgLogo->setText(QStringLiteral("없음"));   // replaces a picture shown before
        return;
    }
    imgLogo->setPixmap(QPixmap::fromImage(
        stored.scaled(imgLogo->contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
