/*
 * Checks the console runner against real child processes started without a shell.
 * RunConsoleProgram is expected to hand output to a callback in pieces as it arrives, merge error
 * output into the same stream, pass arguments unchanged, run in the given folder and give the
 * child empty input. It must report finish, crash or failure to start in a ConsoleRunResult.
 * Several scripts pause until the callback creates a flag file, which forces the order of pieces
 * instead of leaving it to timing. RunConsoleCommand is checked for appending to a QPlainTextEdit
 * under a wait cursor and leaving no override cursor behind.
 */
#include "app/ConsoleCommand.h"
#include "app/ConsoleMemo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// One temporary folder, dir_, holds every script and flag file for the whole run; data rows reuse
// names such as exit.sh, and script() truncates before writing, so each row runs its own body.
class TstConsoleCommand : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A small script run as the program itself (the product code never starts a shell).
    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        // The shebang line is put in front of every body, so callers pass only the commands; if
        // opening or writing fails, the result is an empty path instead of a half-written script.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("#!/bin/sh\n" + body) < 0)
            return {};
        f.close();
        // Adds owner execute to the existing bits; without it the script could not be started
        // directly as the program.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

    // Keeps each callback piece separately, so tests can check both the joined text and how the
    // output was split.
    struct Run {
        ConsoleRunResult result;
        QStringList pieces;
        QString joined() const { return pieces.join(QString()); }
    };
    // Each piece is recorded in r before the optional also callback sees it; tests use also to
    // react to output while the child is still running.
    static Run run(const QString& program, const QStringList& args, const QString& folder,
                   const std::function<void(const QString&)>& also = {})
    {
        Run r;
        r.result = RunConsoleProgram(program, args, folder, [&](const QString& text) {
            r.pieces << text;
            if (also)
                also(text);
        });
        return r;
    }

