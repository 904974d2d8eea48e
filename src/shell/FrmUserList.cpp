/*
 * Lists the operators in a two-column table and runs add, edit and delete through TOperators.
 * Before opening any input window, the acting operator's rights are checked through Rights. Every
 * change goes through change(), which opens a fresh TOperators with ConfigKey(), shows any error,
 * and then relists with btnRefreshClick. rows_ matches the table rows index for index, so
 * currentRow() can map the grid's current row to its record. runInput lets the input window be run
 * some other way than with exec.
 */
#include "shell/FrmUserList.h"

#include "app/ConfigCipher.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Session.h"
#include "db/Dm.h"
#include "shell/Rights.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Title used for errors from listing and from every change.
const QString kErrorTitle = QStringLiteral("에러 발생!");

// With autoDefault off, no button becomes the default on focus, so Enter does not trigger it.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmUserList::TFrmUserList(fb::Attachment& database, QWidget* parent) : QDialog(parent), database_(database)
{
    setObjectName(QStringLiteral("FrmUserList"));
    setWindowTitle(QStringLiteral("관리자  관리"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // By default the input window runs modally and its exec result decides whether a change
    // follows.
    runInput = [](TFrmUserListInput& input) { return input.exec(); };

    grdUserList = new QTableWidget(0, 2, this);
    grdUserList->setObjectName(QStringLiteral("grdUserList"));
    grdUserList->setHorizontalHeaderLabels({QStringLiteral("성명"), QStringLiteral("등급")});
    grdUserList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUserList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are display only; every change goes through the input window and TOperators.
    grdUserList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUserList->verticalHeader()->hide();
    grdUserList->horizontalHeader()->setStretchLastSection(true);
    // The grade column says what each grade allows; it gets the room for it on one line.
    grdUserList->setWordWrap(false);
    // Column 0 is fixed at 120 pixels, and the stretched last section gives the grade text the
    // rest.
    grdUserList->setColumnWidth(0, 120);

    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("추가"), this);
    btnEdit = button(QStringLiteral("btnEdit"), QStringLiteral("수정"), this);
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("삭제"), this);
    btnRefresh = button(QStringLiteral("btnRefresh"), QStringLiteral("새로고침"), this);
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("닫기"), this);

    auto* buttons = new QVBoxLayout;
    for (auto* b : {btnAdd, btnEdit, btnDelete, btnRefresh})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grdUserList, 1);
    layout->addLayout(buttons);
    resize(540, 280);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmUserList::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmUserList::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmUserList::btnDeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TFrmUserList::btnRefreshClick);
    // Close accepts, since each change is already stored the moment it is made.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(grdUserList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { grdUserListDblClick(row); });

    // The list is filled at construction, so the window opens showing the stored operators.
    btnRefreshClick();
}

void TFrmUserList::Execute(QWidget* parent)
{
    TFrmUserList dlg(TDm::instance()->Database, parent);
    dlg.exec();
}

// Recomputed from the session at every action, so rights follow a rename made earlier in the same
// window.
TOperatorActor TFrmUserList::actor() const { return Rights::ActorOf(TSession::instance().info()); }

const TOperatorRow* TFrmUserList::currentRow() const
{
    const int r = grdUserList->currentRow();
    // Returns null when nothing is selected (-1) or the index is outside rows_. The pointer is
    // valid only until rows_ is next replaced.
    return r >= 0 && r < rows_.size() ? &rows_[r] : nullptr;
}

void TFrmUserList::change(const std::function<void(TOperators&)>& work)
{
    try {
        TOperators ops(database_, ConfigKey());
        work(ops);
    } catch (const std::exception& e) {
        ShowError(e, kErrorTitle);
    }
    // The relist runs even when work threw, so the table always shows what is actually stored.
    btnRefreshClick();
}

