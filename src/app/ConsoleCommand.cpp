/*
 * Runs one program to its end while a local event loop keeps the interface responsive, passing its
 * merged output to the caller as it arrives. The process's signals drive the loop: readyRead
 * drains and decodes bytes, and finished() or a failed start ends the loop. The result is then
 * chosen from the failed-start flag and the exit status.
 */
#include "app/ConsoleCommand.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>

ConsoleRunResult RunConsoleProgram(const QString& program, const QStringList& args, const QString& workingFolder,
                                   const std::function<void(const QString&)>& onOutput)
{
    ConsoleRunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Reading from the null device, a program that asks for input gets end of file at once instead
    // of waiting forever.
    process.setStandardInputFile(QProcess::nullDevice());

    // One decoder for the whole run: it keeps an incomplete character until its remaining bytes come.
    QStringDecoder decoder(QStringConverter::System);
    // Reads whatever has arrived; bytes that decode to nothing yet (part of one character) and a
    // null onOutput pass nothing on.
    auto drain = [&] {
        const QByteArray bytes = process.readAllStandardOutput();
        if (bytes.isEmpty())
            return;
        const QString text = decoder.decode(bytes);
        if (!text.isEmpty() && onOutput)
            onOutput(text);
    };

    QEventLoop loop;
    bool done = false;
    bool failedToStart = false;
    auto finish = [&] {
        done = true;
        loop.quit();
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, drain);
    QObject::connect(&process, &QProcess::finished, &loop, finish);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // A crash is followed by finished(); a failed start ends here.
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            finish();
        }
    });

    process.start();
    // If finish() already ran inside start(), exec() is skipped, because a quit() made before
    // exec() would not stop it.
    if (!done)
        loop.exec();

    if (failedToStart) {
        result.status = ConsoleRunResult::Status::FailedToStart;
        result.errorText = process.errorString();
        return result;
    }
    // Output still buffered when finished() came is read here, before the status is decided, so a
    // crashed program's last lines are shown too.
    drain();
    if (process.exitStatus() == QProcess::CrashExit) {
        result.status = ConsoleRunResult::Status::Crashed;
        result.errorText = process.errorString();
        return result;
    }
    result.status = ConsoleRunResult::Status::Finished;
    // The exit code is read only after a normal exit.
    result.exitCode = process.exitCode();
    return result;
}
