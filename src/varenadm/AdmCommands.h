#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <vector>

// varenadm: administration commands for installers and support. Each command is one row of a table;
// a new command is a new row with its run function.

namespace AdmExit {
constexpr int Ok = 0;
constexpr int Failed = 1; // the command could not do its work (e.g. a damaged value)
constexpr int Usage = 2;  // wrong arguments, or a setting the command needs is missing
}

struct AdmCommand {
    const char* name;      // first argument
    const char* arguments; // synopsis of the remaining arguments
    const char* summary;   // one line for the help text
    // args are the arguments after the command name.
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

const std::vector<AdmCommand>& AdmCommandTable();

// The help text listing every command.
QString AdmUsage();

// Runs one command line (without the program name); returns the exit status. Output goes to out,
// messages and errors to err. Never throws.
int RunAdmCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// Arguments of one command split into positionals, options with a value ("--key KEY" or "--key=KEY")
// and flags ("--leap"). "--" ends the options, so a positional may start with "-".
struct AdmArgs {
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;
    bool help = false; // "--help" or "-h" was given
};

// False with a message in error for an unknown option or an option that lacks its value.
bool ParseAdmArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions,
                  AdmArgs& parsed, QString& error);
