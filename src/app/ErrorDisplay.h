#pragma once
#include <QString>
#include <exception>
#include <functional>

// The one way a window shows what a store or service threw: a TRefusal with its own title, text
// and icon; a database error with `title` and the database's message; anything else with `title`
// and its text. Always through the Dialogs service, so tests see it.
void ShowError(const std::exception& e, const QString& title = QStringLiteral("오류 메세지"));
// The text ShowError shows for `e`, for windows that put it into a message of their own.
QString ErrorText(const std::exception& e);

// Runs `work`; whatever it throws is shown with ShowError and false returned. For the slots of
// windows, so that no exception leaves a handler.
bool Guarded(const QString& title, const std::function<void()>& work);
