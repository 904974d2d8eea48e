#pragma once
#include "shell/WindowArgs.h"
#include "shell/WorkWindow.h"

#include <QDialog>
#include <QList>
#include <optional>

class GridModel;
class GridView;
class QComboBox;
class QLineEdit;
class QPushButton;
struct GridColumn;
namespace fb {
class Attachment;
}

// The customer search: customers found by name, telephone, employer or car number, dormant ones
// never; Enter or a double click in the list chooses one for the hub to open. The condition last
// used is kept in varenstd.ini. Opened with a telephone number it searches the numbers at once.
class TFrmFindCustomer : public QDialog, public TWorkWindow {
    Q_OBJECT
public:
    TFrmFindCustomer(fb::Attachment& database, const TFindCustomerArgs& args, QWidget* parent = nullptr);

    // On the data module's connection (the hub's FindCustomer); throws without one.
    static TFrmFindCustomer* Create(const TFindCustomerArgs& args, QWidget* parent);

    // The chosen customer's number once the window closed with OK.
    std::optional<qint64> ChosenKey() const override { return chosen_; }
    // Every way of closing: keeps the condition; without a choice the quick search box gets the focus
    // back.
    void done(int r) override;

    QComboBox* chCondition;
    QLineEdit* edtFind;
    QPushButton* btnFind;
    QPushButton* btnQuit;
    GridView* DBGrid;
    // The result of the last search that ran (each search reads into a model of its own).
    GridModel* found() const;

public Q_SLOTS:
    void btnFindClick();
    void btnQuitClick();
    // Closes with OK on the current row, when there is one.
    void DBGridDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QList<GridColumn> columns();

    fb::Attachment& db_;
    std::optional<qint64> chosen_;
    bool shownOnce_ = false;
};
