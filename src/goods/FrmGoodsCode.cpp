/*
 * Shows the goods list in a grid and edits one row at a time in a docked panel. editing_ holds the
 * row being inserted or edited, and every button checks it. ownChange_ keeps this window's own
 * saves from reloading through the change notice, since the save path reloads by itself. showRows
 * reloads from the store and puts the cursor back on a kept item number. Keys typed on the grid
 * collect in scan_ and on Enter are looked up as a barcode: a known one selects its row, an
 * unknown one opens an insert carrying it.
 */
#include "goods/FrmGoodsCode.h"

#include "app/Changes.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Refusal.h"
#include "controls/FocusNavigation.h"
#include "controls/GridExport.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NamedButton.h"
#include "db/Dm.h"
#include "db/fb/Error.h"
#include "goods/FrmLoadGoodsCode.h"
#include "sales/NumEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

const QString kErrorTitle = QStringLiteral("오류 메세지");
// Money columns show whole numbers with thousands separators.
const QString kMoneyFormat = QStringLiteral("##,###,##0");
// btnSaveClick takes choice 2 as CSV and any other choice as text.
const QString kSaveFilter = QStringLiteral("텍스트 파일(*.txt)|*.TXT|쉼표 구분자 텍스트 파일 (*.csv)|*.CSV");

GridColumn column(const char* field, const QString& title, GridType type, int width, bool sortable = false)
{
    // Only Money columns get the format; the others pass an empty one.
    GridColumn c(QLatin1String(field), title, type, type == GridType::Money ? kMoneyFormat : QString());
    c.width = width;
    c.sortable = sortable;
    return c;
}

TNumFloatEdit* moneyEdit(const char* name, QWidget* parent)
{
    auto* e = new TNumFloatEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Zero digits: amounts are entered in whole units.
    e->setDigits(0);
    return e;
}

} // namespace

TFrmGoodsCode::TFrmGoodsCode(fb::Attachment& database, QWidget* parent) : QMainWindow(parent), store_(database)
{
    setObjectName(QStringLiteral("FrmGoodsCode"));
    setWindowTitle(QStringLiteral("상품코드 관리"));
    // btnLoadClick runs the import through this member and reloads only when it returns true.
    runImport = [&database](QWidget* over) { return TFrmLoadGoodsCode::Execute(database, over); };

    auto* central = new QWidget(this);
    btnAdd = NamedButton("btnAdd", QStringLiteral("추가"), central);
    btnEdit = NamedButton("btnEdit", QStringLiteral("수정"), central);
    btnDelete = NamedButton("btnDelete", QStringLiteral("삭제"), central);
    btnRefresh = NamedButton("btnRefresh", QStringLiteral("새로고침"), central);
    btnSave = NamedButton("btnSave", QStringLiteral("저장"), central);
    btnLoad = NamedButton("btnLoad", QStringLiteral("읽기"), central);
    btnQuit = NamedButton("btnQuit", QStringLiteral("닫기"), central);
    auto* buttons = new QHBoxLayout;
    for (auto* b : {btnAdd, btnEdit, btnDelete, btnRefresh})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnLoad);
    buttons->addStretch();
    buttons->addWidget(btnQuit);

    dtGoods = new GridModel(this);
    dtGoods->setObjectName(QStringLiteral("dtGoods"));
    GridColumn initQty = column("GDINITQTY", QStringLiteral("이월재고"), GridType::Integer, 0);
    // Kept in each row so a row read back for editing has its opening stock and auto-barcode flag;
    // neverShown is set on both.
    initQty.neverShown = true;
    GridColumn autoBarcode = column("AUTOBARCODE", QStringLiteral("자동생성"), GridType::Flag, 0);
    autoBarcode.neverShown = true;
    // Only number, name and barcode sort on a click, as the shop is used to.
    dtGoods->setColumns({column("GDIDNO", QStringLiteral("일련번호"), GridType::Integer, 70, true),
                         column("GOODSNAME", QStringLiteral("상품명"), GridType::Text, 220, true),
                         column("GDBARCODE", QStringLiteral("바코드"), GridType::Text, 120, true),
                         column("GDSPEC", QStringLiteral("규격"), GridType::Text, 110),
                         column("GDINPAY", QStringLiteral("매입가"), GridType::Money, 80),
                         column("GDOUTPAY1", QStringLiteral("판매가1"), GridType::Money, 80),
                         column("GDOUTPAY2", QStringLiteral("판매가2"), GridType::Money, 80),
                         column("GDOUTPAY3", QStringLiteral("판매가3"), GridType::Money, 80),
                         column("GDUYN", QStringLiteral("사용안함"), GridType::Flag, 64), initQty, autoBarcode});
    DBGrid = new GridView(central);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGridModel(dtGoods);
    // The grid itself edits nothing; changes go through the panel, one row at a time.
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->verticalHeader()->hide();
    // The filter collects scanner keys; see eventFilter.
    DBGrid->installEventFilter(this);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid, 1);
    setCentralWidget(central);

    buildEditPanel();
    resize(980, 560);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmGoodsCode::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmGoodsCode::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmGoodsCode::btnDeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TFrmGoodsCode::btnRefreshClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmGoodsCode::btnSaveClick);
    connect(btnLoad, &QPushButton::clicked, this, &TFrmGoodsCode::btnLoadClick);
    connect(btnQuit, &QPushButton::clicked, this, &TFrmGoodsCode::btnQuitClick);
    connect(btnOk, &QPushButton::clicked, this, &TFrmGoodsCode::btnOkClick);
    connect(btbCancel, &QPushButton::clicked, this, &TFrmGoodsCode::btbCancelClick);
    // Goods changes announced anywhere reach onGoodsChanged, which decides whether to reload; the
    // number sent with the notice is not used.
    connect(&TChanges::instance(), &TChanges::changed, this, [this](TChanges::Kind kind, qint64) {
        if (kind == TChanges::Kind::Goods)
            onGoodsChanged();
    });

    // A keep of 0 matches no item, so the first row in view becomes current.
    showRows(0);
}

