#include "varenadm/AdmCommands.h"

#include "app/ConfigCipher.h"
#include "app/DeployConfig.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "office/SolarLunar.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

const QString kKeyOption = QStringLiteral("--key");

const AdmCommand* findCommand(const QString& name)
{
    for (const AdmCommand& c : AdmCommandTable()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

QString commandSynopsis(const AdmCommand& c)
{
    return QStringLiteral("varenadm %1 %2").arg(QLatin1String(c.name), QLatin1String(c.arguments));
}

int usageError(const AdmCommand& c, const QString& message, QTextStream& err)
{
    if (!message.isEmpty())
        err << "varenadm " << c.name << ": " << message << '\n';
    err << "Usage: " << commandSynopsis(c) << '\n';
    return AdmExit::Usage;
}

// The key given with --key, else the deployment's; nothing when neither is set.
std::optional<QString> cipherKey(const AdmArgs& parsed, QTextStream& err)
{
    QString key = parsed.values.contains(kKeyOption) ? parsed.values.value(kKeyOption) : ConfigKey();
    if (!key.isEmpty())
        return key;
    if (parsed.values.contains(kKeyOption))
        err << "varenadm: the key given with --key is empty.\n";
    else
        err << "varenadm: no configuration key: CONFIG_KEY is not set in section [DEPLOY] of "
            << DeployConfig::fileName() << "; pass --key KEY.\n";
    return std::nullopt;
}

// encrypt and decrypt share their arguments: TEXT [--key KEY].
int runCipher(const char* name, QString (*transform)(const QString&, const QString&), const QStringList& args,
              QTextStream& out, QTextStream& err)
{
    const AdmCommand& self = *findCommand(QLatin1String(name));
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {kKeyOption}, {}, parsed, error))
        return usageError(self, error, err);
    if (parsed.help) {
        out << "Usage: " << commandSynopsis(self) << '\n' << self.summary << '\n';
        return AdmExit::Ok;
    }
    if (parsed.positional.size() != 1)
        return usageError(self, QStringLiteral("expected exactly one TEXT"), err);
    const std::optional<QString> key = cipherKey(parsed, err);
    if (!key)
        return AdmExit::Usage;
    try {
        out << transform(parsed.positional.first(), *key) << '\n';
        return AdmExit::Ok;
    } catch (const ConfigCipherError& e) {
        err << e.what() << '\n';
        return AdmExit::Failed;
    }
}

int runEncrypt(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCipher("encrypt", &EncryptConfigValue, args, out, err);
}

int runDecrypt(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCipher("decrypt", &DecryptConfigValue, args, out, err);
}

// The common head of the database commands: PATH and nothing else.
std::optional<QString> databasePathArg(const char* name, const QStringList& args, QTextStream& out,
                                       QTextStream& err, int& status)
{
    const AdmCommand& self = *findCommand(QLatin1String(name));
    AdmArgs parsed;
    QString error;
    if (!ParseAdmArgs(args, {}, {}, parsed, error)) {
        status = usageError(self, error, err);
        return std::nullopt;
    }
    if (parsed.help) {
        out << "Usage: " << commandSynopsis(self) << '\n' << self.summary << '\n';
        status = AdmExit::Ok;
        return std::nullopt;
    }
    if (parsed.positional.size() != 1) {
        status = usageError(self, QStringLiteral("expected exactly one PATH"), err);
        return std::nullopt;
    }
    return QFileInfo(parsed.positional.first()).absoluteFilePath();
}

int runCreateDb(const QStringList& args, QTextStream& out, QTextStream& err)
{
    int status = AdmExit::Ok;
    const std::optional<QString> path = databasePathArg("create-db", args, out, err, status);
    if (!path)
        return status;
    try {
        CreateShopDatabase(*path, QStringLiteral("SYSDBA"), DeployConfig::current().embeddedDbPassword);
        out << *path << '\n';
        return AdmExit::Ok;
    } catch (const fb::Error& e) {
        err << "varenadm: " << e.message() << '\n';
    } catch (const std::exception& e) {
        err << "varenadm: " << e.what() << '\n';
    }
    return AdmExit::Failed;
}

int runVersion(const QStringList& args, QTextStream& out, QTextStream& err)
{
    int status = AdmExit::Ok;
    const std::optional<QString> path = databasePathArg("version", args, out, err, status);
    if (!path)
        return status;
    if (!QFileInfo::exists(*path)) {
        err << "varenadm: no such database file: " << *path << '\n';
        return AdmExit::Failed;
    }
    try {
        PrepareEmbeddedEngine();
        fb::Attachment db;
        fb::ConnectParams p;
        p.database = *path;
        p.user = QStringLiteral("SYSDBA");
        p.password = DeployConfig::current().embeddedDbPassword;
        db.attach(p);
        const std::optional<qint64> version = ReadDataVersion(db);
        db.detach();
        if (!version) {
            err << "varenadm: the database has no data version (GEN_DATA_VERSION)\n";
            return AdmExit::Failed;
        }
        out << *version << '\n';
        return AdmExit::Ok;
    } catch (const fb::Error& e) {
        err << "varenadm: " << e.message() << '\n';
    } catch (const std::exception& e) {
        err << "varenadm: " << e.what() << '\n';
    }
    return AdmExit::Failed;
}

