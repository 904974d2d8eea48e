#pragma once

// The start-up of VarenStd, in its fixed order: application object, splash window, data module, main
// window, splash gone, message loop. Returns the process exit code.
int RunVarenStd(int argc, char** argv);
