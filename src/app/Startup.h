#pragma once

// The start-up of VarenStd, in its fixed order: application object, splash window, data module, main
// window, splash gone, message loop. Returns the process exit code.
int RunVarenStd(int argc, char** argv);

// The application title shown in the task bar and in message boxes that name the program.
inline constexpr const char16_t* kAppTitle = u"Varen 고객관리";
