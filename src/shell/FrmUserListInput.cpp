#include "shell/FrmUserListInput.h"

#include "app/Dialogs.h"
#include "controls/FocusNavigation.h"
#include "shell/Rights.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmUserListInput::TFrmUserListInput(const TOperatorActor& actor, const TOperatorRow& row, bool isNew, QWidget* parent)
    : QDialog(parent), isNew_(isNew)
{
    setObjectName(QStringLiteral("FrmUserListInput"));
    setWindowTitle(QStringLiteral("관리자 [등록 / 수정]"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    DBEdit = new QLineEdit(row.FUserName, this);
    DBEdit->setObjectName(QStringLiteral("DBEdit"));
    DBEdit->setMaxLength(20);
    edtPwd = new QLineEdit(this);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setEchoMode(QLineEdit::Password);
    edtPwd2 = new QLineEdit(this);
    edtPwd2->setObjectName(QStringLiteral("edtPwd2"));
    edtPwd2->setEchoMode(QLineEdit::Password);
    DBComboBox = new QComboBox(this);
    DBComboBox->setObjectName(QStringLiteral("DBComboBox"));
    for (const qint32 grade : {1, 2})
        DBComboBox->addItem(Rights::GradeText(grade), grade);
    // A stored grade that is none of these is shown as it is rather than passed off as grade 1; the
    // service refuses to save it, so the operator has to choose one.
    if (DBComboBox->findData(row.FGrade) < 0)
        DBComboBox->addItem(Rights::GradeText(row.FGrade), row.FGrade);
    DBComboBox->setCurrentIndex(DBComboBox->findData(row.FGrade));
    btnOk = button(QStringLiteral("btnOk"), QStringLiteral("적용"), this);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("취소"), this);

    if (!isNew) {
        DBEdit->setEnabled(Rights::OperatorNameEditable(row.FUserName));
        DBComboBox->setEnabled(Rights::OperatorGradeEditable(actor, row.FUserName));
        // Said before it happens: an edit with both boxes empty leaves the password alone.
        edtPwd->setPlaceholderText(QStringLiteral("비워 두면 기존 암호 유지"));
        edtPwd2->setPlaceholderText(QStringLiteral("비워 두면 기존 암호 유지"));
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("성명"), DBEdit);
    form->addRow(QStringLiteral("암호"), edtPwd);
    form->addRow(QStringLiteral("암호 확인"), edtPwd2);
    form->addRow(QStringLiteral("사용권한"), DBComboBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    FocusNavigation::attachAll(this);
    connect(btnOk, &QPushButton::clicked, this, &TFrmUserListInput::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmUserListInput::Name() const { return DBEdit->text().trimmed(); }
QString TFrmUserListInput::Password() const { return edtPwd->text(); }
qint32 TFrmUserListInput::Grade() const { return DBComboBox->currentData().toInt(); }

void TFrmUserListInput::btnOkClick()
{
    // Told while the window is open, so that nothing typed is lost to a refusal after it closed.
    if (Name().isEmpty()) {
        dialogs().warning(windowTitle(), TOperators::EmptyNameText());
        DBEdit->setFocus();
        return;
    }
    if (edtPwd->text() != edtPwd2->text()) {
        dialogs().warning(windowTitle(), QStringLiteral("암호를 다시 확인 하세요.\r\n입력한 암호가 서로 다릅니다.\r\n"));
        return;
    }
    // A new operator without a password would not be added at all.
    if (isNew_ && edtPwd->text().isEmpty()) {
        dialogs().warning(windowTitle(), TOperators::EmptyPasswordText());
        edtPwd->setFocus();
        return;
    }
    accept();
}
