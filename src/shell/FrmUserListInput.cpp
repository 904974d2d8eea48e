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
    : QDialog(parent)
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
    DBComboBox->addItems({QStringLiteral("1"), QStringLiteral("2")});
    DBComboBox->setCurrentText(QString::number(row.FGrade));
    btnOk = button(QStringLiteral("btnOk"), QStringLiteral("적용"), this);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("취소"), this);

    if (!isNew) {
        DBEdit->setEnabled(Rights::OperatorNameEditable(row.FUserName));
        DBComboBox->setEnabled(Rights::OperatorGradeEditable(actor, row.FUserName));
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
qint32 TFrmUserListInput::Grade() const { return DBComboBox->currentText().toInt(); }

void TFrmUserListInput::btnOkClick()
{
    if (edtPwd->text() != edtPwd2->text()) {
        dialogs().warning(windowTitle(), QStringLiteral("암호를 다시 확인 하세요.\r\n입력한 암호가 서로 다릅니다.\r\n"));
        return;
    }
    accept();
}
