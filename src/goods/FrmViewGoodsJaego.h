#pragma once
#include "controls/GridPrint.h"
#include "goods/StockOfDay.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class GridModel;
class GridView;
class QDateEdit;
class QPushButton;
namespace fb {
class Attachment;
}

// Stock quantity and value of every goods item as of a chosen day, with the filter row, local
// sorting, the five file formats and printing.
class TFrmViewGoodsJaego : public QWidget {
    Q_OBJECT
public:
    explicit TFrmViewGoodsJaego(fb::Attachment& database, QWidget* parent = nullptr);
    // On the data module's connection, for the hub; throws when there is none.
    static TFrmViewGoodsJaego* Create();

    // Shows the print preview of the grid; tests replace it to see what would be printed.
    std::function<void(TFrmViewGoodsJaego& window, const GridPrintOptions& options)> runPreview;

    QDateEdit* edtDate;
    QPushButton* btnOpen;
    QPushButton* btnSave;
    QPushButton* btnPrint;
    QPushButton* btnQuit;
    GridModel* dtJaego;
    GridView* DBGrid;

    // The day the rows shown were computed for; nothing before the first calculation or after a
    // failed one.
    const std::optional<QDate>& ComputedDay() const { return computed_; }
    // The page title and lines of a print of the rows shown.
    GridPrintOptions PrintOptions() const;

public Q_SLOTS:
    void btnOpenClick();
    void btnSaveClick();
    void btnPrintClick();
    void btnQuitClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TStockOfDay stock_;
    std::optional<QDate> computed_;
    bool placed_ = false;
};
