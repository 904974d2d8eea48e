/*
 * Emulates registry keys as sections of one INI file. Each method normalizes the key path,
 * prefixes the root name to form the section, and opens the file afresh through IniFile for that
 * call. Both roots share the file and differ only in the section prefix. A subkey is just a
 * section whose name extends its parent's with "\", so key tests and deletion scan every section
 * name.
 */
#include "platform/Registry.h"

#include "app/IniFile.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString& storeOverride()
{
    static QString path;
    return path;
}

// The key's default value has no name; an INI key cannot be empty, so it is kept under "@" as in
// exported registry files.
QString valueKey(const QString& name) { return name.isEmpty() ? QStringLiteral("@") : name; }
// This is the inverse of valueKey, so valueNames reports the default value as the empty name.
QString valueName(const QString& key) { return key == QLatin1String("@") ? QString() : key; }
}

Registry::Registry(Root root) : root_(root) {}

QString Registry::storeFile()
{
    // An empty override means none, which is how setStoreFile with an empty path restores the
    // default.
    if (!storeOverride().isEmpty())
        return storeOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Varen/registry.ini");
}

void Registry::setStoreFile(const QString& path) { storeOverride() = path; }

QString Registry::normalizeKey(const QString& key)
{
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // "/a//b/" becomes "a\b": slashes turn into backslashes, and SkipEmptyParts drops the empty
    // pieces before the join.
    return k.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

QString Registry::rootName() const
{
    // Any root other than LocalMachine maps to HKEY_CURRENT_USER.
    return root_ == Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

QString Registry::section(const QString& key) const
{
    const QString k = normalizeKey(key);
    // A key that normalizes to empty names the root's own section.
    return k.isEmpty() ? rootName() : rootName() + QLatin1Char('\\') + k;
}

bool Registry::keyExists(const QString& key) const
{
    const IniFile ini(storeFile());
    const QString own = section(key);
    // The trailing separator keeps "...\FrmMain" from matching a sibling section named
    // "...\FrmMainX".
    const QString prefix = own + QLatin1Char('\\');
    for (const QString& s : ini.sections()) {
        if (s.compare(own, Qt::CaseInsensitive) == 0 || s.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool Registry::valueExists(const QString& key, const QString& name) const
{
    return IniFile(storeFile()).valueExists(section(key), valueKey(name));
}

QStringList Registry::valueNames(const QString& key) const
{
    QStringList out;
    for (const QString& k : IniFile(storeFile()).keys(section(key)))
        out << valueName(k);
    return out;
}

QStringList Registry::subKeys(const QString& key) const
{
    const QString prefix = section(key) + QLatin1Char('\\');
    QStringList out;
    for (const QString& s : IniFile(storeFile()).sections()) {
        if (!s.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // Only the first component after the prefix counts, so a section "A\B\C" under key "A"
        // yields "B". Case-insensitive duplicates keep the spelling met first.
        const QString child = s.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
        bool seen = false;
        for (const QString& o : out)
            seen = seen || o.compare(child, Qt::CaseInsensitive) == 0;
        if (!child.isEmpty() && !seen)
            out << child;
    }
    return out;
}

QString Registry::readString(const QString& key, const QString& name, const QString& def) const
{
    return IniFile(storeFile()).readString(section(key), valueKey(name), def);
}

int Registry::readInteger(const QString& key, const QString& name, int def) const
{
    return IniFile(storeFile()).readInteger(section(key), valueKey(name), def);
}

bool Registry::readBool(const QString& key, const QString& name, bool def) const
{
    return IniFile(storeFile()).readBool(section(key), valueKey(name), def);
}

bool Registry::writeString(const QString& key, const QString& name, const QString& value)
{
    return IniFile(storeFile()).writeString(section(key), valueKey(name), value);
}

bool Registry::writeInteger(const QString& key, const QString& name, int value)
{
    return IniFile(storeFile()).writeInteger(section(key), valueKey(name), value);
}

bool Registry::writeBool(const QString& key, const QString& name, bool value)
{
    return IniFile(storeFile()).writeBool(section(key), valueKey(name), value);
}

bool Registry::deleteValue(const QString& key, const QString& name)
{
    IniFile ini(storeFile());
    // Removing an absent value counts as success.
    if (!ini.valueExists(section(key), valueKey(name)))
        return true;
    return ini.deleteKey(section(key), valueKey(name));
}

bool Registry::deleteKey(const QString& key)
{
    // The root itself is never removed.
    if (normalizeKey(key).isEmpty())
        return false;
    IniFile ini(storeFile());
    const QString own = section(key);
    const QString prefix = own + QLatin1Char('\\');
    bool ok = true;
    for (const QString& s : ini.sections()) {
        if (s.compare(own, Qt::CaseInsensitive) == 0 || s.startsWith(prefix, Qt::CaseInsensitive))
            ok = ini.eraseSection(s) && ok;
    }
    return ok;
}
