/*
 * Dispatches varenadm command lines. RunAdmProgram turns the raw argument bytes into text.
 * RunAdmCommand finds the row of AdmCommandTable that the first argument names and calls its run
 * function with the remaining arguments and an AdmIo. Each run function parses its own arguments
 * with ParseAdmArgs, answers --help or a usage error through the shared helpers, and writes
 * results through AdmOutput. The cipher commands share key and TEXT handling, the calendar
 * commands share date parsing, and the database commands go through AdmDatabaseArgument(s) and
 * WithAdmDatabase. Outcomes are returned as AdmExit codes.
 */
#include "varenadm/AdmCommands.h"

#include "app/ConfigCipher.h"
#include "app/DeployConfig.h"
#include "db/Schema.h"
#include "db/fb/Error.h"
#include "office/SolarLunar.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

// Runs `work`; false after the engine's or the error's message on io.err when it throws.
bool admGuarded(AdmIo& io, const std::function<void()>& work)
{
    // The engine error is caught first, so its message() is what gets printed; other
    // std::exception types print what(), and exceptions of any other type pass through to the
    // caller.
    try {
        work();
        return true;
    } catch (const fb::Error& e) {
        io.err << "varenadm: " << e.message() << '\n';
    } catch (const std::exception& e) {
        io.err << "varenadm: " << e.what() << '\n';
    }
    return false;
}

// One spelling of the two key options, shared by the ParseAdmArgs call in runCipher and the
// lookups in cipherKey.
const QString kKeyOption = QStringLiteral("--key");
const QString kKeyFileOption = QStringLiteral("--key-file");
// Values and key files are short texts; anything longer is a mistake (a wrong file, /dev/zero).
constexpr qint64 kMaxInput = 64 * 1024;

// Linear search of the table by exact, case-sensitive name; gives nullptr for an unknown name. The
// run functions dereference its result for their own names, so each of those names must be a row
// of the table.
const AdmCommand* findCommand(const QString& name)
{
    for (const AdmCommand& c : AdmCommandTable()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

// For example, the version row gives "varenadm version DATABASE"; AdmUsage also aligns its
// summaries on the longest of these.
QString commandSynopsis(const AdmCommand& c)
{
    return QStringLiteral("varenadm %1 %2").arg(QLatin1String(c.name), QLatin1String(c.arguments));
}

// An empty message prints only the usage line. The function always returns AdmExit::Usage, so a
// caller can return its result directly.
int usageError(const AdmCommand& c, const QString& message, QTextStream& err)
{
    if (!message.isEmpty())
        err << "varenadm " << c.name << ": " << message << '\n';
    err << "Usage: " << commandSynopsis(c) << '\n';
    return AdmExit::Usage;
}

// Help goes to standard output and counts as success, unlike a usage error, which goes to standard
// error.
int showHelp(const AdmCommand& c, QTextStream& out)
{
    out << "Usage: " << commandSynopsis(c) << '\n' << c.summary << '\n';
    return AdmExit::Ok;
}

// Bytes shown as text, with what is not printable UTF-8 as \xNN.
QString shownBytes(const QByteArray& bytes)
{
    QString s;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Only printable ASCII is kept. Every byte of a multi-byte UTF-8 character is escaped as
        // well, and so is the backslash, so the input text "\x41" cannot look like an escaped
        // byte. For example, the bytes 'a' and 0xFF show as "a\xFF".
        if (b >= 0x20 && b < 0x7F && b != '\\')
            s += QLatin1Char(char(b));
        else
            s += QStringLiteral("\\x") + QString::number(uint(b), 16).toUpper().rightJustified(2, u'0');
    }
    return s;
}

// UTF-8 text of at most kMaxInput bytes from `device`; nothing with the reason in `error`.
std::optional<QString> readText(QIODevice& device, const QString& what, QString& error)
{
    // Reading one byte past the limit tells a text of exactly kMaxInput bytes, which is accepted,
    // from a longer one, without reading the rest of the device.
    const QByteArray bytes = device.read(kMaxInput + 1);
    if (bytes.size() > kMaxInput) {
        error = QStringLiteral("%1 is longer than %2 bytes").arg(what).arg(kMaxInput);
        return std::nullopt;
    }
    // The bytes are decoded in one call, and hasError reports any invalid sequence, so a file in
    // another encoding is refused rather than turned into replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        error = QStringLiteral("%1 is not UTF-8 text").arg(what);
        return std::nullopt;
    }
    return text;
}

