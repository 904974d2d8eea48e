#include "app/ConsoleMemo.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// Restores the cursor however the run ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

ConsoleRunResult RunConsoleCommand(const QString& program, const QStringList& args, const QString& workingFolder,
                                   QPlainTextEdit* memo)
{
    const BusyCursor busy;
    // Events run while waiting: the memo's window may be closed meanwhile.
    const QPointer<QPlainTextEdit> target(memo);
    return RunConsoleProgram(program, args, workingFolder, [&target](const QString& text) {
        if (!target)
            return;
        // Appended as it comes: pieces are not lines, so appendPlainText (which starts a new
        // paragraph) would break lines apart.
        QTextCursor cursor(target->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        // Keep the newest output in view, as a log does.
        QScrollBar* bar = target->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}
