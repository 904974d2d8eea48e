/*
 * A modal dialog lists the customer groups in a grid and opens a floating panel over it to add or
 * change one group. TGroupStore supplies the rows and takes the changes, and rows_ keeps the
 * groups as last read; the grid's source rows index into rows_. While the panel is open, editing_
 * holds the group as it was read, and the buttons and grid are disabled. Apply checks the input,
 * writes through run(), which turns any exception into an error box, then closes the panel and
 * reads the list again. The panel is dragged by its title bar and kept inside the dialog.
 */
#include "customers/FrmCustGroupCode.h"

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Refusal.h"
#include "controls/FocusNavigation.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NamedButton.h"
#include "controls/SizeGrip.h"
#include "db/Dm.h"
#include "db/fb/Error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kRateFormat = QStringLiteral("##,##0.00");

// Gives all five rate columns the same shape: a double shown by kRateFormat, so with thousands
// separators and two decimals, 92 pixels wide.
GridColumn rateColumn(const char* field, const QString& title)
{
    GridColumn c(QLatin1String(field), title, GridType::Double, kRateFormat);
    c.width = 92;
    return c;
}

} // namespace

TFrmCustGroupCode::TFrmCustGroupCode(fb::Attachment& database, QWidget* parent) : QDialog(parent), store_(database)
{
    setObjectName(QStringLiteral("FrmCustGroupCode"));
    setWindowTitle(QStringLiteral("그룹 관리"));
    setModal(true);

    btnAdd = NamedButton("btnAdd", QStringLiteral("추가"), this);
    btnEdit = NamedButton("btnEdit", QStringLiteral("수정"), this);
    btnDelete = NamedButton("btnDelete", QStringLiteral("삭제"), this);
    btnRefresh = NamedButton("btnRefresh", QStringLiteral("새로고침"), this);
    btnQuit = NamedButton("btnQuit", QStringLiteral("닫기"), this);
    auto* buttons = new QHBoxLayout;
    for (auto* b : {btnAdd, btnEdit, btnDelete, btnRefresh})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnQuit);

    dtCustGroup = new GridModel(this);
    dtCustGroup->setObjectName(QStringLiteral("dtCustGroup"));
    GridColumn number(QStringLiteral("CUSTGROUPIDNO"), QStringLiteral("번호"), GridType::Integer);
    number.width = 56;
    GridColumn name(QStringLiteral("CUSTGROUPNAME"), QStringLiteral("그룹명"), GridType::Text);
    name.width = 180;
    GridColumn tier(QStringLiteral("CUSTGROUPDANGA"), QStringLiteral("단가구분"), GridType::Integer);
    tier.width = 72;
    tier.alignment = Qt::AlignCenter;
    GridColumn retired(QStringLiteral("CUSTGROUPYN"), QStringLiteral("사용안함"), GridType::Flag);
    retired.width = 72;
    // This column order has to match the order of the values that showRows appends for each row:
    // number, name, the five rates, tier, retired flag.
    dtCustGroup->setColumns({number, name, rateColumn("CUSTGROUPCASH", QStringLiteral("현금 적립율")),
                             rateColumn("CUSTGROUPCREDIT", QStringLiteral("카드 적립율")),
                             rateColumn("CUSTGROUPETC", QStringLiteral("기타 적립율")),
                             rateColumn("CUSTGROUPDC", QStringLiteral("판매 할인율")),
                             rateColumn("CUSTGROUPPREPAID", QStringLiteral("선불 적립율")), tier, retired});
    DBGrid = new GridView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGridModel(dtCustGroup);
    // The grid is read-only, so every change goes through the edit panel.
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->verticalHeader()->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid, 1);

    // btnOk and btbCancel are created in buildEditPanel, so this call has to come before the
    // connects below that use them.
    buildEditPanel();
    resize(900, 440);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmCustGroupCode::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmCustGroupCode::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmCustGroupCode::btnDeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TFrmCustGroupCode::btnRefreshClick);
    connect(btnQuit, &QPushButton::clicked, this, &TFrmCustGroupCode::btnQuitClick);
    connect(btnOk, &QPushButton::clicked, this, &TFrmCustGroupCode::btnOkClick);
    connect(btbCancel, &QPushButton::clicked, this, &TFrmCustGroupCode::btbCancelClick);

    // There is no group to keep on the first read, so the first row becomes current.
    showRows(std::nullopt);
}

