/*
 * Tests varenadm's encrypt and decrypt commands, which turn a configuration value into stored text
 * with a key and back, together with the program's argument handling, help and output format. The
 * key comes from deploy.conf in the folder a TestEnv sets up, or from --key or --key-file, which
 * win over it. A value given as "-" is read from standard input. Cases run in-process through
 * RunAdm, or through RunAdmCommand and RunAdmProgram with a buffer or raw bytes, and the
 * realProgram cases start the built binary. Results are checked with DecryptConfigValue and
 * EncryptConfigValue directly, and exit status is 0 for success, 1 for a value, file or input that
 * fails, and 2 for wrong usage or no key.
 */
#include "app/ConfigCipher.h"
#include "app/DeployConfig.h"
#include "support/AdmRun.h"
#include "support/TestEnv.h"
#include "varenadm/AdmCommands.h"

#include <QBuffer>
#include <QProcess>
#include <QtTest>

namespace {

// Two different keys, so a test can tell which one a command used.
const QString kKeyA = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kKeyB = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
// A stored value that decrypts to "masterkey" with kKeyA, as keyOption expects.
const QString kMasterkeyA = QStringLiteral("iviKUKu7p/SOB6dGn7OYLfoSn62Pmo4x2gB/7P/AYbf=");

void writeDeployKey(const TestEnv& env, const QString& key)
{
    // Written with CRLF line breaks, as a deploy.conf in the [DEPLOY] section.
    env.writeFile(QStringLiteral("deploy.conf"), "[DEPLOY]\r\nCONFIG_KEY=" + key.toUtf8() + "\r\n");
    // Reloads, so that a command run in this process reads the file just written rather than what
    // it loaded before.
    DeployConfig::reload();
}

} // namespace

// Each test function that needs a program folder makes its own TestEnv, so a deploy.conf written
// by one does not reach the next.
class TestVarenAdm : public QObject {
    Q_OBJECT

private slots:
    void encryptThenDecryptWithDeployKey();
    void keyOption_data();
    void keyOption();
    void damagedValue_data();
    void damagedValue();
    void missingKey_data();
    void missingKey();
    void usageErrors_data();
    void usageErrors();
    void helpListsCommands();
    void textMayStartWithDash();
    void realProgram_data();
    void realProgram();
    void realProgramRoundTripsKorean();
    void textFromStandardInput_data();
    void textFromStandardInput();
    void standardInputRefused_data();
    void standardInputRefused();
    void keyFromFile_data();
    void keyFromFile();
    void realProgramTakesSecretsOffTheCommandLine();
    void resultIsOneLineOfFields();
    void argumentsThatAreNotUtf8();
};

void TestVarenAdm::encryptThenDecryptWithDeployKey()
{
    TestEnv env;
    writeDeployKey(env, kKeyA);
    const AdmResult enc = RunAdm({QStringLiteral("encrypt"), QStringLiteral("비밀번호123")});
    QCOMPARE(enc.status, 0);
    QCOMPARE(enc.err, QString());
    QVERIFY(enc.out.endsWith(u'\n'));
    // The output must be one line: the value with only its final line break removed.
    const QString stored = enc.out.chopped(1);
    QVERIFY(!stored.contains(u'\n'));
    // Made with the deployment's key, not some other one.
    QCOMPARE(DecryptConfigValue(stored, kKeyA), QStringLiteral("비밀번호123"));

    const AdmResult dec = RunAdm({QStringLiteral("decrypt"), stored});
    QCOMPARE(dec.status, 0);
    QCOMPARE(dec.out, QStringLiteral("비밀번호123\n"));
    QCOMPARE(dec.err, QString());
}

