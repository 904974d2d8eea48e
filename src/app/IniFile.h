#pragma once
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// An INI file with the semantics of the Windows profile functions: sections and keys compare without
// regard to case, booleans are written as 1 and 0, values are not escaped, and every call opens the
// file, reads or writes, and closes it again (nothing is cached, so two programs may share a file).
//
// Reading understands UTF-16LE with a BOM, UTF-8 (with or without BOM) and CP949; writing always
// produces UTF-16LE with a BOM, as the platform does. A missing file reads as defaults; the first
// write creates it (and its folder).
//
// A value is trimmed of surrounding blanks and one pair of matching surrounding quotes when read,
// as the profile functions do. To read back exactly what was written, a value that would lose
// something by that is written inside one extra pair of double quotes.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& fileName() const { return path_; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Decimal or "0x"/"$" hexadecimal; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    // Nonzero integer is true; a value that is no integer gives the default.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each returns false when the file could not be written. Nothing is written, and false returned,
    // when a name or the value holds a line break (the rest would pose as other lines), a key holds
    // "=", or an existing file could not be read (it is never replaced then).
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    QStringList sections() const;                      // in file order
    QStringList keys(const QString& section) const;     // in file order, as spelt in the file
    std::vector<std::pair<QString, QString>> sectionValues(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // Repeats of the section or key go as well, so that none surfaces in its place. Nothing to
    // remove is success and leaves the file (or its absence) as it was.
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

private:
    QString path_;
};