TFrmGoodsCode* TFrmGoodsCode::Create()
{
    TDm* dm = TDm::instance();
    // Throws rather than building a window with no database.
    if (!dm || !dm->Connected())
        throw std::runtime_error("no database connection");
    // Made with no parent; the caller places the window.
    return new TFrmGoodsCode(dm->Database);
}

void TFrmGoodsCode::buildEditPanel()
{
    pnEdit = new QDockWidget(QStringLiteral("상품코드 등록/ 수정"), this);
    pnEdit->setObjectName(QStringLiteral("pnEdit"));
    pnEdit->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    pnEdit->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    auto* body = new QWidget(pnEdit);

    const auto text = [body](const char* name, int maxLength) {
        auto* e = new QLineEdit(body);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    edtGoodsName = text("edtGoodsName", 60);
    edtBarcode = text("edtBarcode", 30);
    // The barcode is only shown, set from the row or from a scan and never typed.
    edtBarcode->setReadOnly(true);
    // Tabbing passes over it; it is only shown.
    edtBarcode->setFocusPolicy(Qt::ClickFocus);
    edtSpec = text("edtSpec", 60);
    edtInPay = moneyEdit("edtInPay", body);
    edtOutPay1 = moneyEdit("edtOutPay1", body);
    edtOutPay2 = moneyEdit("edtOutPay2", body);
    edtOutPay3 = moneyEdit("edtOutPay3", body);
    edtInitQty = new TNumIntEdit(body);
    edtInitQty->setObjectName(QStringLiteral("edtInitQty"));
    DBCheckBoxUyn = new QCheckBox(QStringLiteral("사용안함"), body);
    DBCheckBoxUyn->setObjectName(QStringLiteral("DBCheckBoxUyn"));
    DBCheckBoxBarCode = new QCheckBox(QStringLiteral("자동생성"), body);
    DBCheckBoxBarCode->setObjectName(QStringLiteral("DBCheckBoxBarCode"));
    btnOk = NamedButton("btnOk", QStringLiteral("적용"), body);
    btbCancel = NamedButton("btbCancel", QStringLiteral("취소"), body);

    // Numbers get boxes of their size; the texts take the rest of the width.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtInPay, edtOutPay1, edtOutPay2, edtOutPay3})
        e->setFixedWidth(130);
    edtInitQty->setFixedWidth(100);
    edtBarcode->setFixedWidth(150);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    const auto label = [body](const QString& caption) { return new QLabel(caption, body); };
    form->addWidget(label(QStringLiteral("상품명")), 0, 0);
    form->addWidget(edtGoodsName, 0, 1, 1, 4);
    form->addWidget(label(QStringLiteral("바코드")), 1, 0);
    form->addWidget(edtBarcode, 1, 1);
    form->addWidget(DBCheckBoxBarCode, 1, 2, 1, 2);
    form->addWidget(label(QStringLiteral("규격")), 2, 0);
    form->addWidget(edtSpec, 2, 1, 1, 4);
    form->addWidget(label(QStringLiteral("매입가")), 3, 0);
    form->addWidget(edtInPay, 3, 1);
    form->addWidget(label(QStringLiteral("이월재고")), 3, 2);
    form->addWidget(edtInitQty, 3, 3);
    form->addWidget(label(QStringLiteral("판매가1")), 4, 0);
    form->addWidget(edtOutPay1, 4, 1);
    auto* note = label(QStringLiteral("(최초 상품 등록할때 재고)"));
    note->setObjectName(QStringLiteral("lblInitQtyNote"));
    form->addWidget(note, 4, 2, 1, 3);
    form->addWidget(label(QStringLiteral("판매가2")), 5, 0);
    form->addWidget(edtOutPay2, 5, 1);
    form->addWidget(DBCheckBoxUyn, 5, 2, 1, 2);
    form->addWidget(label(QStringLiteral("판매가3")), 6, 0);
    form->addWidget(edtOutPay3, 6, 1);
    form->setColumnStretch(4, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(btnOk);
    actions->addWidget(btbCancel);
    auto* panel = new QVBoxLayout(body);
    panel->addLayout(form);
    panel->addStretch();
    panel->addLayout(actions);
    pnEdit->setWidget(body);
    addDockWidget(Qt::BottomDockWidgetArea, pnEdit);

    // The tab order skips the barcode, which takes focus only on a click.
    setTabOrder(edtGoodsName, edtSpec);
    setTabOrder(edtSpec, edtInPay);
    setTabOrder(edtInPay, edtOutPay1);
    setTabOrder(edtOutPay1, edtOutPay2);
    setTabOrder(edtOutPay2, edtOutPay3);
    setTabOrder(edtOutPay3, edtInitQty);
    setTabOrder(edtInitQty, DBCheckBoxUyn);
    setTabOrder(DBCheckBoxUyn, DBCheckBoxBarCode);
    setTabOrder(DBCheckBoxBarCode, btnOk);
    setTabOrder(btnOk, btbCancel);
    for (QLineEdit* e : {edtGoodsName, edtSpec})
        FocusNavigation::attach(e, FocusNavigation::Keys(FocusNavigation::Enter) | FocusNavigation::UpDown);
    // The number entries move on Up and Down themselves.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtInPay, edtOutPay1, edtOutPay2, edtOutPay3, edtInitQty})
        FocusNavigation::attach(e, FocusNavigation::Enter);
    // The panel appears only through enterEditing.
    pnEdit->hide();
}

qint32 TFrmGoodsCode::CurrentGoodsNo() const
{
    const std::optional<TGoodsRow> row = currentRow();
    // Returns 0 when no row is current, which showRows takes as keeping nothing.
    return row ? row->GDIDNO : 0;
}

std::optional<TGoodsRow> TFrmGoodsCode::currentRow() const
{
    // currentSourceRow maps the view's row to the model's, so sorting does not change which item
    // is read; a negative or stale row gives no item.
    const int r = DBGrid->currentSourceRow();
    if (r < 0 || r >= dtGoods->rowCount())
        return std::nullopt;
    return GoodsRowAt(*dtGoods, r);
}

void TFrmGoodsCode::showRows(qint32 keep)
{
    try {
        // On failure the grid is emptied rather than left showing an older list, and the row
        // search below is skipped.
        store_.LoadList(*dtGoods);
    } catch (const std::exception& e) {
        dtGoods->clear();
        dialogs().warning(kErrorTitle, ErrorText(e));
    }
    if (dtGoods->rowCount() == 0)
        return;
    int row = -1;
    const int id = dtGoods->columnIndex(QStringLiteral("GDIDNO"));
    for (int r = 0; keep != 0 && r < dtGoods->rowCount(); ++r) {
        if (dtGoods->value(r, id).toInt() == keep) {
            row = r;
            break;
        }
    }
    // Falls back to the first row in view order when the item is gone or cannot be made current.
    if (row < 0 || !DBGrid->setCurrentSourceRow(row))
        DBGrid->setCurrentSourceRow(DBGrid->sourceRow(0));
}

void TFrmGoodsCode::onGoodsChanged()
{
    // Our own saves read the list themselves; an edit in progress keeps the row it started from.
    if (ownChange_ || editing_)
        return;
    showRows(CurrentGoodsNo());
}

void TFrmGoodsCode::enterEditing(const TGoodsRow& row, bool inserting, bool autoBarcodeAllowed)
{
    // Set before the panel opens; every button checks it, so only one insert or edit runs at a
    // time.
    editing_ = row;
    inserting_ = inserting;
    edtGoodsName->setText(row.GOODSNAME);
    edtBarcode->setText(row.GDBARCODE);
    edtSpec->setText(row.GDSPEC);
    edtInPay->setMoneyValue(row.GDINPAY);
    edtOutPay1->setMoneyValue(row.GDOUTPAY1);
    edtOutPay2->setMoneyValue(row.GDOUTPAY2);
    edtOutPay3->setMoneyValue(row.GDOUTPAY3);
    edtInitQty->setValue(row.GDINITQTY);
    DBCheckBoxUyn->setChecked(row.GDUYN);
    DBCheckBoxBarCode->setChecked(row.AUTOBARCODE);
    // False only for a row opened from an unknown scan, which already carries its barcode.
    DBCheckBoxBarCode->setEnabled(autoBarcodeAllowed);
    // The browsing buttons and the grid are off while the panel is open; save, load and quit stay
    // on.
    setBrowsing(false);
    pnEdit->show();
    pnEdit->raise();
    edtGoodsName->setFocus();
}

void TFrmGoodsCode::setBrowsing(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnEdit), static_cast<QWidget*>(btnDelete),
                       static_cast<QWidget*>(btnRefresh), static_cast<QWidget*>(DBGrid)})
        w->setEnabled(on);
}

