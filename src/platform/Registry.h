#pragma once
#include <QString>
#include <QStringList>

// Stand-in for the few registry keys the program keeps (window geometry under a key path, the user
// account control switch, the database server's root folder). Keys live as sections of one INI file in
// the user's configuration folder, "<GenericConfigLocation>/Varen/registry.ini"; a section is named
// after the root and the key path, e.g. "HKEY_CURRENT_USER\Software\Varen\FrmMain".
//
// Key paths compare without regard to case, take "\" or "/" as separator and ignore leading, trailing
// and doubled separators. The empty value name is the key's default value. Value names may not contain
// "=" (they are INI keys).
class Registry {
public:
    enum class Root { CurrentUser, LocalMachine };

    explicit Registry(Root root = Root::CurrentUser);

    // The INI file that holds all keys; setStoreFile points it elsewhere (tests), empty restores the
    // default.
    static QString storeFile();
    static void setStoreFile(const QString& path);

    // "Software\\Varen\\FrmMain" and "/software//Varen/FrmMain/" both give "Software\Varen\FrmMain"
    // (case kept as written).
    static QString normalizeKey(const QString& key);

    Root root() const { return root_; }

    // A key exists when it holds a value or has a subkey that does. Writing a value creates its key;
    // callers that must "open, never create" check keyExists first.
    bool keyExists(const QString& key) const;
    bool valueExists(const QString& key, const QString& name) const;
    QStringList valueNames(const QString& key) const;
    QStringList subKeys(const QString& key) const;   // direct subkeys, as spelt in the file

    QString readString(const QString& key, const QString& name, const QString& def = QString()) const;
    int readInteger(const QString& key, const QString& name, int def) const;
    bool readBool(const QString& key, const QString& name, bool def) const;

    // Each returns false when the store could not be written.
    bool writeString(const QString& key, const QString& name, const QString& value);
    bool writeInteger(const QString& key, const QString& name, int value);
    bool writeBool(const QString& key, const QString& name, bool value);

    bool deleteValue(const QString& key, const QString& name);
    // Removes the key with all its subkeys; true when nothing of it is left.
    bool deleteKey(const QString& key);

private:
    QString section(const QString& key) const;
    QString rootName() const;

    Root root_;
};
