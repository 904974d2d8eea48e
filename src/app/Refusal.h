#pragma once
#include "app/Dialogs.h"

#include <QString>
#include <stdexcept>

// What a store or service refuses to do (no right, a value that cannot be saved, a row gone
// elsewhere), with the message a window shows for it. Stores throw it; they never show it.
class TRefusal : public std::runtime_error {
public:
    TRefusal(QString title, QString text, MsgIcon icon = MsgIcon::Error);
    const QString& title() const { return title_; }
    const QString& text() const { return text_; }
    MsgIcon icon() const { return icon_; }

private:
    QString title_;
    QString text_;
    MsgIcon icon_;
};
