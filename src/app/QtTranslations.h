#pragma once
#include <QString>

class QCoreApplication;

// Qt's own texts (file dialogs, context menus of edits, standard buttons) in Korean, whatever the
// machine's locale: the programs speak Korean only. Loads "qt_ko" (which pulls in its parts) and,
// when that cannot be loaded, "qtbase_ko" alone. The translators belong to app. Missing or unreadable
// catalogues are not an error: Qt's texts then stay English.
void InstallQtTranslations(QCoreApplication& app);                        // Qt's translations folder
void InstallQtTranslations(QCoreApplication& app, const QString& folder);
