#pragma once
#include <QIcon>

// The program's own icon (window frames, task bar, about window), drawn rather than shipped as a file.
QIcon ProgramIcon();
