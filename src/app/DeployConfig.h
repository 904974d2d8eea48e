#pragma once
#include <QString>

// Deployment settings, written by the installer into "deploy.conf" in the program folder (INI format,
// section DEPLOY). Nothing secret is compiled into the program: the configuration key, the database
// passwords and the maker's accounts all come from here.
struct DeployConfig {
    QString configKey;           // CONFIG_KEY: key text of the configuration-value cipher
    QString initialMasterPassword;  // INITIAL_MASTER_PASSWORD: the master operator's first password
    QString embeddedDbPassword;  // EMBEDDED_DB_PASSWORD: password given to the embedded engine
    QString defaultDbPassword;   // DEFAULT_DB_PASSWORD: proposed by the server settings dialog
    QString makerName;           // MAKER_NAME, MAKER_HOMEPAGE, MAKER_EMAIL, MAKER_TEL, MAKER_NOTICE:
    QString makerHomepage;       //   the maker's contact, used when SaleInfo.ini lacks the dealer's
    QString makerEmail;
    QString makerTel;
    QString makerNotice;
    QString updateUrl;           // UPDATE_URL: folder of the update description files
    QString downloadUrl;         // DOWNLOAD_URL: folder of the program downloads
    QString updatePublicKey;     // UPDATE_PUBLIC_KEY: Ed25519 key that signs downloads (PEM or Base64)
    QString postalHost;          // POSTAL_HOST, POSTAL_KEY: the postal address service
    QString postalKey;
    QString ftpHost;             // FTP_HOST, FTP_USER, FTP_PASSWORD: the maker's backup upload account
    QString ftpUser;
    QString ftpPassword;
    QString installId;           // INSTALL_ID: this installation's identifier

    static DeployConfig loadFrom(const QString& path);

    // The program folder's deploy.conf, read once; reload() reads it again (tests, after the installer).
    static const DeployConfig& current();
    static void reload();
    static QString fileName();
};
