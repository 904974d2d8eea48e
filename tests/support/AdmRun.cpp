/*
 * Runs one admin command in-process, returning its status and the text it wrote to each stream.
 */
#include "support/AdmRun.h"

#include "varenadm/AdmCommands.h"

#include <QTextStream>

AdmResult RunAdm(const QStringList& args)
{
    AdmResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = RunAdmCommand(args, out, err);
    out.flush();
    err.flush();
    return r;
}
