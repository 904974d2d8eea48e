#pragma once
#include <QPushButton>

// A push button with its control name, as the windows build theirs. Not a default button: Enter
// presses the button that has the focus, never one elsewhere in the window.
inline QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent = nullptr)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
