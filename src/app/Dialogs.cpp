/*
 * Holds the process-wide Dialogs service and implements ScriptedDialogs, which records every box
 * in shown_ and answers it from a queue. Each box is recorded first and only then takes the front
 * answer. An answer of the wrong kind is still used up, and the box falls back to its default: the
 * default button, cancel, or an empty path. Save dialogs also take a filter index from a second
 * queue. A progress box shares its step list with its record, so steps reported later show up in
 * shown().
 */
#include "app/Dialogs.h"

namespace {
std::shared_ptr<Dialogs>& current()
{
    // Until install() is called, the service is a ScriptedDialogs with no answers, created on
    // first use.
    static std::shared_ptr<Dialogs> service = std::make_shared<ScriptedDialogs>();
    return service;
}
}

Dialogs& Dialogs::instance() { return *current(); }

void Dialogs::install(std::shared_ptr<Dialogs> dialogs)
{
    // nullptr installs a fresh ScriptedDialogs, so instance() always has an object; anything the
    // previous scripted service recorded is dropped with it.
    current() = dialogs ? std::move(dialogs) : std::make_shared<ScriptedDialogs>();
}

void Dialogs::information(const QString& title, const QString& text)
{
    messageBox(title, text, MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok);
}

void Dialogs::warning(const QString& title, const QString& text)
{
    messageBox(title, text, MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok);
}

void Dialogs::error(const QString& title, const QString& text)
{
    messageBox(title, text, MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok);
}

// Only Yes counts as true. For example, a scripted run with no answers and defaultButton Yes
// returns true; with defaultButton No it returns false.
bool Dialogs::question(const QString& title, const QString& text, MsgIcon icon, MsgResult defaultButton)
{
    return messageBox(title, text, icon, MsgButtons::YesNo, defaultButton) == MsgResult::Yes;
}

void ScriptedDialogs::record(const Shown& shown)
{
    shown_.push_back(shown);
    // Called through a copy: the callback may show another box (growing shown_) or replace itself.
    if (onShow) {
        const auto callback = onShow;
        callback(shown);
    }
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take()
{
    if (answers_.empty())
        return std::nullopt;
    // The front answer is removed whatever its kind, so a text answer reaching a message box is
    // lost.
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

MsgResult ScriptedDialogs::messageBox(const QString& title, const QString& text, MsgIcon icon, MsgButtons buttons,
                                      MsgResult defaultButton)
{
    record({Kind::Message, title, text, icon, buttons, {}});
    // For example, a queue holding answerText("x") makes the next message box use up "x" and
    // return defaultButton.
    if (auto a = take(); a && std::holds_alternative<MsgResult>(*a))
        return std::get<MsgResult>(*a);
    return defaultButton;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& title, const QString& prompt, const QString& text,
                                                 bool)
{
    // The prompt goes into the record's text field; the initial text is not recorded.
    record({Kind::Input, title, prompt, MsgIcon::None, MsgButtons::OkCancel, {}});
    Q_UNUSED(text);
    if (auto a = take(); a && std::holds_alternative<std::optional<QString>>(*a))
        return std::get<std::optional<QString>>(*a);
    return std::nullopt;
}

namespace {
QString fileAnswer(const std::optional<ScriptedDialogs::Answer>& a)
{
    // A cancel (an empty optional) becomes the empty string, as a cancelled file or folder choice
    // returns.
    if (a && std::holds_alternative<std::optional<QString>>(*a))
        return std::get<std::optional<QString>>(*a).value_or(QString());
    return {};
}
}

QString ScriptedDialogs::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    record({Kind::OpenFile, title, folder, MsgIcon::None, MsgButtons::OkCancel, filter});
    return fileAnswer(take());
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& fileName, const QString& filter,
                                      int* filterIndex)
{
    record({Kind::SaveFile, title, fileName, MsgIcon::None, MsgButtons::OkCancel, filter});
    const QString path = fileAnswer(take());
    // Every save dialog uses up one filter answer while any remain. The index is written only when
    // the caller gave filterIndex and the path is not empty; for example, answerSaveAs("a.csv", 2)
    // yields "a.csv" and sets the index to 2.
    if (!filterAnswers_.empty()) {
        if (filterIndex && !path.isEmpty())
            *filterIndex = filterAnswers_.front();
        filterAnswers_.pop_front();
    }
    return path;
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& folder)
{
    record({Kind::Folder, title, folder, MsgIcon::None, MsgButtons::OkCancel, {}});
    return fileAnswer(take());
}

namespace {
class RecordedProgress : public ProgressBox {
public:
    // The step list is shared, so it outlives both the returned box and the record that points to
    // it.
    explicit RecordedProgress(std::shared_ptr<std::vector<std::pair<qint64, qint64>>> steps) : steps_(std::move(steps)) {}
    void setProgress(qint64 done, qint64 total) override { steps_->emplace_back(done, total); }

private:
    std::shared_ptr<std::vector<std::pair<qint64, qint64>>> steps_;
};
}

std::unique_ptr<ProgressBox> ScriptedDialogs::progress(const QString& title, const QString& text)
{
    auto steps = std::make_shared<std::vector<std::pair<qint64, qint64>>>();
    Shown s{Kind::Progress, title, text, MsgIcon::None, MsgButtons::Ok, {}, steps};
    record(s);
    return std::make_unique<RecordedProgress>(steps);
}

QStringList ScriptedDialogs::texts() const
{
    // Collects the text field of every box shown, in order, including prompts and offered paths.
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}
