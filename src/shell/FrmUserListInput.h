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
    // acting operator's rights require.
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
    void btnOkClick();
};
