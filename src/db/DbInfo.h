#pragma once
#include <QString>
#include <functional>

// The database server settings of this PC (section DBMS of varenstd.conf).
class TDbInfo {
public:
    QString Ip;
    QString Port = QStringLiteral("3050");
    QString UserId;
    QString UserPassword;

    // Fills the fields from varenstd.conf; the stored password is decrypted, a damaged one reads as empty.
    void GetDatabaseInfo();
    // Shows the server settings dialog modally (it saves to varenstd.conf itself).
    void SetDatabaseInfo();

    // The window layer registers the dialog here; without one SetDatabaseInfo does nothing.
    static void setSettingsDialog(std::function<void()> showDialog);
};