// lunar and solar share their head: one DATE as YYYY-MM-DD, split into its numbers.
bool calendarDateArg(const char* name, const QStringList& args, const QStringList& flags, AdmArgs& parsed,
                     int (&ymd)[3], QTextStream& out, QTextStream& err, int& status)
{
    const AdmCommand& self = *findCommand(QLatin1String(name));
    QString error;
    if (!ParseAdmArgs(args, {}, flags, parsed, error)) {
        status = usageError(self, error, err);
        return false;
    }
    if (parsed.help) {
        out << "Usage: " << commandSynopsis(self) << '\n' << self.summary << '\n';
        status = AdmExit::Ok;
        return false;
    }
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (parsed.positional.size() != 1 || !shape.match(parsed.positional.first()).hasMatch()) {
        status = usageError(self, QStringLiteral("expected exactly one DATE as YYYY-MM-DD"), err);
        return false;
    }
    SolarLunar::SplitDateText(parsed.positional.first(), ymd[0], ymd[1], ymd[2]);
    return true;
}

int runLunar(const QStringList& args, QTextStream& out, QTextStream& err)
{
    AdmArgs parsed;
    int ymd[3] = {};
    int status = AdmExit::Ok;
    if (!calendarDateArg("lunar", args, {}, parsed, ymd, out, err, status))
        return status;
    SolarLunar::LunarDay lunar;
    QString error;
    if (!SolarLunar::SolarToLunar(ymd[0], ymd[1], ymd[2], lunar, error)) {
        err << error << '\n';
        return AdmExit::Failed;
    }
    out << SolarLunar::DateText(lunar.year, lunar.month, lunar.day) << (lunar.leap ? " leap" : "") << '\n';
    return AdmExit::Ok;
}

int runSolar(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString leapFlag = QStringLiteral("--leap");
    AdmArgs parsed;
    int ymd[3] = {};
    int status = AdmExit::Ok;
    if (!calendarDateArg("solar", args, {leapFlag}, parsed, ymd, out, err, status))
        return status;
    QDate solar;
    QString error;
    if (!SolarLunar::LunarToSolar(ymd[0], ymd[1], ymd[2], parsed.flags.contains(leapFlag), solar, error)) {
        err << error << '\n';
        return AdmExit::Failed;
    }
    out << SolarLunar::DateText(solar.year(), solar.month(), solar.day()) << '\n';
    return AdmExit::Ok;
}

} // namespace

const std::vector<AdmCommand>& AdmCommandTable()
{
    static const std::vector<AdmCommand> table = {
        {"encrypt", "TEXT [--key KEY]", "Encrypt a configuration value (e.g. a password for varenstd.conf).",
         &runEncrypt},
        {"decrypt", "TEXT [--key KEY]", "Decrypt a stored configuration value.", &runDecrypt},
        {"create-db", "PATH", "Create an empty shop database file (embedded engine).", &runCreateDb},
        {"version", "PATH", "Print the data version of a database file.", &runVersion},
        {"lunar", "YYYY-MM-DD", "Convert a solar date to the lunar calendar (\" leap\" after a leap-month date).",
         &runLunar},
        {"solar", "YYYY-MM-DD [--leap]", "Convert a lunar date (--leap: in the leap month) to the solar calendar.",
         &runSolar},
    };
    return table;
}

QString AdmUsage()
{
    QString text;
    QTextStream s(&text);
    s << "Usage: varenadm COMMAND [ARGUMENTS]\n\nCommands:\n";
    qsizetype width = 0;
    for (const AdmCommand& c : AdmCommandTable())
        width = std::max(width, commandSynopsis(c).size());
    for (const AdmCommand& c : AdmCommandTable())
        s << "  " << commandSynopsis(c).leftJustified(width + 2) << c.summary << '\n';
    s << "  " << QStringLiteral("varenadm --help").leftJustified(width + 2) << "Show this help.\n"
      << "\nWithout --key the key is CONFIG_KEY in section [DEPLOY] of deploy.conf in the program folder\n"
         "(VAREN_HOME, else the folder of varenadm).\n"
         "Exit status: 0 done, 1 the command failed (e.g. a damaged value), 2 usage error or missing key.\n";
    return text;
}

bool ParseAdmArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions,
                  AdmArgs& parsed, QString& error)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            parsed.positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed.help = true;
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        if (valueOptions.contains(name)) {
            if (eq >= 0) {
                parsed.values.insert(name, arg.mid(eq + 1));
            } else if (i + 1 < args.size()) {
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
    try {
        if (args.isEmpty()) {
            err << AdmUsage();
            return AdmExit::Usage;
        }
        const QString& name = args.first();
        if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
            out << AdmUsage();
            return AdmExit::Ok;
        }
        const AdmCommand* command = findCommand(name);
        if (!command) {
            err << "varenadm: unknown command " << name << "\n\n" << AdmUsage();
            return AdmExit::Usage;
        }
        return command->run(args.mid(1), out, err);
    } catch (const std::exception& e) {
        err << "varenadm: " << e.what() << '\n';
    } catch (...) {
        err << "varenadm: unexpected failure\n";
    }
    return AdmExit::Failed;
}
