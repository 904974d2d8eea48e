#pragma once
#include "customers/CustomerStore.h"
#include "shell/WorkWindow.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDateEdit;
class TFormSize;
class TNumFloatEdit;
class TNumIntEdit;
class TPhoneDBEdit;
namespace fb {
class Attachment;
}

// A window that opened a customer's record for editing (the customer's sales window). After a save
// the record window asks it to read the customer again, keeping its current row, and closes.
class TCustomerRecordOwner {
public:
    virtual ~TCustomerRecordOwner() = default;
    virtual void ReReadCustomer() = 0;
};

// The customer record: registers a new customer and edits or deletes an existing one. The save
// button is enabled exactly while there are unsaved changes.
class TFrmCustomInfo : public QWidget, public TWorkWindow {
    Q_OBJECT
public:
    explicit TFrmCustomInfo(fb::Attachment& database, QWidget* parent = nullptr);
    ~TFrmCustomInfo() override;

    // On the data module's connection, for the hub; throws when there is none.
    static TFrmCustomInfo* Create();

    // A new customer with the name asked for and the card number it was started for; `key` is the
    // hub's (-1 from the menu, 0 from an unknown card).
    void OpenNew(qint64 key, const QString& name, const QString& cardNo);
    // An existing customer; false when there is no such customer (the window is then to be closed).
    bool OpenCustomer(qint32 customerId);
    // Owned mode: `owner` reads the customer again after a save, and this window closes then.
    void SetOwner(TCustomerRecordOwner* owner, QObject* ownerObject);

    void ApplyGrade(qint32 level) override;

    // The next card sequence value, 0 after its error was shown (TDm::NewCardNo unless replaced).
    std::function<qint64()> NewCardNo;

    bool isNewCust() const { return isNewCust_; }
    bool isCardChanged() const { return isCardChanged_; }
    // The customer number once known, 0 before the first save.
    qint32 CustomerId() const { return loaded_.CustomerIdNo; }

    QLineEdit* edtCustName;
    QComboBox* GrComboBox;
    TPhoneDBEdit* PhoneDBEdit1;
    TPhoneDBEdit* edtHp;
    QLineEdit* DBEdit15;
    QCheckBox* DBCheckBox2;
    QCheckBox* DBCheckBox1;
    QCheckBox* DBCheckBox3;
    QGroupBox* dmto;
    QRadioButton* dmtoHome;
    QRadioButton* dmtoOffice;
    QLineEdit* DBEdit3;
    QLineEdit* DBEdit4;
    QLineEdit* DBEdit5;
    QPushButton* btnZipFindHome;
    TDateEdit* DBBirthDay;
    QComboBox* DBBirthdaySL;
    QLineEdit* DBEdit6;
    TDateEdit* DBMarryDay;
    QComboBox* DBMarryDaySL;
    QLineEdit* DBEdit9;
    QComboBox* DBComboBox1;
    QLineEdit* DBEdit14;
    QLineEdit* edtCardNo;
    QPushButton* btnNewCardNo;
    QPushButton* btnBarcode;
    QLineEdit* DBEdit2;
    QPlainTextEdit* DBMemo1;
    QTabWidget* PageControl;
    QLineEdit* DBEdit17;
    QLineEdit* DBEdit18;
    TNumFloatEdit* DBEdit19;
    TNumIntEdit* DBEdit20;
    TNumIntEdit* DBEdit21;
    QLineEdit* DBEdit22;
    QLineEdit* DBEdit23;
    QLineEdit* DBEdit7;
    QLineEdit* DBEdit8;
    TPhoneDBEdit* PhoneDBEdit2;
    QLineEdit* DBEdit10;
    QLineEdit* DBEdit11;
    QLineEdit* DBEdit12;
    QLineEdit* DBEdit13;
    QPushButton* btnZipFindOffice;
    QLabel* ImageView;
    QPushButton* btnReadJpeg;
    QPushButton* btnCamExcute;
    QPushButton* btnImgeDelete;
    QPushButton* btnSMS;
    QPushButton* btnDelete;
    QPushButton* btnSales;
    QPushButton* btnok;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void track();
    void changed();
    void showRecord(const TCustomer& c);
    // The record as the controls hold it; nothing after a message when a date cannot be read.
    std::optional<TCustomer> gather();
    void refreshThisYear(TDateEdit* date, QComboBox* mark, QLineEdit* shown);
    void btnokClick();
    void btnDeleteClick();
    void btnNewCardNoClick();
    void btnBarcodeClick();
    void edtCardNoExit();
    void showPhoto();
    // Shows the stored photo, or the empty frame for empty bytes.
    void showPicture(const QByteArray& jpeg);
    void btnReadJpegClick();
    void btnImgeDeleteClick();
    void notAvailable();
    void requestClose();

    TCustomerStore store_;
    fb::Attachment& db_;
    TFormSize* formSize_ = nullptr;
    QButtonGroup* dmtoGroup_ = nullptr;
    TCustomer loaded_;
    // The running figures as the edits showed them after loading: only a change of these is grade 1's.
    Money shownBonus_;
    qint64 shownIssued_ = 0;
    qint64 shownOrd_ = 0;
    QString shownRegDate_;
    QString shownLastOrder_;
    bool isNewCust_ = false;
    bool isCardChanged_ = false;
    bool isOpenSalesForm_ = false;
    qint32 level_ = 3;
    TCustomerRecordOwner* owner_ = nullptr;
    QPointer<QObject> ownerObject_;
};
