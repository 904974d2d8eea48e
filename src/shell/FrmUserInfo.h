#pragma once
#include "shell/UserInfoStore.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fb {
class Attachment;
}

// The shop's own business record (TB_USERINFO) and the receipt logo.
class TFrmUserInfo : public QDialog {
    Q_OBJECT
public:
    // Loads the row (creating the empty row NUM = 1 when there is none). A database error is shown;
    // then Loaded() is false and the window should not be opened.
    explicit TFrmUserInfo(fb::Attachment& database, QWidget* parent = nullptr);

    // Opens the window modally on the data module's connection (reconnecting when it is closed), then
    // reloads the shared business record; the hub's UserInfo calls it.
    static void Execute(QWidget* parent);

    bool Loaded() const { return loaded_; }
    // The row as the edits hold it now.
    TUserInfoRow Row() const;

    QLineEdit* SANGHO = nullptr;
    QLineEdit* SANO = nullptr;
    QLineEdit* CEONAME = nullptr;
    QLineEdit* UPTAE = nullptr;
    QLineEdit* JONGMOK = nullptr;
    QLineEdit* ZIPCODE = nullptr;
    QLineEdit* JUSO1 = nullptr;
    QLineEdit* JUSO2 = nullptr;
    QLineEdit* TEL = nullptr;
    QLineEdit* DDD = nullptr;
    QLineEdit* NOTICE = nullptr;
    QPushButton* btnLogo = nullptr;
    // The receipt logo as it is stored now, scaled down; "없음" when there is none or it cannot be read.
    QLabel* imgLogo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Saves the row; the window closes with OK only when the save succeeded.
    void btnOkClick();
    void btnLogoClick();
    // The registration number box lost the focus: an invalid number is pointed out (not cleared, saving
    // is not blocked).
    void SANOExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow(const TUserInfoRow& row);
    void showLogo();

    TUserInfoStore store_;
    int num_ = 1;
    bool loaded_ = false;
    bool checkingBizNo_ = false;
};
