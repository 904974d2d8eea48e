#include "shell/ReleaseNotes.h"

#include "app/AppPaths.h"

#include <QFile>

QString ReleaseNotesFile()
{
    return AppPaths::programFile(QStringLiteral("varenstd.txt"));
}

std::optional<QString> ReadReleaseNotes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Lines as the memo shows them, whatever the file's line ends.
    QString text = DecodePlatformText(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
