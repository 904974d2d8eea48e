#pragma once
#include <QString>

// The program folder: the folder of the executable, or the one named by VAREN_HOME. The program makes
// it the working folder at start, so the relative paths that the configuration uses (".\FORM.INI",
// "..\data\data_varenstd.fdb") resolve as they would from a shortcut.
namespace AppPaths {

// Decided once (VAREN_HOME, else the executable's folder); tests may set it.
QString programFolder();
void setProgramFolder(const QString& folder);

// Makes the program folder the working folder; false when it does not exist.
bool enterProgramFolder();

// A file in the program folder.
QString programFile(const QString& name);

// The single-PC database, "../data/data_varenstd.fdb" from the program folder.
QString localDatabaseFile();

} // namespace AppPaths
