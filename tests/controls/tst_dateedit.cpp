// The date entry that may stay empty: typed dates, days that do not exist, emptying, and the pop-up
// calendar.
#include "controls/DateEdit.h"

#include <QCalendarWidget>
#include <QSignalSpy>
#include <QtTest>

// Each slot builds its own TDateEdit, so no state carries over between tests. typed and
// calendarPicksADate show the widget before sending keys to it.
class TestDateEdit : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the digits typed from the start of the field, the date that must result
    // (invalid when there is none), and whether the field then counts as empty or as bad. The
    // three bad rows keep their text but yield no date. The letter row ends empty, so the letters
    // are refused rather than stored.
    void typed_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("bad");
        QTest::newRow("a date") << QStringLiteral("19801225") << QDate(1980, 12, 25) << false << false;
        QTest::newRow("29 February of a leap year") << QStringLiteral("20240229") << QDate(2024, 2, 29) << false << false;
        QTest::newRow("no such day") << QStringLiteral("20260230") << QDate() << false << true;
        QTest::newRow("month 13") << QStringLiteral("20261301") << QDate() << false << true;
        QTest::newRow("incomplete") << QStringLiteral("198012") << QDate() << false << true;
        QTest::newRow("letters refused") << QStringLiteral("ab") << QDate() << true << false;
        QTest::newRow("nothing") << QString() << QDate() << true << false;
    }
    void typed()
    {
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        QFETCH(bool, empty);
        QFETCH(bool, bad);
        TDateEdit edit;
        edit.show();
        QSignalSpy edited(&edit, &TDateEdit::dateEdited);
        edit.setFocus();
        // Moves the cursor to the start without selecting, so the digits fill the field from its
        // first position.
        edit.home(false);
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.date(), date);
        QCOMPARE(edit.isEmpty(), empty);
        QCOMPARE(edit.isBad(), bad);
        // The signal is checked only when something stayed in the field; the empty rows make no
        // claim about dateEdited.
        if (!empty)
            QVERIFY(!edited.isEmpty());
    }

    void setAndEmpty()
    {
        TDateEdit edit;
        QSignalSpy edited(&edit, &TDateEdit::dateEdited);
        // A setDate call must not emit dateEdited, as the empty spy below shows. The text takes
        // the dashed year-month-day shape.
        edit.setDate(QDate(2026, 1, 5));
        QCOMPARE(edit.text(), QStringLiteral("2026-01-05"));
        QCOMPARE(edit.date(), QDate(2026, 1, 5));
        QVERIFY(edited.isEmpty());
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QVERIFY(edit.isEmpty());
        QVERIFY(!edit.isBad());
        QVERIFY(!edit.date().isValid());
        // Clearing the field by deleting the selection emits exactly one dateEdited.
        QCOMPARE(edited.size(), 1);
        // An invalid QDate empties the field rather than marking it bad.
        edit.setDate(QDate());
        QVERIFY(edit.isEmpty());
    }

    void calendarPicksADate()
    {
        TDateEdit edit;
        edit.show();
        edit.setDate(QDate(1990, 3, 4));
        QSignalSpy edited(&edit, &TDateEdit::dateEdited);
        // F4 opens the pop-up, which must start on the date already in the field.
        QTest::keyClick(&edit, Qt::Key_F4);
        QCalendarWidget* cal = edit.calendar();
        QVERIFY(cal);
        QCOMPARE(cal->selectedDate(), QDate(1990, 3, 4));
        cal->setSelectedDate(QDate(1990, 3, 9));
        // Emitting activated acts like a choice in the calendar. The edit takes the date and emits
        // one dateEdited. QTRY_VERIFY keeps polling until calendar() returns null, so the pop-up
        // may close later through the event loop.
        emit cal->activated(cal->selectedDate());
        QCOMPARE(edit.date(), QDate(1990, 3, 9));
        QCOMPARE(edited.size(), 1);
        QTRY_VERIFY(!edit.calendar());
    }
};

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
