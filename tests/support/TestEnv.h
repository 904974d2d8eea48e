#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ScriptedDialogs;

// A fresh program folder in a temporary directory, made the program folder for the test's life, with
// scripted dialogs installed.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString programFolder() const;
    QString file(const QString& name) const;     // path in the program folder
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    // The configuration key of the tests: the one of the cipher's reference values.
    static QString ConfigKey();
    // A deploy.conf as an installer writes it.
    void writeDeployConf(const QString& configKey = ConfigKey()) const;
    ScriptedDialogs& dialogs() const { return *dialogs_; }

private:
    QTemporaryDir root_;
    std::shared_ptr<ScriptedDialogs> dialogs_;
};