// The key given with --key or read from --key-file, else the deployment's. Nothing after a message:
// with status Usage when no key was given or it is empty, Failed when the key file cannot be read.
std::optional<QString> cipherKey(const AdmArgs& parsed, AdmIo& io, int& status)
{
    // Starts as Usage because every early return below is an argument problem, except the two
    // unreadable-file cases, which set Failed themselves.
    status = AdmExit::Usage;
    if (parsed.values.contains(kKeyOption) && parsed.values.contains(kKeyFileOption)) {
        io.err << "varenadm: give the key either with --key or with --key-file, not both.\n";
        return std::nullopt;
    }
    QString key;
    if (parsed.values.contains(kKeyFileOption)) {
        const QString path = parsed.values.value(kKeyFileOption);
        QFile f(path);
        QString error;
        std::optional<QString> text;
        if (path.isEmpty()) {
            io.err << "varenadm: --key-file needs the name of a file.\n";
            return std::nullopt;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            io.err << "varenadm: cannot read the key file " << path << ": " << f.errorString() << '\n';
            status = AdmExit::Failed;
            return std::nullopt;
        }
        text = readText(f, QStringLiteral("the key file"), error);
        if (!text) {
            io.err << "varenadm: " << error << ": " << path << '\n';
            status = AdmExit::Failed;
            return std::nullopt;
        }
        // The file may end with a line break; a key has no blanks.
        key = text->trimmed();
        // A file that holds only blanks or line breaks is empty after trimming, and that is a
        // usage error, not a failure.
        if (key.isEmpty()) {
            io.err << "varenadm: the key file is empty: " << path << '\n';
            return std::nullopt;
        }
        return key;
    }
    // --key wins over the deployment key. When --key is present but empty, ConfigKey is not
    // consulted, so the blank key is reported below instead of being silently replaced.
    key = parsed.values.contains(kKeyOption) ? parsed.values.value(kKeyOption) : ConfigKey();
    if (!key.isEmpty())
        return key;
    if (parsed.values.contains(kKeyOption))
        io.err << "varenadm: the key given with --key is empty.\n";
    else
        io.err << "varenadm: no configuration key: CONFIG_KEY is not set in section [DEPLOY] of "
               << DeployConfig::fileName() << "; pass --key KEY or --key-file FILE.\n";
    return std::nullopt;
}

// TEXT as given, or for "-" standard input without one line break at its end.
std::optional<QString> textArgument(const QString& arg, AdmIo& io, int& status)
{
    // Only the exact argument "-" reads standard input; any other text is the value itself.
    if (arg != QLatin1String("-"))
        return arg;
    // From here on the status is Failed: a missing or unreadable standard input is not an argument
    // error.
    status = AdmExit::Failed;
    if (!io.in) {
        io.err << "varenadm: TEXT \"-\" reads standard input, and there is none.\n";
        return std::nullopt;
    }
    QString error;
    std::optional<QString> text = readText(*io.in, QStringLiteral("standard input"), error);
    if (!text) {
        io.err << "varenadm: " << error << '\n';
        return std::nullopt;
    }
    // Only one trailing line break is removed, CRLF or LF. For example, "pw\n\n" yields "pw\n" and
    // "pw\r\n" yields "pw".
    if (text->endsWith(QLatin1String("\r\n")))
        text->chop(2);
    else if (text->endsWith(u'\n'))
        text->chop(1);
    return text;
}

// encrypt and decrypt share their arguments: TEXT or "-", and --key KEY or --key-file FILE.
int runCipher(const char* name, QString (*transform)(const QString&, const QString&), const QStringList& args,
              AdmIo& io)
{
    // The row supplies the synopsis and summary that usage errors and help print.
    const AdmCommand& self = *findCommand(QLatin1String(name));
    AdmArgs parsed;
    QString error;
    // Both key options take a value, and no flags are accepted. An unknown option fails here,
    // before --help is looked at.
    if (!ParseAdmArgs(args, {kKeyOption, kKeyFileOption}, {}, parsed, error))
        return usageError(self, error, io.err);
    if (parsed.help)
        return showHelp(self, io.out);
    if (parsed.positional.size() != 1)
        return usageError(self, QStringLiteral("expected exactly one TEXT"), io.err);
    int status = AdmExit::Ok;
    // The key is resolved before TEXT, so a missing key is reported without consuming standard
    // input.
    const std::optional<QString> key = cipherKey(parsed, io, status);
    if (!key)
        return status;
    const std::optional<QString> text = textArgument(parsed.positional.first(), io, status);
    if (!text)
        return status;
    try {
        // transform may throw ConfigCipherError, for example for a damaged stored value. Its
        // what() is printed without the "varenadm:" prefix, and the command exits with Failed.
        // Other exceptions reach RunAdmCommand.
        AdmOutput(io.out).line({transform(*text, *key)});
        return AdmExit::Ok;
    } catch (const ConfigCipherError& e) {
        io.err << e.what() << '\n';
        return AdmExit::Failed;
    }
}