void TFrmCustGroupCode::buildEditPanel()
{
    // A sub-window, so that its size grip resizes the panel and not the dialog.
    pnEdit = new QFrame(this, Qt::SubWindow);
    pnEdit->setObjectName(QStringLiteral("pnEdit"));
    pnEdit->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnEdit->setLineWidth(2);
    pnEdit->setAutoFillBackground(true);

    pnEditTitle = new QLabel(QStringLiteral("고객 그룹 추가/수정"), pnEdit);
    pnEditTitle->setObjectName(QStringLiteral("pnEditTitle"));
    pnEditTitle->setAutoFillBackground(true);
    pnEditTitle->setBackgroundRole(QPalette::Highlight);
    pnEditTitle->setForegroundRole(QPalette::HighlightedText);
    pnEditTitle->setContentsMargins(6, 4, 6, 4);
    pnEditTitle->setCursor(Qt::SizeAllCursor);
    // Routes the title's mouse events to eventFilter, which drags the panel.
    pnEditTitle->installEventFilter(this);

    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(pnEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    DBEdit1 = edit("DBEdit1");
    DBEdit2 = edit("DBEdit2");
    DBEdit3 = edit("DBEdit3");
    DBEdit4 = edit("DBEdit4");
    DBEdit5 = edit("DBEdit5");
    DBEdit6 = edit("DBEdit6");
    DBComboBox1 = new QComboBox(pnEdit);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // Typed text stays as typed, so that a tier other than 1, 2 or 3 is refused at Apply.
    DBComboBox1->setEditable(true);
    // Typed text is never added to the list, so the list keeps exactly 1, 2 and 3.
    DBComboBox1->setInsertPolicy(QComboBox::NoInsert);
    DBComboBox1->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    DBCheckBox1 = new QCheckBox(QStringLiteral("사용안함"), pnEdit);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    btnOk = NamedButton("btnOk", QStringLiteral("적용"), pnEdit);
    btbCancel = NamedButton("btbCancel", QStringLiteral("취소"), pnEdit);

    auto* form = new QGridLayout;
    int line = 0;
    form->setHorizontalSpacing(10);
    // Rates and the tier are short numbers; the "%" follows right after them.
    const auto row = [&](const QString& caption, QWidget* w, bool percent) {
        form->addWidget(new QLabel(caption, pnEdit), line, 0);
        // The name takes the whole value column. Every other control gets a fixed 96 pixels,
        // followed by a "%" when `percent` is set.
        if (w == DBEdit1) {
            form->addWidget(w, line, 1);
        } else {
            auto* cell = new QHBoxLayout;
            cell->setSpacing(4);
            w->setFixedWidth(96);
            cell->addWidget(w);
            if (percent)
                cell->addWidget(new QLabel(QStringLiteral("%"), pnEdit));
            cell->addStretch();
            form->addLayout(cell, line, 1);
        }
        ++line;
    };
    row(QStringLiteral("그룹명"), DBEdit1, false);
    row(QStringLiteral("현금 적립율"), DBEdit2, true);
    row(QStringLiteral("카드 적립율"), DBEdit3, true);
    row(QStringLiteral("기타 적립율"), DBEdit4, true);
    row(QStringLiteral("판매 할인율"), DBEdit5, true);
    row(QStringLiteral("선불 적립율"), DBEdit6, true);
    row(QStringLiteral("단가 구분"), DBComboBox1, false);
    // The check box carries its own caption, so it goes in the value column with no label beside
    // it.
    form->addWidget(DBCheckBox1, line++, 1);
    form->setColumnStretch(1, 1);
    for (QLineEdit* rate : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6})
        rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(btnOk);
    actions->addWidget(btbCancel);
    actions->addWidget(new TSizeGrip(pnEdit), 0, Qt::AlignBottom | Qt::AlignRight);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 4, 4);
    body->addLayout(form);
    body->addStretch();
    body->addLayout(actions);
    auto* panel = new QVBoxLayout(pnEdit);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->setSpacing(0);
    panel->addWidget(pnEditTitle);
    panel->addLayout(body, 1);

    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6})
        FocusNavigation::attach(e, FocusNavigation::Keys(FocusNavigation::Enter) | FocusNavigation::UpDown);
    FocusNavigation::attach(DBComboBox1, FocusNavigation::Enter);

    // The panel is at least 340 pixels wide. It stays hidden until enterEditing shows it.
    pnEdit->resize(pnEdit->sizeHint().expandedTo(QSize(340, 0)));
    pnEdit->hide();
}