void TFrmGoodsCode::leaveEditing()
{
    editing_.reset();
    pnEdit->hide();
    setBrowsing(true);
    DBGrid->setFocus();
}

TGoodsRow TFrmGoodsCode::editedRow() const
{
    // Starts from the row as it was opened, so fields the panel does not show, such as GDIDNO,
    // pass through unchanged.
    TGoodsRow r = *editing_;
    r.GOODSNAME = edtGoodsName->text();
    r.GDBARCODE = edtBarcode->text();
    r.GDSPEC = edtSpec->text();
    r.GDINPAY = edtInPay->MoneyValue();
    r.GDOUTPAY1 = edtOutPay1->MoneyValue();
    r.GDOUTPAY2 = edtOutPay2->MoneyValue();
    r.GDOUTPAY3 = edtOutPay3->MoneyValue();
    r.GDINITQTY = qint32(edtInitQty->Value());
    r.GDUYN = DBCheckBoxUyn->isChecked();
    r.AUTOBARCODE = DBCheckBoxBarCode->isChecked();
    return r;
}

void TFrmGoodsCode::btnAddClick()
{
    // An empty row, inserting, with the automatic barcode allowed.
    if (!editing_)
        enterEditing(TGoodsRow{}, true, true);
}

void TFrmGoodsCode::btnEditClick()
{
    if (editing_)
        return;
    // An item without a barcode may still ask for the automatic one.
    if (const std::optional<TGoodsRow> row = currentRow())
        enterEditing(*row, false, true);
}