// --key is accepted after the text, before it, or joined with "=".
void TestVarenAdm::keyOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("deployKeyB"); // the program folder's key differs from the one given
    QTest::newRow("after the text") << QStringList{"decrypt", kMasterkeyA, "--key", kKeyA} << false;
    QTest::newRow("before the text") << QStringList{"decrypt", "--key", kKeyA, kMasterkeyA} << false;
    QTest::newRow("with =") << QStringList{"decrypt", "--key=" + kKeyA, kMasterkeyA} << false;
    // With kKeyB in deploy.conf, success with kMasterkeyA shows that the kKeyA given on the
    // command line wins.
    QTest::newRow("overrides deploy.conf") << QStringList{"decrypt", kMasterkeyA, "--key", kKeyA} << true;
}

void TestVarenAdm::keyOption()
{
    QFETCH(QStringList, args);
    QFETCH(bool, deployKeyB);
    TestEnv env;
    if (deployKeyB)
        writeDeployKey(env, kKeyB);
    const AdmResult r = RunAdm(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("masterkey\n"));
}

// A blank inside the Base64 fails at decoding. A value that decodes but is too short, an empty
// value and a cut-off value all fail as a bad format.
void TestVarenAdm::damagedValue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    QTest::newRow("blank") << QStringLiteral("ivvJEIc9v/RRC7rPn1BSZtyX q80Jfg6o9vU/5B/NZjk=")
                           << QStringLiteral("Invalid Base64 Character");
    QTest::newRow("8 bytes") << QStringLiteral("ivvJEIc9v/Q=") << QStringLiteral("Invalid file format");
    QTest::newRow("empty") << QString() << QStringLiteral("Invalid file format");
    QTest::newRow("truncated") << kMasterkeyA.chopped(1) << QStringLiteral("Invalid file format");
}

void TestVarenAdm::damagedValue()
{
    QFETCH(QString, stored);
    QFETCH(QString, error);
    TestEnv env;
    writeDeployKey(env, kKeyA);
    const AdmResult r = RunAdm({QStringLiteral("decrypt"), stored});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    // Exactly the message and a line break, with status 1 and no prefix.
    QCOMPARE(r.err, error + u'\n');
}

// With no deploy.conf and no --key, both commands refuse with status 2. An empty --key counts as
// no key.
void TestVarenAdm::missingKey_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("encrypt") << QStringList{"encrypt", "secret"};
    QTest::newRow("decrypt") << QStringList{"decrypt", kMasterkeyA};
    QTest::newRow("empty --key") << QStringList{"encrypt", "secret", "--key", ""};
}

void TestVarenAdm::missingKey()
{
    QFETCH(QStringList, args);
    TestEnv env; // no deploy.conf
    const AdmResult r = RunAdm(args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QLatin1String("key")), qPrintable(r.err));
}

void TestVarenAdm::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("no text") << QStringList{"encrypt"};
    QTest::newRow("two texts") << QStringList{"encrypt", "a", "b"};
    QTest::newRow("--key without value") << QStringList{"encrypt", "a", "--key"};
    QTest::newRow("unknown option") << QStringList{"decrypt", kMasterkeyA, "--bogus"};
    // A flag such as --help takes no value, so "--help=1" is a usage error.
    QTest::newRow("flag with value") << QStringList{"decrypt", kMasterkeyA, "--help=1"};
}

void TestVarenAdm::usageErrors()
{
    QFETCH(QStringList, args);
    TestEnv env;
    // A valid key is present, so each refusal comes from the arguments alone.
    writeDeployKey(env, kKeyA);
    const AdmResult r = RunAdm(args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QLatin1String("Usage")), qPrintable(r.err));
}