int runEncrypt(const QStringList& args, AdmIo& io)
{
    return runCipher("encrypt", &EncryptConfigValue, args, io);
}

int runDecrypt(const QStringList& args, AdmIo& io)
{
    return runCipher("decrypt", &DecryptConfigValue, args, io);
}

int runCreateDb(const QStringList& args, AdmIo& io)
{
    const AdmCommand& self = *findCommand(QStringLiteral("create-db"));
    int status = AdmExit::Ok;
    const std::optional<AdmDatabase> target = AdmDatabaseArgument(self, args, io, status);
    if (!target)
        return status;
    // create-db only makes local files, so a server address is refused as a usage error before
    // anything is created.
    if (target->onServer)
        return usageError(self, QStringLiteral("PATH is a file of this computer, not a server address: ") + target->name,
                          io.err);
    if (!admGuarded(io, [&] {
            // The new file gets SYSDBA and the deployment's embedded password, the same
            // credentials AdmDatabase::params uses to open a file.
            CreateShopDatabase(target->name, QStringLiteral("SYSDBA"), DeployConfig::current().embeddedDbPassword);
        }))
        return AdmExit::Failed;
    // Prints the path that was created, made absolute by ParseAdmDatabase.
    AdmOutput(io.out).line({target->name});
    return AdmExit::Ok;
}

int runVersion(const QStringList& args, AdmIo& io)
{
    int status = AdmExit::Ok;
    const std::optional<AdmDatabase> target = AdmDatabaseArgument(*findCommand(QStringLiteral("version")), args, io, status);
    if (!target)
        return status;
    std::optional<qint64> version;
    // A non-zero result means attaching or reading failed, and its message is already on io.err.
    if (const int failed = WithAdmDatabase(*target, io, [&](fb::Attachment& db) { version = ReadDataVersion(db); }))
        return failed;
    // An empty result from ReadDataVersion is reported separately from a database error and also
    // exits with Failed.
    if (!version) {
        io.err << "varenadm: the database has no data version (GEN_DATA_VERSION)\n";
        return AdmExit::Failed;
    }
    AdmOutput(io.out).line({QString::number(*version)});
    return AdmExit::Ok;
}

// lunar and solar share their head: one DATE as YYYY-MM-DD, split into its numbers.
bool calendarDateArg(const char* name, const QStringList& args, const QStringList& flags, AdmArgs& parsed,
                     int (&ymd)[3], AdmIo& io, int& status)
{
    // Returns false both on an error and after showing help; in both cases status holds the exit
    // code the caller returns.
    const AdmCommand& self = *findCommand(QLatin1String(name));
    QString error;
    if (!ParseAdmArgs(args, {}, flags, parsed, error)) {
        status = usageError(self, error, io.err);
        return false;
    }
    if (parsed.help) {
        status = showHelp(self, io.out);
        return false;
    }
    // The whole argument: "$" alone would let a line break at its end through.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    // The pattern checks only that digits stand in the right places; it does not check ranges such
    // as month 13.
    if (parsed.positional.size() != 1 || !shape.match(parsed.positional.first()).hasMatch()) {
        status = usageError(self, QStringLiteral("expected exactly one DATE as YYYY-MM-DD"), io.err);
        return false;
    }
    // Fills ymd with year, month and day, in that order.
    SolarLunar::SplitDateText(parsed.positional.first(), ymd[0], ymd[1], ymd[2]);
    return true;
}