void TFrmGoodsCode::btnOkClick()
{
    if (!editing_)
        return;
    // Only the name is required; an empty name keeps the panel open.
    if (edtGoodsName->text().isEmpty()) {
        dialogs().warning(windowTitle(), GoodsTexts::NameRequired());
        edtGoodsName->setFocus();
        return;
    }
    const TGoodsRow original = *editing_;
    const TGoodsRow edited = editedRow();
    // An insert keeps the current item until Insert returns the new number, so after a failed
    // insert the old item stays current. An edit keeps the edited item.
    qint32 keep = inserting_ ? CurrentGoodsNo() : original.GDIDNO;
    // Held for the whole save, so the change notice it raises does not reload in the middle;
    // showRows below reloads once.
    ownChange_ = true;
    try {
        if (inserting_)
            keep = store_.Insert(edited);
        else
            store_.Update(original, edited);
    } catch (const std::exception& e) {
        // The typed values go with the row, as the list shows what is stored.
        dialogs().warning(kErrorTitle, ErrorText(e));
    } catch (...) {
        // Any other thrown value is reported too, so ownChange_ is always cleared and the panel
        // always closes.
        dialogs().warning(kErrorTitle, QStringLiteral("알 수 없는 오류가 발생했습니다."));
    }
    ownChange_ = false;
    // The panel closes before showRows, so the grid is enabled again when it takes the kept row.
    leaveEditing();
    showRows(keep);
}

void TFrmGoodsCode::btbCancelClick()
{
    if (editing_)
        leaveEditing();
}

