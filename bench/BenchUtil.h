#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace fb {
class Attachment;
}
struct ShopStats;

// Prints one result line: operation, data size, time per operation of the program's path and of the
// bare SQL doing the same work, and their ratio.
void printResult(const QString& operation, const QString& size, double programUs, double bareUs);

// Runs fn n times and gives microseconds per run.
double microsPerRun(int n, const std::function<void(int)>& fn);

// "--name VALUE" from the arguments, or the default.
qint64 argValue(const QStringList& args, const QString& name, qint64 def);

// A new shop database (the creation script) at path on the embedded engine, attached as SYSDBA.
std::unique_ptr<fb::Attachment> createBenchDatabase(const QString& path);

// The shop generator's progress lines, on stderr so that the figures on stdout stay together.
void printProgress(const QString& line);

// One line with what the shop generator made and how long it took.
void printGenerated(const ShopStats& stats);
