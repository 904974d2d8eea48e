// The one way windows show what stores throw.
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Refusal.h"
#include "db/fb/Error.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <stdexcept>

// Each test builds a TestEnv, whose dialogs() keeps a record of shown boxes, and passes Guarded a
// window title and a body to run.
class TstErrorDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsWhatWasThrown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        // kind 0 throws a refusal, 1 a database error with a code, 2 a standard exception; only
        // the refusal replaces the title and icon given to Guarded.
        QTest::newRow("refusal keeps its own title and icon") << 0 << "알림" << "권한이 없습니다." << int(MsgIcon::Warning);
        QTest::newRow("database error under the window's title") << 1 << "오류 메세지" << "lock conflict on no wait transaction"
                                                                 << int(MsgIcon::Error);
        QTest::newRow("anything else") << 2 << "오류 메세지" << "no database connection" << int(MsgIcon::Error);
    }
    void showsWhatWasThrown()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        TestEnv env;
        const bool ok = Guarded(QStringLiteral("오류 메세지"), [&] {
            switch (kind) {
            case 0:
                throw TRefusal(QStringLiteral("알림"), QStringLiteral("권한이 없습니다."), MsgIcon::Warning);
            case 1:
                throw fb::Error(QStringLiteral("lock conflict on no wait transaction"), {335544345});
            default:
                throw std::runtime_error("no database connection");
            }
        });
        // After a throw Guarded returns false and shows exactly one box.
        QVERIFY(!ok);
        QCOMPARE(env.dialogs().shown().size(), size_t(1));
        QCOMPARE(env.dialogs().last()->title, title);
        QCOMPARE(env.dialogs().last()->text, text);
        QCOMPARE(int(env.dialogs().last()->icon), icon);
    }

    void quietWhenNothingFails()
    {
        TestEnv env;
        int runs = 0;
        // When nothing throws, Guarded returns true, the body runs once and no box is shown.
        QVERIFY(Guarded(QStringLiteral("오류"), [&] { ++runs; }));
        QCOMPARE(runs, 1);
        QVERIFY(env.dialogs().shown().empty());
    }

    void progressIsRecorded()
    {
        TestEnv env;
        {
            // The box lives only inside this block; the record then holds both steps in order.
            auto box = env.dialogs().progress(QStringLiteral("Varen"), QStringLiteral("정리 중"));
            box->setProgress(1, 4);
            box->setProgress(4, 4);
        }
        const auto* shown = env.dialogs().last();
        QCOMPARE(shown->kind, ScriptedDialogs::Kind::Progress);
        QCOMPARE(shown->text, QStringLiteral("정리 중"));
        QCOMPARE(*shown->steps, (std::vector<std::pair<qint64, qint64>>{{1, 4}, {4, 4}}));
    }
};

QTEST_MAIN(TstErrorDisplay)
#include "tst_errordisplay.moc"