void TestVarenAdm::helpListsCommands()
{
    const AdmResult r = RunAdm({QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    // Every entry of AdmCommandTable must appear as "varenadm <name> <arguments>".
    for (const AdmCommand& c : AdmCommandTable())
        QVERIFY2(r.out.contains(QStringLiteral("varenadm %1 %2").arg(QLatin1String(c.name), QLatin1String(c.arguments))),
                 c.name);
    // The encrypt and decrypt lines are also checked by their literal text.
    QVERIFY(r.out.contains(QLatin1String("varenadm encrypt TEXT [--key KEY]")));
    QVERIFY(r.out.contains(QLatin1String("varenadm decrypt TEXT [--key KEY]")));
}

void TestVarenAdm::textMayStartWithDash()
{
    TestEnv env;
    writeDeployKey(env, kKeyA);
    // "--" ends the options, so "--key" after it is the text to encrypt, not an option.
    const AdmResult enc = RunAdm({QStringLiteral("encrypt"), QStringLiteral("--"), QStringLiteral("--key")});
    QCOMPARE(enc.status, 0);
    QCOMPARE(DecryptConfigValue(enc.out.trimmed(), kKeyA), QStringLiteral("--key"));
}

void TestVarenAdm::realProgram_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withDeployConf");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("stdOut");
    // The stdErr column can hold "*", which accepts any non-empty text.
    QTest::addColumn<QByteArray>("stdErr"); // "*" for any non-empty text
    QTest::newRow("decrypt") << QStringList{"decrypt", kMasterkeyA} << true << 0 << QByteArray("masterkey\n")
                             << QByteArray();
    QTest::newRow("damaged") << QStringList{"decrypt", "ivvJEIc9v/Q="} << true << 1 << QByteArray()
                             << QByteArray("Invalid file format\n");
    // Works with no deploy.conf at all when the key is given. The stdout column is compared as
    // UTF-8 bytes.
    QTest::newRow("--key without deploy.conf")
        << QStringList{"decrypt", "ivvJEIc9v/TbpVwbcRB2jFznfgKkax2j", "--key", kKeyA} << false << 0
        << QStringLiteral("비밀번호123\n").toUtf8() << QByteArray();
    QTest::newRow("no key") << QStringList{"decrypt", kMasterkeyA} << false << 2 << QByteArray() << QByteArray("*");
    QTest::newRow("usage") << QStringList{"decrypt"} << true << 2 << QByteArray() << QByteArray("*");
}

void TestVarenAdm::realProgram()
{
    QFETCH(QStringList, args);
    QFETCH(bool, withDeployConf);
    QFETCH(int, status);
    QFETCH(QByteArray, stdOut);
    QFETCH(QByteArray, stdErr);

    TestEnv env;
    if (withDeployConf)
        writeDeployKey(env, kKeyA);
    const QString program = QStringLiteral(VAREN_BIN_DIR "/varenadm");
    QVERIFY2(QFileInfo::exists(program), "build the varenadm target first");

    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VAREN_HOME"), env.programFolder());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(environment);
    p.start(program, args);
    QVERIFY(p.waitForFinished(60000));
    // Checked before the exit code, so a crash is reported as a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QByteArray out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), status);
    QCOMPARE(out, stdOut);
    if (stdErr == "*")
        QVERIFY(!err.isEmpty());
    else
        QCOMPARE(err, stdErr);
}

void TestVarenAdm::realProgramRoundTripsKorean()
{
    TestEnv env;
    writeDeployKey(env, kKeyA);
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VAREN_HOME"), env.programFolder());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(environment);
    // Korean text with a space goes through a real argument list and comes back whole when
    // decrypted in-process.
    p.start(QStringLiteral(VAREN_BIN_DIR "/varenadm"), {QStringLiteral("encrypt"), QStringLiteral("비밀번호 123")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString stored = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    QCOMPARE(DecryptConfigValue(stored, kKeyA), QStringLiteral("비밀번호 123"));
}

namespace {
// Calls RunAdmCommand directly so that a buffer can serve as standard input; RunAdm gives the
// command none (see standardInputRefused). The streams are flushed before returning, because
// QTextStream holds writes back from r.out and r.err until then.
AdmResult runWithInput(const QStringList& args, const QByteArray& input)
{
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    AdmResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = RunAdmCommand(args, &in, out, err);
    out.flush();
    err.flush();
    return r;
}
}

// One final LF or CRLF is removed, and only one. " a b\n\n" keeps its leading blank and one line
// break. Empty input gives an empty value, not an error.
void TestVarenAdm::textFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("value");
    QTest::newRow("one line") << QStringLiteral("비밀번호123\n").toUtf8() << QStringLiteral("비밀번호123");
    QTest::newRow("CRLF") << QByteArray("masterkey\r\n") << QStringLiteral("masterkey");
    QTest::newRow("no line break") << QByteArray("masterkey") << QStringLiteral("masterkey");
    QTest::newRow("only the last break goes") << QByteArray(" a b\n\n") << QStringLiteral(" a b\n");
    QTest::newRow("empty") << QByteArray() << QString();
}

// "-" reads the value from standard input, so that it need not stand on the command line.
void TestVarenAdm::textFromStandardInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, value);
    TestEnv env;
    writeDeployKey(env, kKeyA);
    const AdmResult enc = runWithInput({QStringLiteral("encrypt"), QStringLiteral("-")}, input);
    QCOMPARE(enc.err, QString());
    QCOMPARE(enc.status, 0);
    QCOMPARE(DecryptConfigValue(enc.out.trimmed(), kKeyA), value);

    // Decrypt reads encrypt's output, line break included. Its answer goes through
    // AdmOutput::field, so " a b\n" comes out as " a b " followed by the line break.
    const AdmResult dec = runWithInput({QStringLiteral("decrypt"), QStringLiteral("-")}, enc.out.toUtf8());
    QCOMPARE(dec.status, 0);
    QCOMPARE(dec.out, AdmOutput::field(value) + u'\n');
}

