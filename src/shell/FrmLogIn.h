#pragma once
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace fb {
class Attachment;
}

// The login window that starts every run: a successful login logs the operator into the session
// (TSession). It closes only by a successful login or by ending the program.
class TFrmLogIn : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogIn(fb::Attachment& database, QWidget* parent = nullptr);

    // Shows the window modally on the data module's connection. True when an operator logged in;
    // false when the program is ending.
    static bool Execute(QWidget* parent);

    // Set by the updater: run once when the login window is first shown (it decides itself whether
    // the PC is online).
    static std::function<void(QWidget* loginWindow)>& UpdateCheckHook();

    bool Logined() const { return logined_; }

    QComboBox* edtUser;
    QLineEdit* edtPasswd;
    QLabel* dspLogin;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public Q_SLOTS:
    void btnOkClick();
    void btnCancelClick();
    // Escape and any other close without a login end the program, as the quit button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void showMessage(const QString& text);
    fb::Attachment& database_;
    bool logined_ = false;
    bool updateChecked_ = false;
};