int runLunar(const QStringList& args, AdmIo& io)
{
    AdmArgs parsed;
    int ymd[3] = {};
    int status = AdmExit::Ok;
    if (!calendarDateArg("lunar", args, {}, parsed, ymd, io, status))
        return status;
    SolarLunar::LunarDay lunar;
    QString error;
    if (!SolarLunar::SolarToLunar(ymd[0], ymd[1], ymd[2], lunar, error)) {
        io.err << error << '\n';
        return AdmExit::Failed;
    }
    // The lunar date's text is followed by " leap" when it falls in a leap month.
    AdmOutput(io.out).line({SolarLunar::DateText(lunar.year, lunar.month, lunar.day) + (lunar.leap ? QStringLiteral(" leap") : QString())});
    return AdmExit::Ok;
}

int runSolar(const QStringList& args, AdmIo& io)
{
    // --leap is a flag, so "--leap=1" is rejected as an unknown option, because ParseAdmArgs
    // accepts flags only without "=".
    const QString leapFlag = QStringLiteral("--leap");
    AdmArgs parsed;
    int ymd[3] = {};
    int status = AdmExit::Ok;
    if (!calendarDateArg("solar", args, {leapFlag}, parsed, ymd, io, status))
        return status;
    QDate solar;
    QString error;
    // The presence of the flag selects the leap month of the given lunar month.
    if (!SolarLunar::LunarToSolar(ymd[0], ymd[1], ymd[2], parsed.flags.contains(leapFlag), solar, error)) {
        io.err << error << '\n';
        return AdmExit::Failed;
    }
    AdmOutput(io.out).line({SolarLunar::DateText(solar.year(), solar.month(), solar.day())});
    return AdmExit::Ok;
}

} // namespace

const std::vector<AdmCommand>& AdmCommandTable()
{
    // Built on first use. The row order is the order of the help listing. Commands in their own
    // files reach their row through AdmCommandNamed, so the names they use must match the names
    // here.
    static const std::vector<AdmCommand> table = {
        {"encrypt", "TEXT [--key KEY] [--key-file FILE]",
         "Encrypt a configuration value (e.g. a password for varenstd.conf); TEXT - reads it from standard input.",
         &runEncrypt},
        {"decrypt", "TEXT [--key KEY] [--key-file FILE]",
         "Decrypt a stored configuration value; TEXT - reads it from standard input.", &runDecrypt},
        {"create-db", "PATH", "Create an empty shop database file (embedded engine).", &runCreateDb},
        {"version", "DATABASE", "Print the data version of a shop database.", &runVersion},
        {"lunar", "YYYY-MM-DD", "Convert a solar date to the lunar calendar (\" leap\" after a leap-month date).",
         &runLunar},
        {"solar", "YYYY-MM-DD [--leap]", "Convert a lunar date (--leap: in the leap month) to the solar calendar.",
         &runSolar},
        {"receipt", "DATABASE SALECODE FILE.pdf",
         "Write a copy of the receipt of a stored sale, payment or deposit as a PDF file (customer figures as they are now).",
         &RunAdmReceipt},
        {"stock", "DATABASE YYYY-MM-DD",
         "Print the stock of every goods item at the end of a day: number, name, size or unit, quantity, value.",
         &RunAdmStock},
        {"stock-sums", "DATABASE",
         "Make the stock sums anew from the sale and purchase lines (they are kept as sales are saved).",
         &RunAdmStockSums},
        {"import-goods", "DATABASE FILE",
         "Add the goods of an Excel workbook (.xls or .xlsx, the catalogue's nine columns, titles in the first row) "
         "and print how many were added.",
         &RunAdmImportGoods},
        {"find-customer", "DATABASE name|tel|office|car TEXT",
         "Print the customers the search window finds (dormant ones never): number and name, by number.",
         &RunAdmFindCustomer},
    };
    return table;
}

// Throws logic_error for a name that has no row; RunAdmCommand catches it and turns it into a
// message and Failed.
const AdmCommand& AdmCommandNamed(const char* name)
{
    if (const AdmCommand* c = findCommand(QLatin1String(name)))
        return *c;
    throw std::logic_error(std::string("varenadm: no command ") + name);
}

int AdmUsageError(const AdmCommand& command, const QString& message, AdmIo& io) { return usageError(command, message, io.err); }

int AdmCommandHelp(const AdmCommand& command, AdmIo& io) { return showHelp(command, io.out); }