// These are refused with status 1: no input at all, a 0xFF byte that is not UTF-8, and 100 KiB of
// text.
void TestVarenAdm::standardInputRefused_data()
{
    QTest::addColumn<bool>("haveInput");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("no standard input") << false << QByteArray();
    QTest::newRow("bytes that are not UTF-8") << true << QByteArray("pass\xFFword\n");
    QTest::newRow("longer than a value can be") << true << QByteArray(100 * 1024, 'a');
}

void TestVarenAdm::standardInputRefused()
{
    QFETCH(bool, haveInput);
    QFETCH(QByteArray, input);
    TestEnv env;
    writeDeployKey(env, kKeyA);
    const QStringList args{QStringLiteral("encrypt"), QStringLiteral("-")};
    // Only RunAdm gives the command no standard input; the other rows use a buffer.
    const AdmResult r = haveInput ? runWithInput(args, input) : RunAdm(args);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QLatin1String("standard input")), qPrintable(r.err));
}

// The key file may end in a line break or not, and it wins over deploy.conf. A file holding only a
// line break is an empty key, status 2 like no key. A missing file is status 1, and --key-file
// together with --key is a usage error.
void TestVarenAdm::keyFromFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("missing");       // no such file
    QTest::addColumn<bool>("deployKeyB");    // the program folder's key differs from the file's
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    QTest::newRow("key and line break") << (kKeyA.toLatin1() + "\n") << false << false << QStringList() << 0;
    QTest::newRow("key alone") << kKeyA.toLatin1() << false << false << QStringList() << 0;
    QTest::newRow("overrides deploy.conf") << kKeyA.toLatin1() << false << true << QStringList() << 0;
    QTest::newRow("empty file") << QByteArray("\n") << false << false << QStringList() << 2;
    QTest::newRow("no such file") << QByteArray() << true << false << QStringList() << 1;
    QTest::newRow("with --key too") << kKeyA.toLatin1() << false << false << QStringList{"--key", kKeyA} << 2;
}

void TestVarenAdm::keyFromFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, missing);
    QFETCH(bool, deployKeyB);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    TestEnv env;
    if (deployKeyB)
        writeDeployKey(env, kKeyB);
    const QString keyFile = env.file(QStringLiteral("key.txt"));
    if (!missing)
        env.writeFile(QStringLiteral("key.txt"), contents);
    const AdmResult r = RunAdm(QStringList{"decrypt", kMasterkeyA, "--key-file", keyFile} + extra);
    QCOMPARE(r.status, status);
    if (status == 0) {
        QCOMPARE(r.out, QStringLiteral("masterkey\n"));
        QCOMPARE(r.err, QString());
    } else {
        QCOMPARE(r.out, QString());
        QVERIFY(!r.err.isEmpty());
        // Whatever the refusal, the error text must not contain the key.
        QVERIFY(!r.err.contains(kKeyA));
    }
}