void TFrmGoodsCode::btnDeleteClick()
{
    // No delete while the panel is open.
    const std::optional<TGoodsRow> current = editing_ ? std::nullopt : currentRow();
    if (!current)
        return;
    // The row after it (or before it, for the last) becomes current once it is gone.
    qint32 next = current->GDIDNO;
    const int viewRow = DBGrid->currentIndex().row();
    // Tries the next row in view order, then the previous one. Deleting view row 4 of 10 picks row
    // 5, and deleting the last row picks the one above. A lone row keeps its own number, which
    // showRows then no longer finds.
    for (int r : {viewRow + 1, viewRow - 1}) {
        const int source = r >= 0 ? DBGrid->sourceRow(r) : -1;
        if (source >= 0) {
            next = GoodsRowAt(*dtGoods, source).GDIDNO;
            break;
        }
    }
    try {
        // Checked before asking, so a sold item is never offered for deletion; a failed check
        // stops the delete.
        if (store_.IsSold(current->GDIDNO)) {
            dialogs().warning(windowTitle(), GoodsTexts::Sold());
            return;
        }
    } catch (const std::exception& e) {
        dialogs().error(windowTitle(), QStringLiteral("에러 ") + ErrorText(e));
        return;
    }
    if (!dialogs().question(windowTitle(), GoodsTexts::DeleteQuestion(current->GOODSNAME)))
        return;
    // Stays Gone when Delete throws; next has then been set back to the same item.
    TGoodsDeleteResult result = TGoodsDeleteResult::Gone;
    ownChange_ = true;
    try {
        result = store_.Delete(current->GDIDNO);
    } catch (const std::exception& e) {
        next = current->GDIDNO;
        dialogs().error(windowTitle(), QStringLiteral("에러 ") + ErrorText(e));
    }
    ownChange_ = false;
    // Sold between the check and the delete: the item stays, and the operator hears why.
    if (result == TGoodsDeleteResult::Sold) {
        next = current->GDIDNO;
        dialogs().warning(windowTitle(), GoodsTexts::Sold());
    }
    showRows(next);
}

void TFrmGoodsCode::btnRefreshClick()
{
    if (!editing_)
        showRows(CurrentGoodsNo());
}

void TFrmGoodsCode::btnSaveClick()
{
    // Nothing is exported from an empty list.
    if (dtGoods->rowCount() == 0)
        return;
    // Starts on the first filter; the dialog writes back the one chosen.
    int filter = 1;
    const QString name = dialogs().saveFileName(QStringLiteral("저장"), QStringLiteral("file"), kSaveFilter, &filter);
    if (name.isEmpty())
        return;
    ExportGrid(*DBGrid, filter == 2 ? GridExportFormat::Csv : GridExportFormat::Text, name);
}

void TFrmGoodsCode::btnLoadClick()
{
    // The import may change goods; the list reloads only if it reports true and no edit is open.
    if (runImport && runImport(this) && !editing_)
        showRows(CurrentGoodsNo());
}

void TFrmGoodsCode::btnQuitClick()
{
    // In the work area the frame around the window is what closes.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFrmGoodsCode::closeEvent(QCloseEvent* event)
{
    // A pending insert or edit is dropped with the window.
    if (editing_)
        leaveEditing();
    // The close goes ahead; nothing asks to keep a pending edit.
    QMainWindow::closeEvent(event);
}

void TFrmGoodsCode::ScanEntered(const QString& barcode)
{
    // A failed lookup leaves the grid and the panel as they were.
    std::optional<qint32> found;
    try {
        found = store_.FindByBarcode(barcode);
    } catch (const std::exception& e) {
        dialogs().warning(kErrorTitle, ErrorText(e));
        return;
    }
    if (!found) {
        TGoodsRow fresh;
        fresh.GDBARCODE = barcode;
        // An unknown barcode opens a new item carrying it, with the automatic barcode switch off.
        enterEditing(fresh, true, false);
        return;
    }
    const int id = dtGoods->columnIndex(QStringLiteral("GDIDNO"));
    // An item not in the loaded list leaves the current row unchanged.
    for (int r = 0; r < dtGoods->rowCount(); ++r) {
        if (dtGoods->value(r, id).toInt() == *found) {
            DBGrid->setCurrentSourceRow(r);
            break;
        }
    }
    DBGrid->setFocus();
}

bool TFrmGoodsCode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter ends a scan. The buffer is taken and cleared first, so a failed lookup leaves
            // nothing behind for the next one. Enter with an empty buffer is swallowed as well.
            const QString code = scan_;
            scan_.clear();
            if (!code.isEmpty())
                ScanEntered(code);
            return true;
        }
        // A barcode reader types like a keyboard; its characters go to the buffer, not to the grid's
        // own search.
        const QString typed = key->text();
        // Only printable keys without Ctrl or Alt are collected; arrows, Tab and shortcuts still
        // reach the grid. Keys typed by hand land in the buffer too and are looked up on Enter.
        if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            scan_ += typed;
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