QString AdmUsage()
{
    QString text;
    QTextStream s(&text);
    s << "Usage: varenadm COMMAND [ARGUMENTS]\n\nCommands:\n";
    // The width of the longest synopsis, so every summary starts in the same column, two spaces
    // after it. For example, a longest synopsis of 30 characters puts summaries at column 34,
    // counting the leading indent.
    qsizetype width = 0;
    for (const AdmCommand& c : AdmCommandTable())
        width = std::max(width, commandSynopsis(c).size());
    for (const AdmCommand& c : AdmCommandTable())
        s << "  " << commandSynopsis(c).leftJustified(width + 2) << c.summary << '\n';
    // The top-level --help gets its own row, aligned with the commands.
    s << "  " << QStringLiteral("varenadm --help").leftJustified(width + 2) << "Show this help.\n"
      << "\nTEXT \"-\" is read from standard input (without its last line break), so that a secret need not\n"
         "stand on a command line that other users can list. Without --key or --key-file the key is\n"
         "CONFIG_KEY in section [DEPLOY] of deploy.conf in the program folder (VAREN_HOME, else the folder\n"
         "of varenadm).\n"
         "\nDATABASE is a database file, opened by varenadm itself (the program must be closed), or a server\n"
         "address HOST/PORT:ALIAS; there the user and password are ISC_USER and ISC_PASSWORD from the\n"
         "environment, else SYSDBA and DEFAULT_DB_PASSWORD of deploy.conf.\n"
         "\nResults are lines of tab-separated fields; a tab or line break inside a value is written as a\n"
         "space. Messages go to standard error.\n"
         "Exit status: 0 done, 1 the command failed (e.g. a damaged value), 2 wrong arguments or missing key.\n";
    return text;
}

bool ParseAdmArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions,
                  AdmArgs& parsed, QString& error)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" is positional, because it stands for standard input. After "--" every
        // argument is positional, even one that starts with "-".
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            parsed.positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // --help and -h are recorded, and parsing goes on, so later arguments are still checked.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed.help = true;
            continue;
        }
        // For example, "--key=abc" splits into the name "--key" and the value "abc"; "--key="
        // gives an empty value, which cipherKey rejects.
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        // A repeated option keeps its last value, because insert replaces the earlier one.
        if (valueOptions.contains(name)) {
            if (eq >= 0) {
                parsed.values.insert(name, arg.mid(eq + 1));
            } else if (i + 1 < args.size()) {
                // Without "=", the next argument is taken as the value even when it starts with
                // "-": "--key -x" gives "-x".
                parsed.values.insert(name, args[++i]);
            } else {
                error = QStringLiteral("option %1 needs a value").arg(name);
                return false;
            }
        } else if (eq < 0 && flagOptions.contains(name)) {
            parsed.flags.insert(name);
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    return true;
}

int RunAdmCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return RunAdmCommand(args, nullptr, out, err);
}

int RunAdmCommand(const QStringList& args, QIODevice* in, QTextStream& out, QTextStream& err)
{
    try {
        if (args.isEmpty()) {
            err << AdmUsage();
            return AdmExit::Usage;
        }
        const QString& name = args.first();
        // "help" is accepted as a command name only here; it is not a row of the table.
        if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
            out << AdmUsage();
            return AdmExit::Ok;
        }
        const AdmCommand* command = findCommand(name);
        if (!command) {
            err << "varenadm: unknown command " << name << "\n\n" << AdmUsage();
            return AdmExit::Usage;
        }
        AdmIo io{in, out, err};
        // The command receives only the arguments after its name.
        return command->run(args.mid(1), io);
    } catch (const std::exception& e) {
        err << "varenadm: " << e.what() << '\n';
    } catch (...) {
        err << "varenadm: unexpected failure\n";
    }
    return AdmExit::Failed;
}

int RunAdmProgram(const QList<QByteArray>& rawArgs, QIODevice* in, QTextStream& out, QTextStream& err)
{
    QStringList args;
    for (const QByteArray& raw : rawArgs) {
        const QString arg = QFile::decodeName(raw);
        // Comparing the re-encoded text with the raw bytes detects an argument that decoding
        // changed, so a byte sequence that is not UTF-8 is refused rather than turned into a
        // different name.
        if (QFile::encodeName(arg) != raw) {
            err << "varenadm: an argument is not text in the file system's encoding (UTF-8): \"" << shownBytes(raw)
                << "\"\nvarenadm works only with names that are valid UTF-8.\n";
            return AdmExit::Usage;
        }
        args << arg;
    }
    return RunAdmCommand(args, in, out, err);
}

void AdmOutput::line(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    // Every value goes through field, so no value can add a column or split a record.
    for (const QString& f : fields)
        written << field(f);
    out_ << written.join(u'\t') << '\n';
}