void TFrmCustGroupCode::Execute(QWidget* parent)
{
    // Without a data module or a connection the dialog is simply not shown, and no message is
    // given.
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        return;
    // The dialog lives on the stack, and exec() blocks until it closes.
    TFrmCustGroupCode dlg(dm->Database, parent);
    dlg.exec();
}

void TFrmCustGroupCode::showRows(std::optional<qint32> keepId)
{
    try {
        // A failed read empties rows_ and shows the error. The grid is still cleared, so it ends
        // up empty, and nothing is rethrown.
        rows_ = store_.List();
    } catch (const std::exception& e) {
        rows_.clear();
        dialogs().error(windowTitle(), ErrorText(e));
    }
    dtCustGroup->clear();
    int keep = -1;
    for (int i = 0; i < rows_.size(); ++i) {
        const TCustGroup& g = rows_[i];
        dtCustGroup->appendRow({g.CustGroupIdNo, g.CustGroupName, g.CustGroupCash, g.CustGroupCredit, g.CustGroupEtc,
                                g.CustGroupDc, g.CustGroupPrepaid,
                                g.CustGroupDanga ? QVariant(*g.CustGroupDanga) : QVariant(), g.CustGroupYn});
        if (keepId && g.CustGroupIdNo == *keepId)
            keep = i;
    }
    // With no rows there is nothing to make current.
    if (rows_.isEmpty())
        return;
    // When the kept group is gone, or its row cannot be made current, the row that view row 0 maps
    // to becomes current, so the top of the grid as shown.
    if (keep < 0 || !DBGrid->setCurrentSourceRow(keep))
        DBGrid->setCurrentSourceRow(DBGrid->sourceRow(0));
}

const TCustGroup* TFrmCustGroupCode::currentGroup() const
{
    // currentSourceRow is an index into rows_. The range check returns null when no row is current
    // or when the index lies outside rows_.
    const int r = DBGrid->currentSourceRow();
    return r >= 0 && r < rows_.size() ? &rows_[r] : nullptr;
}

void TFrmCustGroupCode::enterEditing(const TCustGroup& group, bool inserting)
{
    // The copy as read is kept so that btnOkClick can pass it to Update as the original. A new
    // group has key 0.
    editing_ = group;
    inserting_ = inserting;
    DBEdit1->setText(group.CustGroupName);
    // A new group shows empty rates but the prepaid rate; a stored one its values.
    const auto rate = [&](QLineEdit* e, double value) { e->setText(inserting ? QString() : RateText(value)); };
    rate(DBEdit2, group.CustGroupCash);
    rate(DBEdit3, group.CustGroupCredit);
    rate(DBEdit4, group.CustGroupEtc);
    rate(DBEdit5, group.CustGroupDc);
    // The prepaid rate is always shown, even for a new group; for a new group it is the 100 that
    // btnAddClick sets.
    DBEdit6->setText(RateText(group.CustGroupPrepaid));
    // Clearing the index first means the edit text below is shown as it stands. A NULL tier then
    // shows empty instead of the first list item.
    DBComboBox1->setCurrentIndex(-1);
    DBComboBox1->setEditText(group.CustGroupDanga ? QString::number(*group.CustGroupDanga) : QString());
    DBCheckBox1->setChecked(group.CustGroupYn);

    // Add, Edit, Delete, Refresh and the grid stay disabled while the panel is open, so rows_ and
    // the current row cannot change under the edit.
    for (QWidget* w : {static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnEdit),
                       static_cast<QWidget*>(btnDelete), static_cast<QWidget*>(btnRefresh),
                       static_cast<QWidget*>(DBGrid)})
        w->setEnabled(false);
    // The panel is centred over the grid only the first time it opens. Later openings keep the
    // place it was dragged to.
    if (!panelPlaced_) {
        const QRect over = DBGrid->geometry();
        placeEditPanel(over.center() - QPoint(pnEdit->width() / 2, pnEdit->height() / 2));
        panelPlaced_ = true;
    }
    pnEdit->show();
    pnEdit->raise();
    DBEdit1->setFocus();
}

