#pragma once
#include <QString>
#include <QVector>

namespace fb {

class Attachment;

struct ScriptStatement {
    QString text;   // without its terminator and without leading blanks and comments
    int line = 1;   // line of the script where the statement begins
};

// Cuts a script into statements at the terminator (";" until "SET TERM" changes it), ignoring
// terminators inside string literals, quoted identifiers and comments. "SET TERM" itself is
// consumed; text after the last terminator counts as a last statement.
QVector<ScriptStatement> splitScript(const QString& script);

// Runs a creation script on the attachment, statement by statement in one transaction that is
// committed after every DDL statement (as "SET AUTODDL ON" does) and at the end; COMMIT and
// ROLLBACK statements act on that transaction. Settings of the interactive tool (SET SQL DIALECT,
// SET NAMES, SET AUTODDL, SET ECHO, ...) are honoured or skipped; CREATE DATABASE and CONNECT are
// refused (the caller creates or attaches). On the first failing statement the open work is rolled
// back and fb::Error is thrown with the line number before the engine's message.
void runScript(Attachment& attachment, const QString& script);

} // namespace fb
