#pragma once
#include "db/fb/Attachment.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

// varenadm: administration commands for installers and support. Each command is one row of a table;
// a new command is a new row with its run function, and uses the shared pieces below: the database
// argument (AdmDatabase) and the output writer (AdmOutput).
//
// Conventions of every command: wrong arguments exit with AdmExit::Usage, other failures with
// AdmExit::Failed, messages go to standard error; results are lines of tab-separated fields.

namespace AdmExit {
constexpr int Ok = 0;
constexpr int Failed = 1; // the command could not do its work (a damaged value, a database error)
constexpr int Usage = 2;  // wrong arguments, or a setting the command needs is missing
}

// What a command reads and writes.
struct AdmIo {
    QIODevice* in = nullptr;   // standard input, for a value given as "-"; nullptr: there is none
    QTextStream& out;
    QTextStream& err;
};

struct AdmCommand {
    const char* name;      // first argument
    const char* arguments; // synopsis of the remaining arguments
    const char* summary;   // one line for the help text
    // args are the arguments after the command name.
    int (*run)(const QStringList& args, AdmIo& io);
};

const std::vector<AdmCommand>& AdmCommandTable();

// The help text listing every command and the conventions.
QString AdmUsage();

// Runs one command line (without the program name); returns the exit status. Output goes to out,
// messages and errors to err. Never throws. Without `in` a value given as "-" is refused.
int RunAdmCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int RunAdmCommand(const QStringList& args, QIODevice* in, QTextStream& out, QTextStream& err);

// The program's form: the arguments as the system handed them over (bytes, without the program
// name). They are decoded in the file system's encoding; an argument that would not come back as the
// same bytes (bytes that are not UTF-8) names no file this program can open and is refused as a
// wrong argument, never silently changed into another name.
int RunAdmProgram(const QList<QByteArray>& rawArgs, QIODevice* in, QTextStream& out, QTextStream& err);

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

// ---- shared pieces of the commands ----------------------------------------------------------------

// Results: one line per record, its fields separated by a tab. A tab or a line break inside a value
// is written as a space, so that every line is one record and every tab a field boundary.
class AdmOutput {
public:
    explicit AdmOutput(QTextStream& out) : out_(out) {}
    void line(const QStringList& fields);
    // A value as it is written.
    static QString field(QString value);

private:
    QTextStream& out_;
};

// A shop database as a command names it: a file path, opened with the embedded engine of varenadm
// itself (the program must not be running on that file), or a server address "HOST/PORT:ALIAS" (or
// "HOST:ALIAS", port 3050). On a server the user and password are ISC_USER and ISC_PASSWORD from the
// environment, else SYSDBA and DEFAULT_DB_PASSWORD of deploy.conf; the password is only handed to the
// database layer.
struct AdmDatabase {
    QString name;            // the absolute file path, or the server address as given
    bool onServer = false;
    fb::ConnectParams params() const;
};

// The database named by `arg`; nothing, with the reason in `error`, when it names none (empty).
std::optional<AdmDatabase> ParseAdmDatabase(const QString& arg, QString& error);

// The common head of the commands that work on one shop database: DATABASE and the given options.
// Nothing when the command is to end with `status` (a usage error, or the help shown).
std::optional<AdmDatabase> AdmDatabaseArgument(const AdmCommand& command, const QStringList& args, AdmIo& io,
                                               int& status);

// The same with `more` positional arguments after DATABASE, given back in `rest`; another count is a
// usage error saying `expected`.
std::optional<AdmDatabase> AdmDatabaseArguments(const AdmCommand& command, const QStringList& args, int more,
                                                const QString& expected, QStringList& rest, AdmIo& io, int& status);

// Opens the database; false after the message on io.err (a file that is not there, the engine's
// refusal, and for a file the reminder that the program must be closed).
bool AttachAdmDatabase(const AdmDatabase& database, fb::Attachment& db, AdmIo& io);

// Opens the database, runs `work` on it and closes it: AdmExit::Ok, or AdmExit::Failed after the
// message on io.err when it cannot be opened or `work` throws.
int WithAdmDatabase(const AdmDatabase& database, AdmIo& io, const std::function<void(fb::Attachment&)>& work);

// ---- commands in their own files ---------------------------------------------------------------

// What a command in its own file shares with the table's: its row (it must be in the table), the
// usage error on standard error (returns AdmExit::Usage) and its --help on standard output.
const AdmCommand& AdmCommandNamed(const char* name);
int AdmUsageError(const AdmCommand& command, const QString& message, AdmIo& io);
int AdmCommandHelp(const AdmCommand& command, AdmIo& io);


int RunAdmReceipt(const QStringList& args, AdmIo& io);   // AdmReceipt.cpp
int RunAdmStock(const QStringList& args, AdmIo& io);     // AdmStock.cpp
int RunAdmStockSums(const QStringList& args, AdmIo& io);   // AdmStockSums.cpp
int RunAdmImportGoods(const QStringList& args, AdmIo& io);   // AdmImportGoods.cpp
int RunAdmFindCustomer(const QStringList& args, AdmIo& io);   // AdmFindCustomer.cpp
