#pragma once
#include "shell/Operators.h"
#include "support/FbTestDb.h"

#include <QString>

// A new shop database with its operators, made through TOperators with the test configuration key
// (TestEnv::ConfigKey): the built-in master (password "1234") and the staff operator "kim".
class OperatorFixture {
public:
    explicit OperatorFixture(const QString& kimPassword = QStringLiteral("pw-kim"));

    static QString MasterPassword();
    // The master as the acting operator.
    static TOperatorActor Master();

    FbTestDb db;
    TOperators ops;
    qint32 masterId = 0;
    qint32 kimId = 0;
};