QString AdmOutput::field(QString value)
{
    for (QChar& c : value) {
        // Unicode line and paragraph separators are replaced as well as CR and LF, so tools that
        // split on any of these still see one record per line.
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return value;
}

fb::ConnectParams AdmDatabase::params() const
{
    fb::ConnectParams p;
    p.database = name;
    if (!onServer) {
        // The embedded engine does not check them.
        p.user = QStringLiteral("SYSDBA");
        p.password = DeployConfig::current().embeddedDbPassword;
        return p;
    }
    // An empty ISC_USER counts as unset. ISC_PASSWORD, once set, is used even when it is empty.
    p.user = qEnvironmentVariable("ISC_USER");
    if (p.user.isEmpty())
        p.user = QStringLiteral("SYSDBA");
    p.password = qEnvironmentVariableIsSet("ISC_PASSWORD") ? qEnvironmentVariable("ISC_PASSWORD")
                                                            : DeployConfig::current().defaultDbPassword;
    return p;
}

std::optional<AdmDatabase> ParseAdmDatabase(const QString& arg, QString& error)
{
    if (arg.isEmpty()) {
        error = QStringLiteral("the database name is empty");
        return std::nullopt;
    }
    // "HOST/PORT:ALIAS" or "HOST:ALIAS"; a file name with ":" is written with a folder ("./a:b").
    static const QRegularExpression server(QRegularExpression::anchoredPattern(QStringLiteral("[^/\\\\:\\s]+(/[0-9]{1,5})?:.+")));
    AdmDatabase d;
    if (server.match(arg).hasMatch()) {
        d.name = arg;
        d.onServer = true;
        return d;
    }
    // A file name is made absolute against the current directory, so messages and the engine both
    // see the full path.
    d.name = QFileInfo(arg).absoluteFilePath();
    return d;
}

std::optional<AdmDatabase> AdmDatabaseArgument(const AdmCommand& command, const QStringList& args, AdmIo& io,
                                               int& status)
{
    QStringList rest;
    return AdmDatabaseArguments(command, args, 0,
                                QStringLiteral("expected exactly one %1").arg(QLatin1String(command.arguments)), rest,
                                io, status);
}

std::optional<AdmDatabase> AdmDatabaseArguments(const AdmCommand& command, const QStringList& args, int more,
                                                const QString& expected, QStringList& rest, AdmIo& io, int& status)
{
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {}, {}, parsed, error)) {
        status = usageError(command, error, io.err);
        return std::nullopt;
    }
    if (parsed.help) {
        status = showHelp(command, io.out);
        return std::nullopt;
    }
    // The count is DATABASE plus the `more` extra arguments; find-customer, for example, passes 2
    // and so needs three positionals.
    if (parsed.positional.size() != more + 1) {
        status = usageError(command, expected, io.err);
        return std::nullopt;
    }
    // When the name is refused, status becomes the usage error, and rest is still filled before
    // nothing is returned.
    std::optional<AdmDatabase> d = ParseAdmDatabase(parsed.positional.first(), error);
    if (!d)
        status = usageError(command, error, io.err);
    rest = parsed.positional.mid(1);
    return d;
}

bool AttachAdmDatabase(const AdmDatabase& database, fb::Attachment& db, AdmIo& io)
{
    // A missing file is reported with its path before the engine is started.
    if (!database.onServer && !QFileInfo::exists(database.name)) {
        io.err << "varenadm: no such database file: " << database.name << '\n';
        return false;
    }
    const bool attached = admGuarded(io, [&] {
        // The embedded engine is prepared only for files; a server address is attached directly.
        if (!database.onServer)
            PrepareEmbeddedEngine();
        db.attach(database.params());
    });
    if (attached)
        return true;
    // After a failed attach to a file, the reminder to close the program follows the engine's
    // message.
    if (!database.onServer)
        io.err << "varenadm: a database file is opened by varenadm itself; close the program that uses it and try again.\n";
    return false;
}

int WithAdmDatabase(const AdmDatabase& database, AdmIo& io, const std::function<void(fb::Attachment&)>& work)
{
    fb::Attachment db;
    if (!AttachAdmDatabase(database, db, io))
        return AdmExit::Failed;
    // detach runs inside the guard after work, so a failing detach also gives Failed. When work
    // throws, detach is not reached here.
    return admGuarded(io, [&] {
               work(db);
               db.detach();
           })
               ? AdmExit::Ok
               : AdmExit::Failed;
}