private slots:
    // Every other test writes into dir_, so a folder that could not be created stops the run here.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The script goes on only when the first piece has been handed over, so the output must arrive
    // while the program runs, not when it ends.
    void outputArrivesWhileRunning()
    {
        // The flag does not exist yet: the callback creates it on seeing "ready", and the script
        // polls up to 600 times at 0.05 s, about 30 seconds, before giving up.
        const QString flag = dir_.filePath("seen-ready");
        const QString program = script("wait-for-reader.sh",
            "echo ready\n"
            "i=0\n"
            "while [ ! -e \"$1\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
            "if [ -e \"$1\" ]; then echo done; else echo gave-up; fi\n");
        const Run r = run(program, {flag}, dir_.path(), [&](const QString& text) {
            if (text.contains(u"ready"_s)) {
                QFile f(flag);
                f.open(QIODevice::WriteOnly);
            }
        });
        QCOMPARE(r.result.status, ConsoleRunResult::Status::Finished);
        // "done" instead of "gave-up" proves the callback saw "ready" before the script ended,
        // since only the callback creates the flag.
        QCOMPARE(r.joined(), u"ready\ndone\n"_s);
        // "ready" was delivered as its own piece before "done" was printed, so there are at least
        // two pieces.
        QVERIFY(r.pieces.size() >= 2);
    }

    void largeOutputComplete()
    {
        // seq prints 30000 lines, 138894 digits plus 30000 newlines, that is 168894 bytes; that
        // takes many reads, so a piece dropped or reordered between reads shows up.
        const Run r = run(u"/usr/bin/seq"_s, {u"1"_s, u"30000"_s}, dir_.path());
        QCOMPARE(r.result.status, ConsoleRunResult::Status::Finished);
        QString expected;
        for (int i = 1; i <= 30000; ++i)
            expected += QString::number(i) + u'\n';
        QCOMPARE(r.joined(), expected);
    }

    // "A" and the first two bytes of 한 (ED 95 9C) come first; the last byte follows only after the
    // reader has taken the first piece.
    void koreanSplitAcrossReads()
    {
        // The script stops after an incomplete character, so "A" must already be delivered on its
        // own. The two held bytes must wait for the final byte instead of being decoded early.
        const QString flag = dir_.filePath("seen-a");
        const QString program = script("split.sh",
            "printf 'A\\355\\225'\n"
            "i=0\n"
            "while [ ! -e \"$1\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
            "printf '\\234\\352\\270\\200\\n'\n");
        const Run r = run(program, {flag}, dir_.path(), [&](const QString& text) {
            if (text.startsWith(u'A')) {
                QFile f(flag);
                f.open(QIODevice::WriteOnly);
            }
        });
        QCOMPARE(r.result.status, ConsoleRunResult::Status::Finished);
        QCOMPARE(r.joined(), u"A한글\n"_s);
        QVERIFY(r.pieces.size() >= 2);
        // The first piece is exactly "A", so the partial bytes were kept back and not emitted as
        // text.
        QCOMPARE(r.pieces.first(), u"A"_s);
        QVERIFY(!r.joined().contains(QChar::ReplacementCharacter));
    }

    void errorOutputMerged()
    {
        // The output must be out, err, out2 in that order, so error output goes into the same
        // stream as standard output, in the order it was written.
        const QString program = script("both.sh", "echo out\necho err >&2\necho out2\n");
        const Run r = run(program, {}, dir_.path());
        QCOMPARE(r.joined(), u"out\nerr\nout2\n"_s);
    }

    void argumentsReachTheProgramUnchanged()
    {
        // A shell would change every one of these: a format directive, a space, command
        // substitution, a command separator, quotes and a glob, plus non-ASCII text.
        const QStringList args = {u"%s|"_s, u"a b"_s, u"$(touch x)"_s, u";rm -rf nothing"_s, u"'\"*"_s, u"한글"_s};
        const Run r = run(u"/usr/bin/printf"_s, args, dir_.path());
        QCOMPARE(r.result.status, ConsoleRunResult::Status::Finished);
        QCOMPARE(r.result.exitCode, 0);
        // printf takes "%s|" as its format and reuses it for the remaining five arguments, so each
        // arrives verbatim followed by a bar.
        QCOMPARE(r.joined(), u"a b|$(touch x)|;rm -rf nothing|'\"*|한글|"_s);
        // If there is no file x, the $(touch x) text was never run as a command.
        QVERIFY(!QFile::exists(dir_.filePath("x")));
    }

    void workingFolder()
    {
        QVERIFY(QDir(dir_.path()).mkpath("work"));
        // The path is canonical because pwd -P prints the physical path with symbolic links
        // resolved, which would differ if the temporary folder lay under a linked directory.
        const QString folder = QDir(dir_.filePath("work")).canonicalPath();
        const Run r = run(u"/bin/pwd"_s, {u"-P"_s}, folder);
        QCOMPARE(r.joined(), folder + u'\n');
    }

    void inputIsEmpty()
    {
        // A program that reads its input must not wait for the operator.
        const Run r = run(u"/bin/cat"_s, {}, dir_.path());
        // With no arguments cat reads input until end of file, so a clean finish with no output
        // shows the input was empty and closed.
        QCOMPARE(r.result.status, ConsoleRunResult::Status::Finished);
        QCOMPARE(r.result.exitCode, 0);
        QCOMPARE(r.joined(), QString());
    }

    // 255 is the largest exit status a process can report, so that row checks the code arrives
    // whole.
    void exitCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("255") << 255;
    }
    void exitCode()
    {
        QFETCH(int, code);
        // The script prints before exiting, so the output is checked next to the code; succeeded()
        // must be true only for 0.
        const QString program = script("exit.sh", "echo before\nexit \"$1\"\n");
        const Run r = run(program, {QString::number(code)}, dir_.path());
        QCOMPARE(r.result.status, ConsoleRunResult::Status::Finished);
        QCOMPARE(r.result.exitCode, code);
        QCOMPARE(r.result.succeeded(), code == 0);
        QCOMPARE(r.joined(), u"before\n"_s);
    }

    void crashReported()
    {
        // The shell sends SIGKILL to itself after printing, so the result must be Crashed, and the
        // output written before the signal must still reach the callback.
        const QString program = script("crash.sh", "echo dying\nkill -KILL $$\n");
        const Run r = run(program, {}, dir_.path());
        QCOMPARE(r.result.status, ConsoleRunResult::Status::Crashed);
        QVERIFY(!r.result.succeeded());
        QCOMPARE(r.joined(), u"dying\n"_s);
    }

    void failedStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        // There are three causes: an absolute path that does not exist, a bare name not found on
        // the search path, and a valid program with a missing working folder.
        QTest::newRow("missing program") << dir_.filePath("no-such-program") << dir_.path();
        QTest::newRow("missing program on the path") << u"varen-no-such-program"_s << dir_.path();
        QTest::newRow("missing working folder") << u"/bin/echo"_s << dir_.filePath("no-such-folder");
    }
    void failedStart()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        const Run r = run(program, {u"hello"_s}, folder);
        QCOMPARE(r.result.status, ConsoleRunResult::Status::FailedToStart);
        QVERIFY(!r.result.succeeded());
        QVERIFY(!r.result.errorText.isEmpty());
        // A program that never started must hand nothing to the callback.
        QVERIFY(r.pieces.isEmpty());
    }

    void memoGetsOutputWithBusyCursor()
    {
        // The existing line shows that output is appended to the memo's text rather than replacing
        // it.
        QPlainTextEdit memo;
        memo.setPlainText(u"앞선 줄\n"_s);
        QList<bool> busyWhileWriting;
        // On each text change, records whether the wait cursor is the override cursor at that
        // moment.
        connect(&memo, &QPlainTextEdit::textChanged, this, [&] {
            const QCursor* c = QApplication::overrideCursor();
            busyWhileWriting << (c && c->shape() == Qt::WaitCursor);
        });
        // Pieces are not lines: "ab" and "cd" must stay on one line.
        const QString program = script("memo.sh", "printf ab\nprintf 'cd\\n백업 완료'\n");
        const ConsoleRunResult result = RunConsoleCommand(program, {}, dir_.path(), &memo);
        QCOMPARE(result.status, ConsoleRunResult::Status::Finished);
        // The final "백업 완료" has no trailing newline and must still appear.
        QCOMPARE(memo.toPlainText(), u"앞선 줄\nabcd\n백업 완료"_s);
        QVERIFY(!busyWhileWriting.isEmpty());
        QVERIFY(!busyWhileWriting.contains(false));
        // No override cursor may be left once the command has returned.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void memoCursorRestoredAfterFailure()
    {
        QPlainTextEdit memo;
        const ConsoleRunResult result = RunConsoleCommand(dir_.filePath("no-such-program"), {}, dir_.path(), &memo);
        QCOMPARE(result.status, ConsoleRunResult::Status::FailedToStart);
        QCOMPARE(memo.toPlainText(), QString());
        // The cursor must be restored even when the program never started.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TstConsoleCommand)
#include "tst_consolecommand.moc"
