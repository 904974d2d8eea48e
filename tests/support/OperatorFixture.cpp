/*
 * Builds the fixture in this order: a database made from the shop schema, the operator store on
 * its attachment, then the master from MasterPassword with its row number read back from
 * TB_USERLIST, and last kim, added by the master at grade 2.
 */
#include "support/OperatorFixture.h"

#include "db/Schema.h"
#include "support/DbRead.h"
#include "support/TestEnv.h"

// db must come before ops in the class, since members start in declaration order and ops is built
// on db's attachment.
OperatorFixture::OperatorFixture(const QString& kimPassword) : db(SchemaScript()), ops(db.attachment(), TestEnv::ConfigKey())
{
    ops.NamesCreatingMaster(MasterPassword());
    masterId = qint32(ReadInt(db.attachment(), QStringLiteral("SELECT USERIDNO FROM TB_USERLIST WHERE USERNAME = :N"),
                              {{QStringLiteral("N"), TOperators::MasterName()}}));
    kimId = ops.Add(Master(), QStringLiteral("kim"), kimPassword, 2);
}

QString OperatorFixture::MasterPassword() { return QStringLiteral("1234"); }

TOperatorActor OperatorFixture::Master() { return {TOperators::MasterName(), 1}; }
