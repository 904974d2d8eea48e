#include "varenadm/AdmCommands.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The arguments as the system gave them: file names are bytes, decoded once in the file system's
    // encoding by the runner (which refuses what would not decode back to the same bytes).
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    QCoreApplication app(argc, argv);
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
