#pragma once
#include "goods/GoodsImport.h"
#include "goods/Workbook.h"

#include <QDialog>
#include <QString>

class GridModel;
class GridView;
class QLabel;
class QProgressBar;
class QPushButton;
namespace fb {
class Attachment;
}

// Goods from an Excel workbook: the first worksheet is read and shown, then every row is checked
// before the first goods item is added.
class TFrmLoadGoodsCode : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLoadGoodsCode(fb::Attachment& database, QWidget* parent = nullptr);

    // Shown modally over `parent`; true when goods were added (the catalogue then reads its list again).
    static bool Execute(fb::Attachment& database, QWidget* parent);

    QLabel* lblGuide;
    GridModel* dtExcel;
    GridView* grdExcel;
    QProgressBar* ProgressBar1;
    QPushButton* btnRead;
    QPushButton* btnAdd;

    // What "읽기" does once the file is chosen: the sheet into the grid, or the reader's message.
    bool ReadFile(const QString& path);
    // Goods added while the window was open.
    int Added() const { return added_; }
    const TGoodsImportOptions& Options() const { return options_; }
    void SetOptions(const TGoodsImportOptions& options) { options_ = options; }

public Q_SLOTS:
    void btnReadClick();
    void btnAddClick();

private:
    void showSheet();

    TGoodsImport import_;
    TGoodsImportOptions options_;
    TWorkbookSheet sheet_;
    int added_ = 0;
};
