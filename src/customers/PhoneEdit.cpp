/*
 * Filters typed characters before QLineEdit sees them, and reshapes the text through
 * FormatPhoneText after every change, including changes made by setText.
 */
#include "customers/PhoneEdit.h"

#include "customers/PhoneFormat.h"

#include <QKeyEvent>

TPhoneDBEdit::TPhoneDBEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TPhoneDBEdit::reformat);
}

QString TPhoneDBEdit::PData() const
{
    QString s = text();
    s.remove(u'-');
    return s;
}

void TPhoneDBEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Only a single character typed without Ctrl, Alt or Meta is filtered, so shortcuts still
    // reach QLineEdit.
    if (typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QChar k = typed.front();
        if (OnKeyPress)
            OnKeyPress(k);
        const char16_t code = k.unicode();
        // Printable ASCII other than the blank and the digits; Korean and control characters pass.
        if (k.isNull() || (code >= 33 && code <= 47) || (code >= 58 && code <= 126)) {
            event->accept();
            return;
        }
        // OnKeyPress replaced the character, but the event still carries the old one, so the new
        // one is inserted here. A control character is dropped.
        if (k != typed.front()) {
            if (code >= 32)
                insert(QString(k));
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TPhoneDBEdit::reformat()
{
    if (reformatting_)
        return;
    // The setText below emits textChanged again, and this flag stops that nested call.
    reformatting_ = true;
    const QString shaped = FormatPhoneText(text());
    if (shaped != text())
        setText(shaped);
    setCursorPosition(int(text().size()));
    reformatting_ = false;
}