// The value and the key come through standard input and a file: neither stands in the arguments
// that every user of the machine can list.
void TestVarenAdm::realProgramTakesSecretsOffTheCommandLine()
{
    TestEnv env;
    // No deploy.conf is written, so the key can come only from the file.
    env.writeFile(QStringLiteral("key.txt"), kKeyA.toLatin1() + "\n");
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VAREN_HOME"), env.programFolder());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(environment);
    const QStringList args{QStringLiteral("encrypt"), QStringLiteral("-"), QStringLiteral("--key-file"),
                           env.file(QStringLiteral("key.txt"))};
    p.start(QStringLiteral(VAREN_BIN_DIR "/varenadm"), args);
    QVERIFY(p.waitForStarted());
    p.write(QStringLiteral("비밀번호 123\n").toUtf8());
    // Closing the write channel ends standard input. Without it the program would still be waiting
    // for more when the 60-second wait ran out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    const QString stored = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(stored.endsWith(u'\n'));
    QCOMPARE(DecryptConfigValue(stored.trimmed(), kKeyA), QStringLiteral("비밀번호 123"));
}

// Results are lines of tab-separated fields: a value with a tab or line break stays on its line.
void TestVarenAdm::resultIsOneLineOfFields()
{
    // Tab, LF and CR each become one blank, so "\r\n" gives two: "a\tb\nc\r\nd" becomes "a b c
    // d".
    QCOMPARE(AdmOutput::field(QStringLiteral("a\tb\nc\r\nd")), QStringLiteral("a b c  d"));
    QString text;
    QTextStream s(&text);
    // Fields are joined with tabs after each is cleaned. The empty third field leaves two tabs
    // side by side.
    AdmOutput(s).line({QStringLiteral("1"), QStringLiteral("two\tparts"), QString(), QStringLiteral("x\ny")});
    s.flush();
    QCOMPARE(text, QStringLiteral("1\ttwo parts\t\tx y\n"));

    TestEnv env;
    // A decrypted value holding a tab and a line break is printed on one line with blanks in their
    // place.
    const AdmResult r = RunAdm({QStringLiteral("decrypt"), EncryptConfigValue(QStringLiteral("pass\tword\nnext"), kKeyA),
                                QStringLiteral("--key"), kKeyA});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("pass word next\n"));
}

// Bytes that are not UTF-8 would become U+FFFD and name another file: a wrong argument instead.
void TestVarenAdm::argumentsThatAreNotUtf8()
{
    TestEnv env;
    writeDeployKey(env, kKeyA);
    QTemporaryDir dir;
    AdmResult r;
    {
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        // RunAdmProgram takes the raw argument bytes, as a process receives them, and no standard
        // input.
        r.status = RunAdmProgram({"create-db", QFile::encodeName(dir.path()) + "/\xFF\xFEshop.fdb"}, nullptr, out, err);
    }
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    // The bad bytes are shown escaped as \xFF\xFE in the error text.
    QVERIFY2(r.err.contains(QLatin1String("\\xFF\\xFEshop.fdb")), qPrintable(r.err));
    // Nothing at all was created in the folder, hidden entries included.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));

    // Arguments that are UTF-8, Korean included, go through as they are.
    AdmResult ok;
    {
        QTextStream out(&ok.out);
        QTextStream err(&ok.err);
        // The UTF-8 bytes of Korean text are accepted as they are.
        ok.status = RunAdmProgram({"encrypt", QStringLiteral("비밀").toUtf8()}, nullptr, out, err);
    }
    QCOMPARE(ok.status, 0);
    QCOMPARE(DecryptConfigValue(ok.out.trimmed(), kKeyA), QStringLiteral("비밀"));
}

QTEST_GUILESS_MAIN(TestVarenAdm)
#include "tst_varenadm.moc"
