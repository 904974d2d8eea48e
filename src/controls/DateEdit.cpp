/*
 * Implements TDateEdit as a masked QLineEdit that stores no date of its own; the digits in its
 * text are the value, parsed whenever asked for. A trailing action, F4 or Alt+Down opens a pop-up
 * QCalendarWidget. Picking a date writes it back, closes the pop-up and emits dateEdited. The
 * destroyed connection clears calendar_, so only one pop-up exists at a time.
 */
#include "controls/DateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

QIcon dropIcon()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawPolygon(QPolygon({QPoint(2, 4), QPoint(10, 4), QPoint(6, 9)}));
    return QIcon(pm);
}

QString digitsOf(const QString& text)
{
    QString d;
    for (QChar c : text)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent)
{
    // The blank character is a space, so unfilled positions show as spaces that digitsOf drops; a
    // cleared edit therefore has no digits.
    setInputMask(QStringLiteral("0000-00-00; "));
    QAction* drop = addAction(dropIcon(), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    drop->setToolTip(QStringLiteral("달력"));
    connect(drop, &QAction::triggered, this, &TDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, &TDateEdit::dateEdited);
}

QDate TDateEdit::date() const
{
    // "2024-02-3 " yields 7 digits and an invalid date; "2023-02-30" yields 8 digits, but
    // fromString rejects the day.
    const QString d = digitsOf(text());
    if (d.size() != 8)
        return {};
    return QDate::fromString(d, QStringLiteral("yyyyMMdd"));
}

bool TDateEdit::isEmpty() const { return digitsOf(text()).isEmpty(); }

bool TDateEdit::isBad() const { return !isEmpty() && !date().isValid(); }

void TDateEdit::setDate(const QDate& date)
{
    if (date.isValid())
        setText(date.toString(kFormat));
    else
        clear();
}

void TDateEdit::showCalendar()
{
    // A second F4 while the pop-up is open does nothing.
    if (calendar_)
        return;
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setWindowFlags(Qt::Popup);
    // Closing the pop-up, including by a click outside it, deletes it, and the destroyed
    // connection below then resets calendar_.
    calendar_->setAttribute(Qt::WA_DeleteOnClose);
    calendar_->setGridVisible(true);
    calendar_->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    // Enter or a double click fires activated, and a single click fires clicked; either one picks
    // the date.
    connect(calendar_, &QCalendarWidget::activated, this, &TDateEdit::pick);
    connect(calendar_, &QCalendarWidget::clicked, this, &TDateEdit::pick);
    connect(calendar_, &QObject::destroyed, this, [this] { calendar_ = nullptr; });
    calendar_->adjustSize();
    // A Popup is a top-level window, so the edit's bottom-left corner is mapped to screen
    // coordinates.
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

void TDateEdit::pick(const QDate& date)
{
    // Setting the text from code raises no textEdited, so dateEdited is emitted by hand below.
    setDate(date);
    if (calendar_)
        calendar_->close();
    setFocus();
    emit dateEdited();
}

void TDateEdit::keyPressEvent(QKeyEvent* event)
{
    // The key is not passed on, so the line edit does not also act on it.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
