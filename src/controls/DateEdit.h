#pragma once
#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A date entry that may stay empty (a NULL column): "yyyy-MM-dd" typed digit by digit, or picked in a
// pop-up calendar (the button at its right end, or Alt+Down / F4). Selecting all and deleting empties
// it. What was typed is kept as typed, so a day that does not exist can be told apart from no date.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The date shown; invalid when the edit is empty or holds a date that does not exist.
    QDate date() const;
    // No digit typed.
    bool isEmpty() const;
    // Something typed that is no date (incomplete or not a day of the calendar).
    bool isBad() const;
    // An invalid date empties the edit. Emits no dateEdited.
    void setDate(const QDate& date);

    // Opens the calendar under the edit, on the shown date or today.
    void showCalendar();
    // The calendar while it is shown; nullptr otherwise.
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    // The user typed, deleted or picked a date.
    void dateEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(const QDate& date);
    QCalendarWidget* calendar_ = nullptr;
};
