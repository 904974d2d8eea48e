#pragma once
#include "shell/FrmUserListInput.h"
#include "shell/Operators.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableWidget;
namespace fb {
class Attachment;
}

// The operator list: masters add, edit and delete operators; staff change their own password.
class TFrmUserList : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserList(fb::Attachment& database, QWidget* parent = nullptr);

    static void Execute(QWidget* parent);

    // Shows the input window modally and returns its result; tests replace it to fill the window.
    std::function<int(TFrmUserListInput&)> runInput;

    QTableWidget* grdUserList;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnRefresh;
    QPushButton* btnClose;

    const QVector<TOperatorRow>& Rows() const { return rows_; }

public Q_SLOTS:
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnRefreshClick();
    // A double click on an operator edits it, as btnEdit does.
    void grdUserListDblClick(int row);

private:
    TOperatorActor actor() const;
    const TOperatorRow* currentRow() const;
    // Runs one change of the operators with its errors shown, then lists them again.
    void change(const std::function<void(TOperators&)>& work);
    fb::Attachment& database_;
    QVector<TOperatorRow> rows_;
};
