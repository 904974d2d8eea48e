/*
 * Lets the user pick a workbook, shows its rows as the file writes them, and hands the read sheet
 * to the import to be added. Reading (btnReadClick, then ReadFile) first drops any earlier sheet
 * and disables "추가", then keeps the new sheet in sheet_, shows every row after the title row
 * through showSheet, and only then enables "추가". btnAddClick passes sheet_ and the stored options
 * to import_ and adds each result's count to added_. The button comes back on only when the import
 * found nothing to add or found invalid rows, so after a successful add or a database error the
 * file must be read again. Execute reports whether anything was added while the dialog was open.
 */
#include "goods/FrmLoadGoodsCode.h"

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NamedButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("상품코드 불러오기");
const QString kErrorTitle = QStringLiteral("오류 메세지");
const QString kNoticeTitle = QStringLiteral("알림");
const QString kGuide = QStringLiteral("엑셀파일 형식은 첫줄에 일련번호, 상품명, 바코드,규격, 매입가, 판매가1,판매가1,판매가1,현재재고\r\n"
                                      "순으로 입력하고, 둘째줄부터 데이터 입력하세요.");
// Field names of the grid columns, in the order the guide text asks for; kWidths and the column
// loop use the same index.
const char* const kFields[kGoodsImportColumns] = {"SERIAL",    "GOODSNAME", "GDBARCODE", "GDSPEC",   "GDINPAY",
                                                  "GDOUTPAY1", "GDOUTPAY2", "GDOUTPAY3", "GDINITQTY"};
const int kWidths[kGoodsImportColumns] = {64, 200, 120, 110, 80, 80, 80, 80, 70};

