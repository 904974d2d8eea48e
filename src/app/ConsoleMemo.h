#pragma once
#include "app/ConsoleCommand.h"

class QPlainTextEdit;

// Runs a console program (see RunConsoleProgram) with its output appended to the memo as it
// arrives, showing the busy cursor meanwhile. The result tells the caller whether the job worked.
ConsoleRunResult RunConsoleCommand(const QString& program, const QStringList& args, const QString& workingFolder,
                                   QPlainTextEdit* memo);
