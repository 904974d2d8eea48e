#pragma once
#include "goods/GoodsStore.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>

class GridModel;
class GridView;
class QCheckBox;
class QDockWidget;
class QLineEdit;
class QPushButton;
class TNumFloatEdit;
class TNumIntEdit;
namespace fb {
class Attachment;
}

// The goods catalogue: the list with add, edit, delete and refresh, a barcode scanner typing into
// the list to find or add an item, and the list saved as text. Editing happens in a panel that can
// be moved and resized.
class TFrmGoodsCode : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmGoodsCode(fb::Attachment& database, QWidget* parent = nullptr);
    // On the data module's connection, for the hub; throws when there is none.
    static TFrmGoodsCode* Create();

    // The import window, shown modally; returns whether goods were added (the list is then read
    // again).
    std::function<bool(QWidget* parent)> runImport;

    GridModel* dtGoods;
    GridView* DBGrid;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnRefresh;
    QPushButton* btnSave;
    QPushButton* btnLoad;
    QPushButton* btnQuit;

    QDockWidget* pnEdit;
    QLineEdit* edtGoodsName;
    QLineEdit* edtBarcode;       // read only: set by a scan or the automatic barcode
    QLineEdit* edtSpec;
    TNumFloatEdit* edtInPay;
    TNumFloatEdit* edtOutPay1;
    TNumFloatEdit* edtOutPay2;
    TNumFloatEdit* edtOutPay3;
    TNumIntEdit* edtInitQty;
    QCheckBox* DBCheckBoxUyn;     // "사용안함"
    QCheckBox* DBCheckBoxBarCode; // "자동생성"
    QPushButton* btnOk;
    QPushButton* btbCancel;

    bool Editing() const { return editing_.has_value(); }
    // The goods number of the current row; 0 when there is none.
    qint32 CurrentGoodsNo() const;
    // What the scanner typed into the list since its last Enter.
    const QString& ScanBuffer() const { return scan_; }

public Q_SLOTS:
    void btnAddClick();
    void btnEditClick();
    void btnOkClick();
    void btbCancelClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnSaveClick();
    void btnLoadClick();
    void btnQuitClick();
    // A barcode typed into the list and ended with Enter: its item becomes current, or an unknown
    // one starts a new item with it.
    void ScanEntered(const QString& barcode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildEditPanel();
    // Reads the list again; the item `keep` becomes current where it still exists, else the first.
    void showRows(qint32 keep);
    std::optional<TGoodsRow> currentRow() const;
    void enterEditing(const TGoodsRow& row, bool inserting, bool autoBarcodeAllowed);
    void leaveEditing();
    // The list and the buttons that act on it: enabled while browsing, not while editing.
    void setBrowsing(bool on);
    TGoodsRow editedRow() const;
    void onGoodsChanged();

    TGoodsStore store_;
    QString scan_;
    std::optional<TGoodsRow> editing_;   // the row as read (number 0 for a new one)
    bool inserting_ = false;
    bool ownChange_ = false;
};
