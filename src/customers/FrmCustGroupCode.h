#pragma once
#include "customers/GroupStore.h"

#include <QDialog>
#include <QVector>
#include <functional>
#include <optional>

class GridModel;
class GridView;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace fb {
class Attachment;
}

// The customer groups: a list to browse, and a floating panel over it to add or change one group.
class TFrmCustGroupCode : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCustGroupCode(fb::Attachment& database, QWidget* parent = nullptr);

    // Shown modally on the data module's connection (the hub's CustGroupCode).
    static void Execute(QWidget* parent);

    GridModel* dtCustGroup;
    GridView* DBGrid;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnRefresh;
    QPushButton* btnQuit;

    QFrame* pnEdit;
    QLabel* pnEditTitle;
    QLineEdit* DBEdit1;   // name
    QLineEdit* DBEdit2;   // cash point rate
    QLineEdit* DBEdit3;   // card point rate
    QLineEdit* DBEdit4;   // other point rate
    QLineEdit* DBEdit5;   // sales discount
    QLineEdit* DBEdit6;   // prepaid point rate
    QComboBox* DBComboBox1;   // price tier
    QCheckBox* DBCheckBox1;   // not in use
    QPushButton* btnOk;
    QPushButton* btbCancel;

    bool Editing() const { return editing_.has_value(); }
    const QVector<TCustGroup>& Rows() const { return rows_; }

public Q_SLOTS:
    void btnAddClick();
    void btnEditClick();
    void btnOkClick();
    void btbCancelClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnQuitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape while a group is being edited cancels the edit; otherwise it closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildEditPanel();
    // Reads the groups again; the row of `keepId` becomes current where it still exists, else the
    // first one.
    void showRows(std::optional<qint32> keepId);
    const TCustGroup* currentGroup() const;
    void enterEditing(const TCustGroup& group, bool inserting);
    void leaveEditing();
    // Runs a change; whatever it throws is shown as an error box of `prefix` and the message.
    bool run(const QString& prefix, const std::function<void()>& work);
    // Keeps the floating panel inside the window.
    void placeEditPanel(QPoint topLeft);

    TGroupStore store_;
    QVector<TCustGroup> rows_;
    std::optional<TCustGroup> editing_;   // the row as read (key 0 for a new one)
    bool inserting_ = false;
    QPoint dragFrom_;
    bool dragging_ = false;
    bool panelPlaced_ = false;
};