void TFrmUserList::btnRefreshClick()
{
    // Remembers the selected operator's id. For example, if id 7 moves to row 3 after relisting,
    // row 3 is selected; if it is gone, row 0 is; an empty list selects nothing.
    const qint32 keep = currentRow() ? currentRow()->FUserIdNo : 0;
    try {
        rows_ = TOperators(database_, ConfigKey()).List();
    } catch (const std::exception& e) {
        // On a failed read the table is emptied rather than left showing stale rows.
        rows_.clear();
        ShowError(e, kErrorTitle);
    }
    grdUserList->setRowCount(int(rows_.size()));
    int current = rows_.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows_.size(); ++i) {
        grdUserList->setItem(i, 0, new QTableWidgetItem(rows_[i].FUserName));
        auto* grade = new QTableWidgetItem(Rights::GradeText(rows_[i].FGrade));
        // Keeps the grade number alongside its descriptive text in the item.
        grade->setData(Qt::UserRole, rows_[i].FGrade);
        grdUserList->setItem(i, 1, grade);
        if (rows_[i].FUserIdNo == keep)
            current = i;
    }
    if (current >= 0)
        grdUserList->setCurrentCell(current, 0);
}

void TFrmUserList::grdUserListDblClick(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    grdUserList->setCurrentCell(row, 0);
    btnEditClick();
}

void TFrmUserList::btnAddClick()
{
    const TOperatorActor who = actor();
    if (!Rights::MayAddOperator(who)) {
        dialogs().error(QStringLiteral("알림"), TOperators::NoPermissionText());
        return;
    }
    // A new operator starts with id 0, an empty name and grade 2 preselected; isNew makes the
    // input window require a password.
    TFrmUserListInput input(who, TOperatorRow{0, QString(), 2}, true, this);
    if (runInput(input) != QDialog::Accepted || input.Password().isEmpty())
        return;
    // The lambda uses input by reference; change runs it at once, while input is still alive.
    change([&](TOperators& ops) { ops.Add(who, input.Name(), input.Password(), input.Grade()); });
}

void TFrmUserList::btnEditClick()
{
    const TOperatorRow* current = currentRow();
    if (!current)
        return;
    // Copied because btnRefreshClick, run at the end of change, replaces rows_ and would leave
    // current pointing into the old vector.
    const TOperatorRow row = *current;
    const TOperatorActor who = actor();
    if (!Rights::MayEditOperator(who, row.FUserName)) {
        dialogs().error(QStringLiteral("알림"), TOperators::NoPermissionText());
        return;
    }
    TFrmUserListInput input(who, row, false, this);
    if (runInput(input) != QDialog::Accepted)
        return;
    change([&](TOperators& ops) {
        ops.Edit(who, row.FUserIdNo, input.Name(), input.Password(), input.Grade());
        // The logged-in operator renamed itself: keep the session in step, or its next change is refused.
        if (row.FUserName == TSession::instance().info().FUserName)
            TSession::instance().Rename(input.Name());
    });
}

void TFrmUserList::btnDeleteClick()
{
    const TOperatorRow* current = currentRow();
    if (!current)
        return;
    const TOperatorRow row = *current;
    const TOperatorActor who = actor();
    // Only an actor whose FLevel is 1 may delete; everyone else is refused before any question is
    // asked.
    if (who.FLevel != 1) {
        dialogs().error(QStringLiteral("알림"), TOperators::NoPermissionText());
        return;
    }
    // The master account is refused by name before the confirmation question.
    if (row.FUserName == TOperators::MasterName()) {
        dialogs().error(QStringLiteral("알림"), QStringLiteral("\"마스터\" 계정은 삭제할 수 없습니다."));
        return;
    }
    // Declining the question returns with nothing changed and no relist.
    if (!dialogs().question(windowTitle(), row.FUserName + QStringLiteral("를 삭제합니다.\r\n\r\n정말로 삭제할까요?")))
        return;
    change([&](TOperators& ops) { ops.Delete(who, row.FUserIdNo); });
}
