#pragma once
#include <QString>

// The design names programs the Windows way ("VarenUtil.exe"); on this platform program files carry no
// extension. These map between the two so that every rule about file names keeps working.
namespace ProgramFiles {

// "VarenUtil.exe" -> "VarenUtil" here; other names pass unchanged.
QString platformName(const QString& designName);

// The design name of a program file: "VarenStd" -> "VarenStd.exe"; a name that already has an
// extension passes unchanged.
QString designName(const QString& platformName);

// Path of a program in the program folder by its design name.
QString programPath(const QString& designName);

} // namespace ProgramFiles
