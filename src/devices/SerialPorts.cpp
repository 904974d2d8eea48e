#include "devices/SerialPorts.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isPseudoTerminal(const QString& path)
{
    return path.startsWith(QLatin1String("/dev/pts/")) || path.startsWith(QLatin1String("/dev/pty"))
        || path == QLatin1String("/dev/ptmx");
}

// The file a path finally leads to; the path itself when it leads nowhere (a port that is unplugged).
QString resolved(const QString& path)
{
    if (!path.startsWith(u'/'))
        return path;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

namespace SerialPorts {

QStringList PortList(const QStringList& found, const QStringList& byIdLinks)
{
    QStringList list{QString::fromLatin1(kNone)};
    for (const QStringList* names : {&found, &byIdLinks}) {
        for (const QString& name : *names) {
            if (!name.isEmpty() && !isPseudoTerminal(name) && !list.contains(name))
                list << name;
        }
    }
    if (list.size() > 1)
        return list;
    for (int i = 0; i <= 9; ++i)
        list << QStringLiteral("/dev/ttyS%1").arg(i);
    for (int i = 0; i <= 3; ++i)
        list << QStringLiteral("/dev/ttyUSB%1").arg(i);
    return list;
}

QStringList LinksIn(const QString& folder)
{
    QStringList links;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        links << dir.filePath(name);
    return links;
}

bool IsNone(const QString& port)
{
    const QString t = port.trimmed();
    return t.isEmpty() || t == QLatin1String(kNone);
}

bool SamePort(const QString& a, const QString& b)
{
    if (IsNone(a) || IsNone(b))
        return false;
    const QString ta = a.trimmed();
    const QString tb = b.trimmed();
    return ta == tb || resolved(ta) == resolved(tb);
}

} // namespace SerialPorts
