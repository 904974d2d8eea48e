#pragma once

#include <QString>
#include <QStringList>

// Runs one varenadm command in-process and keeps what it printed.
struct AdmResult {
    int status = -1;
    QString out;
    QString err;
};

AdmResult RunAdm(const QStringList& args);
