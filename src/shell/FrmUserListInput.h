#pragma once
#include "shell/Operators.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The input window of one operator: name, password twice, grade.
class TFrmUserListInput : public QDialog {
    Q_OBJECT
public:
    // row: the stored operator (empty for a new one); the name and grade boxes are disabled as the
    // acting operator's rights require. The grade box lists the grades with what they allow and
    // keeps the number as item data.
    TFrmUserListInput(const TOperatorActor& actor, const TOperatorRow& row, bool isNew, QWidget* parent = nullptr);

    QString Name() const;
    QString Password() const;
    qint32 Grade() const;

    QLineEdit* DBEdit;
    QLineEdit* edtPwd;
    QLineEdit* edtPwd2;
    QComboBox* DBComboBox;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public Q_SLOTS:
    // Closes with OK only when the input can be saved: a name, the password typed twice alike and,
    // for a new operator, a password. Otherwise says why and puts the focus into the box to mend.
    void btnOkClick();

private:
    bool isNew_;
};