// A number stored as a number is shown with its thousands grouped in the price and stock columns;
// everything else as the file writes it.
QString shownCell(const TWorkbookCell& cell, int column)
{
    // Columns 0 to 3 (serial, name, barcode, spec) are never grouped, and neither are cells the
    // workbook held as text, so a barcode made of digits stays as written.
    if (cell.kind != TWorkbookCell::Kind::Number || column < 4)
        return cell.text;
    // Only a plain decimal matches; a value with an exponent or any other character is shown
    // unchanged.
    static const QRegularExpression plain(QStringLiteral("^(-?)(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = plain.match(cell.text);
    if (!m.hasMatch())
        return cell.text;
    QString whole = m.captured(2);
    // Commas go in from the right, three digits apart, stopping before the first digit: "1234567"
    // gets one at 4 and then at 1, giving "1,234,567", while "123" starts at 0 and gets none.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    // The sign and the fraction are put back around the grouped digits, so "-1234.50" shows as
    // "-1,234.50".
    return m.captured(1) + whole + m.captured(3);
}

} // namespace

// The import works on the same database connection that the dialog is given.
TFrmLoadGoodsCode::TFrmLoadGoodsCode(fb::Attachment& database, QWidget* parent) : QDialog(parent), import_(database)
{
    setObjectName(QStringLiteral("FrmLoadGoodsCode"));
    setWindowTitle(kCaption);
    setModal(true);

    lblGuide = new QLabel(QString(kGuide).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    lblGuide->setObjectName(QStringLiteral("lblGuide"));
    lblGuide->setWordWrap(true);
    btnRead = NamedButton("btnRead", QStringLiteral("읽기"), this);
    btnAdd = NamedButton("btnAdd", QStringLiteral("추가"), this);
    // Stays off until a file has been read without error.
    btnAdd->setEnabled(false);
    auto* top = new QHBoxLayout;
    top->addWidget(lblGuide, 1);
    top->addWidget(btnRead);
    top->addWidget(btnAdd);

    // The file's cells as they are written: nothing is converted before "추가" checks them.
    dtExcel = new GridModel(this);
    dtExcel->setObjectName(QStringLiteral("dtExcel"));
    QList<GridColumn> columns;
    const QStringList titles = GoodsImportTitles();
    for (int c = 0; c < kGoodsImportColumns; ++c) {
        GridColumn column(QLatin1String(kFields[c]), titles.at(c), GridType::Text);
        column.width = kWidths[c];
        column.sortable = false;
        // The serial number and the price and stock columns are right aligned.
        if (c == 0 || c >= 4)
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns << column;
    }
    dtExcel->setColumns(columns);
    grdExcel = new GridView(this);
    grdExcel->setObjectName(QStringLiteral("grdExcel"));
    grdExcel->setGridModel(dtExcel);
    grdExcel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdExcel->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdExcel->verticalHeader()->hide();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdExcel, 1);
    layout->addWidget(ProgressBar1);
    resize(960, 540);

    connect(btnRead, &QPushButton::clicked, this, &TFrmLoadGoodsCode::btnReadClick);
    connect(btnAdd, &QPushButton::clicked, this, &TFrmLoadGoodsCode::btnAddClick);
}

bool TFrmLoadGoodsCode::Execute(fb::Attachment& database, QWidget* parent)
{
    // exec blocks until the dialog closes, so Added is read only after the user has finished.
    TFrmLoadGoodsCode dlg(database, parent);
    dlg.exec();
    return dlg.Added() > 0;
}

void TFrmLoadGoodsCode::btnReadClick()
{
    Guarded(kErrorTitle, [&] {
        const QString path = dialogs().openFileName(QStringLiteral("파일 선택"), QString(),
                                                     QStringLiteral("엑셀파일|*.xls;*.xlsx"));
        if (!path.isEmpty())
            ReadFile(path);
    });
}

bool TFrmLoadGoodsCode::ReadFile(const QString& path)
{
    setWindowTitle(QDir::toNativeSeparators(path));
    // Everything from an earlier file is cleared before the read, so a failed read leaves nothing
    // behind that "추가" could add.
    sheet_ = {};
    dtExcel->clear();
    btnAdd->setEnabled(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    TWorkbookOptions options;
    options.columns = kGoodsImportColumns;
    // The reader's percent reports set the bar directly, against the 0 to 100 range set just
    // above.
    options.progress = [this](int percent) { ProgressBar1->setValue(percent); };
    TWorkbookResult read = ReadWorkbook(path, options);
    // On failure the caption comes back in place of the path, and the reader's own message is
    // shown.
    if (!read.ok()) {
        setWindowTitle(kCaption);
        ProgressBar1->setValue(0);
        dialogs().warning(kErrorTitle, read.message);
        return false;
    }
    sheet_ = std::move(read.sheet);
    showSheet();
    ProgressBar1->setValue(100);
    btnAdd->setEnabled(true);
    return true;
}

void TFrmLoadGoodsCode::showSheet()
{
    // The title row is the file's own; the grid has its titles.
    for (const TWorkbookRow& r : sheet_.rows) {
        // The test is on the row number the reader reports, not on the position in sheet_.rows.
        if (r.row <= 1)
            continue;
        QVariantList values;
        values.reserve(kGoodsImportColumns);
        for (int c = 0; c < kGoodsImportColumns; ++c)
            values << (c < r.cells.size() ? shownCell(r.cells.at(c), c) : QString());
        dtExcel->appendRow(values);
    }
    // Nothing becomes current when the sheet held only its title row.
    if (dtExcel->rowCount() > 0)
        grdExcel->setCurrentSourceRow(0);
}

void TFrmLoadGoodsCode::btnAddClick()
{
    Guarded(kErrorTitle, [&] {
        // Also stops a direct call to the slot while the button is off.
        if (!btnAdd->isEnabled())
            return;
        // Disabled while the rows go in and after, so that one click too many never adds the file twice.
        btnAdd->setEnabled(false);
        ProgressBar1->setValue(0);
        // The copy lets the wrapper reach this call only. The bar's range becomes each report's
        // total, so 30 of 120 fills a quarter, and a progress callback set through SetOptions
        // still gets every report after the bar has moved.
        TGoodsImportOptions options = options_;
        options.progress = [this, outer = options_.progress](int done, int total) {
            ProgressBar1->setRange(0, total);
            ProgressBar1->setValue(done);
            if (outer)
                outer(done, total);
        };
        const TGoodsImportResult result = import_.ImportSheet(sheet_, options);
        // Summed over every click, because Execute asks only whether any goods went in at all.
        added_ += result.added;
        using Status = TGoodsImportResult::Status;
        switch (result.status) {
        case Status::Added:
            dialogs().information(kNoticeTitle, GoodsImportDoneText());
            break;
        // Nothing was added, so the same sheet may be tried again.
        case Status::NothingToAdd:
            btnAdd->setEnabled(true);
            dialogs().information(kNoticeTitle, result.message);
            break;
        // The button comes back so the user can add the same sheet again once the message has been
        // read.
        case Status::Invalid:
            btnAdd->setEnabled(true);
            dialogs().warning(kErrorTitle, result.message);
            break;
        case Status::DatabaseError:
            dialogs().warning(kErrorTitle, result.message);
            break;
        }
    });
}
