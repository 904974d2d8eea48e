#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Installs the catalogue when it loads; a catalogue whose parts are not all there does not load.
bool installCatalogue(QCoreApplication& app, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace

void InstallQtTranslations(QCoreApplication& app)
{
    InstallQtTranslations(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void InstallQtTranslations(QCoreApplication& app, const QString& folder)
{
    // "qt_ko" only names its parts; a distribution may ship qtbase without the others.
    if (!installCatalogue(app, QStringLiteral("qt_ko"), folder))
        installCatalogue(app, QStringLiteral("qtbase_ko"), folder);
}