void TFrmCustGroupCode::leaveEditing()
{
    // editing_ is reset first, so Editing() is already false while the panel hides.
    editing_.reset();
    pnEdit->hide();
    for (QWidget* w : {static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnEdit),
                       static_cast<QWidget*>(btnDelete), static_cast<QWidget*>(btnRefresh),
                       static_cast<QWidget*>(DBGrid)})
        w->setEnabled(true);
    DBGrid->setFocus();
}

// Returns true only when `work` finished without throwing. Both std::exception and any other throw
// end in an error box headed by `prefix`.
bool TFrmCustGroupCode::run(const QString& prefix, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        dialogs().error(windowTitle(), prefix + ErrorText(e));
    } catch (...) {
        dialogs().error(windowTitle(), prefix + QStringLiteral("알 수 없는 오류가 발생했습니다."));
    }
    return false;
}

void TFrmCustGroupCode::btnAddClick()
{
    TCustGroup fresh;
    // Only the prepaid rate gets a start value; enterEditing shows the other rates empty for a new
    // group.
    fresh.CustGroupPrepaid = 100;
    enterEditing(fresh, true);
}

void TFrmCustGroupCode::btnEditClick()
{
    if (const TCustGroup* g = currentGroup())
        enterEditing(*g, false);
}

void TFrmCustGroupCode::btnOkClick()
{
    // Apply does nothing when no edit is open.
    if (!editing_)
        return;
    // The name and the tier text are checked before anything is written. Any warning text refuses
    // the apply.
    const QString warning = GroupInputWarning(DBEdit1->text(), DBComboBox1->currentText());
    if (!warning.isEmpty()) {
        // The row stays open for correction.
        dialogs().warning(windowTitle(), warning);
        return;
    }
    const TCustGroup original = *editing_;
    // keep starts as the key of the group being edited, which is 0 for a new one. A successful
    // Insert replaces it with the new key; after a failed insert, 0 matches no row, so showRows
    // falls back to the first row.
    std::optional<qint32> keep = original.CustGroupIdNo;
    run(QStringLiteral(" 저장 에러 : "), [&] {
        TCustGroup g = original;
        g.CustGroupName = DBEdit1->text();
        g.CustGroupCash = RateFromText(DBEdit2->text());
        g.CustGroupCredit = RateFromText(DBEdit3->text());
        g.CustGroupEtc = RateFromText(DBEdit4->text());
        g.CustGroupDc = RateFromText(DBEdit5->text());
        g.CustGroupPrepaid = RateFromText(DBEdit6->text());
        // The tier text has already passed GroupInputWarning at this point.
        g.CustGroupDanga = DBComboBox1->currentText().toInt();
        g.CustGroupYn = DBCheckBox1->isChecked();
        if (inserting_)
            keep = store_.Insert(g);
        else
            store_.Update(original, g);
    });
    // The panel closes and the list is read again whether or not the save succeeded, so the error
    // box is the only trace of a failed save.
    leaveEditing();
    showRows(keep);
}

