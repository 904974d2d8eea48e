#include "varenadm/AdmCommands.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // The arguments as the system gave them: file names are bytes, decoded once in the file system's
    // encoding by the runner (which refuses what would not decode back to the same bytes).
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    // A receipt is drawn with fonts, which need the GUI library; the offscreen platform needs no
    // display. Other commands stay console programs (no platform messages on standard error).
    std::unique_ptr<QCoreApplication> app;
    if (!args.isEmpty() && args.first() == "receipt") {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("varenadm"));
    QFile in;
    const bool haveInput = in.open(stdin, QIODevice::ReadOnly);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = RunAdmProgram(args, haveInput ? &in : nullptr, out, err);
    out.flush();
    err.flush();
    return status;
}
