#pragma once
#include <QString>

// The file version stamped into every program at build time (ELF section ".varen_version"), as
// shown in the main window's status bar and the utility's title:
//   "버전 : 5.0.0  빌드 : 123"
// "버전 : 알수없음" when the file or its version cannot be read; empty when the program carries no
// version at all.
QString GetVersionText();                        // the running executable
QString GetVersionText(const QString& exePath);