void TFrmCustGroupCode::btbCancelClick()
{
    if (editing_)
        leaveEditing();
}

void TFrmCustGroupCode::btnDeleteClick()
{
    const TCustGroup* current = currentGroup();
    if (!current)
        return;
    // The group is copied here, because showRows replaces rows_ and would leave `current`
    // dangling.
    const TCustGroup group = *current;
    // The row after it (or before it, for the last) becomes current once it is gone.
    std::optional<qint32> next;
    // The neighbour is looked up by view row, then mapped back to rows_, because the grid's order
    // can differ from the order in rows_. For view row 4, row 5 is tried first and then row 3; for
    // row 0 only row 1 is tried.
    const int viewRow = DBGrid->currentIndex().row();
    for (int r : {viewRow + 1, viewRow - 1}) {
        const int source = r >= 0 ? DBGrid->sourceRow(r) : -1;
        if (source >= 0 && source < rows_.size()) {
            next = rows_[source].CustGroupIdNo;
            break;
        }
    }

    // A failed usage check shows its error and aborts the delete before the question is asked.
    bool inUse = false;
    if (!run(QStringLiteral("에러 "), [&] { inUse = store_.InUse(group.CustGroupIdNo); }))
        return;
    if (inUse) {
        dialogs().warning(windowTitle(), GroupTexts::InUse());
        return;
    }
    if (!dialogs().question(windowTitle(), group.CustGroupName + QStringLiteral(" 그룹을 정말로 삭제할까요?")))
        return;
    // The result starts as Gone, so a delete that throws does not also show the in-use warning. In
    // that case `next` is the group itself, so it stays current.
    TGroupDeleteResult result = TGroupDeleteResult::Gone;
    if (!run(QStringLiteral("에러 "), [&] { result = store_.Delete(group.CustGroupIdNo); }))
        next = group.CustGroupIdNo;
    // A customer was put into the group after the check: the delete left it, and says why.
    if (result == TGroupDeleteResult::InUse) {
        dialogs().warning(windowTitle(), GroupTexts::InUse());
        next = group.CustGroupIdNo;
    }
    showRows(next);
}

void TFrmCustGroupCode::btnRefreshClick()
{
    const TCustGroup* current = currentGroup();
    showRows(current ? std::optional<qint32>(current->CustGroupIdNo) : std::nullopt);
}

void TFrmCustGroupCode::btnQuitClick()
{
    // Drops any open edit without saving it before the dialog closes.
    editing_.reset();
    close();
}

void TFrmCustGroupCode::keyPressEvent(QKeyEvent* event)
{
    // Escape only cancels the edit while one is open. Otherwise QDialog handles the key, and
    // Escape then rejects the dialog.
    if (event->key() == Qt::Key_Escape && editing_) {
        btbCancelClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmCustGroupCode::placeEditPanel(QPoint topLeft)
{
    // qMax(0, …) keeps the upper bound at least 0, so a panel wider than the dialog is pinned to
    // the left edge. For a 900 pixel dialog and a 340 pixel panel, x stays within 0 to 560.
    const int x = qBound(0, topLeft.x(), qMax(0, width() - pnEdit->width()));
    const int y = qBound(0, topLeft.y(), qMax(0, height() - pnEdit->height()));
    pnEdit->move(x, y);
}

void TFrmCustGroupCode::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Clamps the current position again, so that shrinking the dialog cannot leave the panel
    // outside it.
    placeEditPanel(pnEdit->pos());
}

bool TFrmCustGroupCode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != pnEditTitle)
        return QDialog::eventFilter(watched, event);
    // The title bar moves the panel.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton)
            break;
        dragging_ = true;
        // Stores the offset between the cursor's global position and the panel's position. Each
        // move subtracts it again, so the panel follows the cursor by the same amount it moves.
        dragFrom_ = m->globalPosition().toPoint() - pnEdit->pos();
        // Consuming the press keeps it from the label.
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            placeEditPanel(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // The release ends the drag but is not consumed.
        dragging_ = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
