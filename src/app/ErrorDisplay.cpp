/*
 * Turns a caught exception into one dialog through the Dialogs service. A TRefusal brings its own
 * title, text and icon. Any other exception takes the caller's title and its message text. Guarded
 * wraps a slot so that nothing it throws escapes.
 */
#include "app/ErrorDisplay.h"

#include "app/Dialogs.h"
#include "app/Refusal.h"
#include "db/fb/Error.h"

void ShowError(const std::exception& e, const QString& title)
{
    if (const auto* r = dynamic_cast<const TRefusal*>(&e)) {
        dialogs().messageBox(r->title(), r->text(), r->icon(), MsgButtons::Ok, MsgResult::Ok);
        return;
    }
    dialogs().error(title, ErrorText(e));
}

QString ErrorText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const TRefusal*>(&e))
        return r->text();
    if (const auto* fe = dynamic_cast<const fb::Error*>(&e))
        return fe->message();
    return QString::fromUtf8(e.what());
}

bool Guarded(const QString& title, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        ShowError(e, title);
    } catch (...) {
        // Exceptions not derived from std::exception carry no text, so a fixed message is shown.
        dialogs().error(title, QStringLiteral("알 수 없는 오류가 발생했습니다."));
    }
    return false;
}
