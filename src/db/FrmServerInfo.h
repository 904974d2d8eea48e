#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Where the shared database lives: the server's name and address, the database user and password,
// the port. Saved to section DBMS of varenstd.conf, the password encrypted.
class TFrmServerInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmServerInfo(QWidget* parent = nullptr);

    QLineEdit* edtComname = nullptr;
    QLineEdit* edtIp = nullptr;
    QLineEdit* edtID = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtPortNo = nullptr;
    QCheckBox* checkServer = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnFindComputerName = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnFindClick();
    void btnFindComputerNameClick();
    void btnSaveClick();

    // The first IPv4 address of a host name, in dotted form; empty when the lookup fails.
    static QString firstIPv4Of(const QString& hostName);
    // The host name of an address; empty when the lookup fails.
    static QString hostNameOf(const QString& address);
};
