/*
 * Keeps the text also as the std::runtime_error message that what() returns.
 */
#include "app/Refusal.h"

#include <utility>

TRefusal::TRefusal(QString title, QString text, MsgIcon icon)
    : std::runtime_error(text.toStdString()), title_(std::move(title)), text_(std::move(text)), icon_(icon)
{
}
