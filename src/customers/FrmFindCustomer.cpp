/*
 * Lets the user search customers by one of four conditions and a term, then hands back the chosen
 * customer number. btnFindClick builds the query with CustomerSearchQuery and swaps a fresh paged
 * GridModel into the grid. A double click or Enter on the grid stores that row's CUSTOMERIDNO in
 * chosen_ and accepts. done saves the condition index on every close; a close that is not an
 * accept also clears chosen_ and notifies the hub. When the dialog is opened with a phone number,
 * the first show runs the search at once.
 */
#include "customers/FrmFindCustomer.h"

#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NamedButton.h"
#include "customers/CustomerSearch.h"
#include "db/Dm.h"
#include "shell/MyMenu.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

// Rows read at once; the rest follow as the list scrolls, so that a search for everyone shows at once.
constexpr int kPageSize = 200;

// Title for search errors and for fetch failures that come while more rows are read during
// scrolling.
const QString kErrorTitle = QStringLiteral("오류 알림");

// Builds one grid column bound to a result field by name; `format` matters for typed columns such
// as the birthday date.
GridColumn column(const char* field, const QString& title, int width, GridType type = GridType::Text,
                  const QString& format = {})
{
    GridColumn c(QLatin1String(field), title, type, format);
    c.width = width;
    // Rows stay in the order the search gives them.
    c.sortable = false;
    return c;
}

} // namespace

TFrmFindCustomer::TFrmFindCustomer(fb::Attachment& database, const TFindCustomerArgs& args, QWidget* parent)
    : QDialog(parent), db_(database)
{
    setObjectName(QStringLiteral("FrmFindCustomer"));
    setWindowTitle(QStringLiteral("검색"));
    setModal(true);

    chCondition = new QComboBox(this);
    chCondition->setObjectName(QStringLiteral("chCondition"));
    // A fixed list: the search always has one of the four conditions.
    chCondition->setEditable(false);
    chCondition->addItems({QStringLiteral("성명"), QStringLiteral("전화"), QStringLiteral("직장명"), QStringLiteral("차량번호")});
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("검색어"));
    edtFind->setMaxLength(100);
    btnFind = NamedButton("btnFind", QStringLiteral("검색"), this);
    btnQuit = NamedButton("btnQuit", QStringLiteral("닫기"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(chCondition);
    bar->addWidget(edtFind, 1);
    bar->addWidget(btnFind);
    bar->addSpacing(24);
    bar->addWidget(btnQuit);

    auto* model = new GridModel(this);
    model->setColumns(columns());
    DBGrid = new GridView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGridModel(model);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->verticalHeader()->hide();
    // Routed through eventFilter so that Enter on the grid chooses a row the same way a double
    // click does.
    DBGrid->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGrid, 1);
    resize(1260, 520);

    // The condition last used; one the list does not have falls back to the first.
    const int index = VarenIni::findCustIndex();
    chCondition->setCurrentIndex(index >= 0 && index < chCondition->count() ? index : 0);
    if (!args.tel.isEmpty()) {
        edtFind->setText(args.tel);
        // The TFindBy value is used as the list index, both here and in btnFindClick, so the item
        // order must follow TFindBy. This overrides the remembered condition.
        chCondition->setCurrentIndex(int(TFindBy::Tel));
    }
    edtFind->setFocus();

    connect(btnFind, &QPushButton::clicked, this, &TFrmFindCustomer::btnFindClick);
    connect(btnQuit, &QPushButton::clicked, this, &TFrmFindCustomer::btnQuitClick);
    connect(edtFind, &QLineEdit::returnPressed, this, &TFrmFindCustomer::btnFindClick);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TFrmFindCustomer::DBGridDblClick);
}

// Throws when the data module is missing or not connected. The dialog's parent is `parent`, so
// with none the caller must delete it.
TFrmFindCustomer* TFrmFindCustomer::Create(const TFindCustomerArgs& args, QWidget* parent)
{
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        throw std::runtime_error("no database connection");
    return new TFrmFindCustomer(dm->Database, args, parent);
}

