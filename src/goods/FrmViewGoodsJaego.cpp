/*
 * Shows each goods item's stock quantity and value on a chosen day. btnOpenClick clears the grid
 * and computed_, loads through stock_, and records the day in computed_ only when Load returns
 * without throwing. Saving and printing both do nothing until that day is set, and the printed
 * title names it rather than whatever the date box shows now. Printing goes through runPreview, a
 * replaceable function that by default opens a print preview of the grid.
 */
#include "goods/FrmViewGoodsJaego.h"

#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Formats.h"
#include "controls/GridExport.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NamedButton.h"
#include "db/Dm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kTitle = QStringLiteral("상품 재고 현황");

// Builds a column and sets its width; the format is used here only by the money column.
GridColumn column(const char* field, const QString& title, GridType type, int width, const QString& format = {})
{
    GridColumn c(QLatin1String(field), title, type, format);
    c.width = width;
    return c;
}

} // namespace

TFrmViewGoodsJaego::TFrmViewGoodsJaego(fb::Attachment& database, QWidget* parent) : QWidget(parent), stock_(database)
{
    setObjectName(QStringLiteral("FrmViewGoodsJaego"));
    setWindowTitle(QStringLiteral("상품재고 현황"));
    // Replacing runPreview changes what "출력" does, and an empty one makes it do nothing.
    runPreview = [](TFrmViewGoodsJaego& w, const GridPrintOptions& options) {
        ShowGridPrintPreview(*w.DBGrid, options, &w);
    };

    auto* dateLabel = new QLabel(QStringLiteral("기준일"), this);
    // Starts at today's date as Clock reports it.
    edtDate = new QDateEdit(Clock::instance().today(), this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setDisplayFormat(kDateFormat);
    edtDate->setCalendarPopup(true);
    dateLabel->setBuddy(edtDate);
    btnOpen = NamedButton("btnOpen", QStringLiteral("계산"), this);
    btnSave = NamedButton("btnSave", QStringLiteral("저장"), this);
    btnPrint = NamedButton("btnPrint", QStringLiteral("출력"), this);
    btnQuit = NamedButton("btnQuit", QStringLiteral("닫기"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(edtDate);
    top->addWidget(btnOpen);
    top->addSpacing(16);
    top->addWidget(btnSave);
    top->addWidget(btnPrint);
    top->addStretch();
    top->addWidget(btnQuit);

    dtJaego = new GridModel(this);
    dtJaego->setObjectName(QStringLiteral("dtJaego"));
    dtJaego->setColumns({column("GDIDNO", QStringLiteral("코드"), GridType::Integer, 70),
                         column("GOODSNAME", QStringLiteral("상품명"), GridType::Text, 240),
                         column("GDSPEC", QStringLiteral("규격"), GridType::Text, 120),
                         column("JQTY", QStringLiteral("재고수량"), GridType::Integer, 90),
                         column("JASAN", QStringLiteral("재고 자산"), GridType::Money, 120, QStringLiteral("##,###,##0"))});
    DBGrid = new GridView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGridModel(dtJaego);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->verticalHeader()->hide();
    DBGrid->setFilterRowVisible(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid, 1);
    resize(720, 560);

    connect(btnOpen, &QPushButton::clicked, this, &TFrmViewGoodsJaego::btnOpenClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmViewGoodsJaego::btnSaveClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmViewGoodsJaego::btnPrintClick);
    connect(btnQuit, &QPushButton::clicked, this, &TFrmViewGoodsJaego::btnQuitClick);
}

TFrmViewGoodsJaego* TFrmViewGoodsJaego::Create()
{
    // The window is made without a parent; Create throws when the data module is absent or not
    // connected.
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        throw std::runtime_error("no database connection");
    return new TFrmViewGoodsJaego(dm->Database);
}

void TFrmViewGoodsJaego::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opens at the top left of the work area.
    if (placed_)
        return;
    placed_ = true;
    // The frame is moved, not this widget, and only when the parent is an MDI sub-window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->move(0, 0);
}

void TFrmViewGoodsJaego::btnOpenClick()
{
    const QDate day = edtDate->date();
    // Cleared before loading, so if Load throws, the earlier day's figures are neither shown nor
    // marked as computed.
    computed_.reset();
    dtJaego->clear();
    Guarded(windowTitle(), [&] {
        stock_.Load(day, *dtJaego);
        // Reached only when Load returned without throwing.
        computed_ = day;
    });
}

void TFrmViewGoodsJaego::btnSaveClick()
{
    // Nothing to save before a successful calculation, or when it found no rows.
    if (!computed_ || dtJaego->rowCount() == 0)
        return;
    // The save dialog starts on the second filter; the filter chosen picks the export format, with
    // text when it maps to none.
    int filter = 1;
    const QString name = dialogs().saveFileName(QStringLiteral("저장"), QStringLiteral("file"), kGridExportFilter, &filter);
    if (name.isEmpty())
        return;
    ExportGrid(*DBGrid, GridExportFormatOfFilter(filter).value_or(GridExportFormat::Text), name);
}

GridPrintOptions TFrmViewGoodsJaego::PrintOptions() const
{
    GridPrintOptions o;
    // The day the figures belong to, which the date box may no longer show.
    o.title = kTitle + QStringLiteral("  [기준 :") + (computed_ ? DateToStr(*computed_) : QString()) + QLatin1Char(']');
    o.jobName = kTitle;
    o.printedOnFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    o.orientation = QPageLayout::Portrait;
    return o;
}

void TFrmViewGoodsJaego::btnPrintClick()
{
    // Printing needs a computed day and a preview function.
    if (!computed_ || !runPreview)
        return;
    Guarded(windowTitle(), [&] { runPreview(*this, PrintOptions()); });
}

void TFrmViewGoodsJaego::btnQuitClick()
{
    // Inside an MDI frame the frame is closed; otherwise the widget closes itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
