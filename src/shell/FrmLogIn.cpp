/*
 * Shows the frameless, modal login dialog that opens the program. It fills the operator list from
 * TOperators, checks the chosen name and password, and on success records the operator and grade
 * in TSession. When the dialog is left without a login, through the quit button, an Escape that is
 * confirmed or any other reject, the application is terminated. An optional hook runs once on the
 * first show. Enter, Up and Down in the password box are handled by an event filter.
 */
#include "shell/FrmLogIn.h"

#include "app/Application.h"
#include "app/ConfigCipher.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/FormSize.h"
#include "app/Session.h"
#include "controls/FocusNavigation.h"
#include "db/Dm.h"
#include "shell/Operators.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

TFrmLogIn::TFrmLogIn(fb::Attachment& database, QWidget* parent) : QDialog(parent), database_(database)
{
    setObjectName(QStringLiteral("FrmLogIn"));
    // With no frame there is no title-bar close button; leaving goes through the quit button or
    // Escape.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setStyleSheet(QStringLiteral("#FrmLogIn { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #2f5d8a, stop:1 #9cc3e6); } QLabel { color: white; }"));

    auto* lblUser = new QLabel(QStringLiteral("관리자"), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    auto* lblPasswd = new QLabel(QStringLiteral("비밀번호"), this);
    lblPasswd->setObjectName(QStringLiteral("lblPasswd"));
    edtUser = new QComboBox(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setEditable(true);
    edtUser->setInsertPolicy(QComboBox::NoInsert);
    edtUser->lineEdit()->setPlaceholderText(QStringLiteral("관리자선택"));
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    dspLogin = new QLabel(this);
    dspLogin->setObjectName(QStringLiteral("dspLogin"));
    // Dark red on a light box: plain red is lost on the blue background.
    dspLogin->setStyleSheet(QStringLiteral("QLabel#dspLogin { color: #b00000; background: #fff3f3; "
                                           "border: 1px solid #d08080; border-radius: 3px; padding: 2px 6px; "
                                           "font-weight: bold; }"));
    // The message row keeps its space while hidden, so showing a message does not move the
    // buttons.
    QSizePolicy keepRow = dspLogin->sizePolicy();
    keepRow.setRetainSizeWhenHidden(true);
    dspLogin->setSizePolicy(keepRow);
    dspLogin->hide();
    btnOk = new QPushButton(QStringLiteral("로그인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // With no auto-default button, Enter does not press OK by itself; the password box's filter
    // decides what Enter does.
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("종료"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(32, 48, 32, 24);
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(edtUser, 0, 1, 1, 2);
    grid->addWidget(lblPasswd, 1, 0);
    grid->addWidget(edtPasswd, 1, 1, 1, 2);
    grid->addWidget(dspLogin, 2, 0, 1, 3);
    grid->addWidget(btnOk, 3, 1);
    grid->addWidget(btnCancel, 3, 2);
    resize(380, 220);

    // Enter in the operator box moves on; the password box has its own keys (below).
    FocusNavigation::attach(edtUser, FocusNavigation::Enter);
    edtPasswd->installEventFilter(this);

    connect(btnOk, &QPushButton::clicked, this, &TFrmLogIn::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmLogIn::btnCancelClick);

    FormCreate();
}

// The hook is a function-local static and empty until something assigns it. It is shared by every
// login dialog and is run from showEvent.
std::function<void(QWidget*)>& TFrmLogIn::UpdateCheckHook()
{
    static std::function<void(QWidget*)> hook;
    return hook;
}

bool TFrmLogIn::Execute(QWidget* parent)
{
    TFrmLogIn dlg(TDm::instance()->Database, parent);
    CenterOnScreen(&dlg, parent);
    dlg.exec();
    // The result is true only after btnOkClick has succeeded. Closing in any other way leaves it
    // false.
    return dlg.Logined();
}

void TFrmLogIn::FormCreate()
{
    edtUser->clear();
    try {
        TOperators ops(database_, ConfigKey());
        // The list is filled from TOperators, with the initial master password passed in. If this
        // throws, the error is shown and the list stays empty.
        edtUser->addItems(ops.NamesCreatingMaster(TOperators::InitialMasterPassword()));
    } catch (const std::exception& e) {
        ShowError(e, QString::fromUtf16(kAppTitle));
    }
    // With an empty list, no operator is selected and focus stays where it was.
    if (edtUser->count() > 0) {
        edtUser->setCurrentIndex(0);
        // An operator is chosen already: the password is what is typed next.
        edtPasswd->setFocus(Qt::OtherFocusReason);
    }
}

void TFrmLogIn::btnOkClick()
{
    try {
        TOperators ops(database_, ConfigKey());
        TOperatorRow row;
        // The name is taken from the editable text, so a typed name that is not in the list is
        // checked as well.
        switch (ops.CheckLogin(edtUser->currentText(), edtPasswd->text(), &row)) {
        case TLoginResult::UnknownOperator:
            showMessage(QStringLiteral("등록되지 않은 관리자"));
            return;
        case TLoginResult::WrongPassword:
            showMessage(QStringLiteral("비밀번호가 틀립니다."));
            // Only the password is cleared; the operator stays chosen, ready for another try.
            edtPasswd->clear();
            return;
        case TLoginResult::Ok:
            break;
        }
        // The flag is set before accept so that reject no longer ends the program.
        logined_ = true;
        TSession::instance().LogIn(row.FUserName, row.FGrade);
        accept();
    } catch (const std::exception& e) {
        ShowError(e, QString::fromUtf16(kAppTitle));
    }
}

void TFrmLogIn::showMessage(const QString& text)
{
    dspLogin->setText(text);
    // Empty text hides the message again.
    dspLogin->setVisible(!text.isEmpty());
}

void TFrmLogIn::btnCancelClick()
{
    // The application is told to terminate first, then the dialog closes through the base reject.
    Application::Terminate();
    QDialog::reject();
}

void TFrmLogIn::reject()
{
    // Any reject without a login (the close request as well as the base class's Escape path) ends
    // the program. After a login it does nothing.
    if (!logined_)
        btnCancelClick();
}

void TFrmLogIn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag lets the hook run only on the first show, not each time the dialog is shown again.
    if (!updateChecked_) {
        updateChecked_ = true;
        if (const auto& hook = UpdateCheckHook())
            hook(this);
    }
}

void TFrmLogIn::keyPressEvent(QKeyEvent* event)
{
    // Escape is easily hit by mistake; ending the program needs a yes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Answering no leaves the dialog open.
        if (dialogs().question(QString::fromUtf16(kAppTitle), QStringLiteral("프로그램을 종료하시겠습니까?")))
            btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmLogIn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPasswd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter and Return in the password box act like the OK button.
            btnOk->click();
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Down moves focus forward and Up moves it back, as the navigation helper does for the
            // other boxes.
            FocusNavigation::moveFocus(edtPasswd, key == Qt::Key_Down);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