// The same list is given to the first model and to every fresh one, so the columns stay the same
// between searches.
QList<GridColumn> TFrmFindCustomer::columns()
{
    return {column("CUSTOMERIDNO", QStringLiteral("일련번호"), 64, GridType::Integer),
            column("CUSTNAME", QStringLiteral("고객성명"), 80),
            column("HOMETEL", QStringLiteral("자택전화"), 106),
            column("HP", QStringLiteral("이동전화"), 106),
            column("BIRTHDAY", QStringLiteral("생년월일"), 82, GridType::Date, QStringLiteral("yyyy.mm.dd")),
            column("CARNUMBER", QStringLiteral("차량번호"), 86),
            column("OFFICENAME", QStringLiteral("직장명"), 110),
            column("OFFICETEL", QStringLiteral("직장전화"), 106),
            column("HOMEJUSO", QStringLiteral("집주소"), 250),
            column("OFFICEJUSO", QStringLiteral("직장주소"), 250)};
}

GridModel* TFrmFindCustomer::found() const { return DBGrid->gridModel(); }

void TFrmFindCustomer::btnFindClick()
{
    Guarded(kErrorTitle, [this] {
        const TCustomerSearchQuery search = CustomerSearchQuery(TFindBy(chCondition->currentIndex()), edtFind->text());
        // Read into a new model, so that a failed search leaves the list as it was.
        auto fresh = std::make_unique<GridModel>();
        fresh->setColumns(columns());
        fresh->loadPaged(db_, search.sql, search.bind, kPageSize);
        connect(fresh.get(), &GridModel::fetchFailed, this,
                [](const QString& message) { dialogs().error(kErrorTitle, message); });
        // The old model is deleted only after the view holds the new one, so the view never points
        // at a freed model.
        GridModel* old = DBGrid->gridModel();
        fresh->setParent(this);
        DBGrid->setGridModel(fresh.release());
        delete old;
        // Selecting the first row and focusing the grid lets a single Enter take the first match.
        if (DBGrid->gridModel()->rowCount() > 0) {
            DBGrid->setCurrentSourceRow(0);
            DBGrid->setFocus();
        }
    });
}

void TFrmFindCustomer::btnQuitClick() { reject(); }

// Does nothing on an empty list or when no row is current; otherwise it keeps the row's customer
// number for the caller and accepts.
void TFrmFindCustomer::DBGridDblClick()
{
    const GridModel* model = DBGrid->gridModel();
    const int row = DBGrid->currentSourceRow();
    if (!model || model->rowCount() == 0 || row < 0)
        return;
    chosen_ = model->value(row, QStringLiteral("CUSTOMERIDNO")).toLongLong();
    accept();
}

// Accept, reject, Escape and closing the window all end here, so the condition is remembered
// however the dialog is left.
void TFrmFindCustomer::done(int r)
{
    // A settings file that cannot be written only loses the remembered condition.
    VarenIni::setFindCustIndex(chCondition->currentIndex());
    if (r != QDialog::Accepted) {
        chosen_.reset();
        // Only a close without a choice posts notify code 1 to the current hub, and only when a
        // hub exists.
        if (TMyMenu* hub = TMyMenu::current())
            hub->PostNotify(1);
    }
    QDialog::done(r);
}

void TFrmFindCustomer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // shownOnce_ limits the automatic search to the first show, so hiding and showing the dialog
    // again does not search again.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Opened from the quick search with the last digits of a number.
    if (chCondition->currentIndex() == int(TFindBy::Tel) && !edtFind->text().isEmpty())
        btnFindClick();
}

bool TFrmFindCustomer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid && event->type() == QEvent::KeyPress) {
        // Return and keypad Enter are both taken; every other key goes on to the grid unchanged.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGridDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
