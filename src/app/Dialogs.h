#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// Every message box, question, input box and file or folder choice of the program goes through this
// service, so that windows can be driven headless in tests. The Qt implementation (QtDialogs) shows
// real dialogs; ScriptedDialogs records what would have been shown and answers as programmed.
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore, Abort };
enum class MsgResult { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// A progress bar on screen while long work runs on the user-interface thread (a data upgrade).
// Gone when destroyed.
class ProgressBox {
public:
    virtual ~ProgressBox() = default;
    virtual void setProgress(qint64 done, qint64 total) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The general box; defaultButton is the one that Enter presses.
    virtual MsgResult messageBox(const QString& title, const QString& text, MsgIcon icon, MsgButtons buttons,
                                 MsgResult defaultButton) = 0;
    // Returns the text, or nothing when cancelled.
    virtual std::optional<QString> inputBox(const QString& title, const QString& prompt, const QString& text,
                                            bool password = false) = 0;
    // Each returns the chosen path, or the empty string when cancelled.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    // filterIndex (1-based, as in "Text|*.txt|CSV|*.csv"), when given, chooses the filter shown first and
    // receives the one the user took, so that an export can follow the chosen format.
    virtual QString saveFileName(const QString& title, const QString& fileName, const QString& filter,
                                 int* filterIndex = nullptr) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
    // Shows a progress bar with a title and a line of text until the returned box is destroyed.
    virtual std::unique_ptr<ProgressBox> progress(const QString& title, const QString& text) = 0;

    // Conveniences over messageBox.
    void information(const QString& title, const QString& text);
    void warning(const QString& title, const QString& text);
    void error(const QString& title, const QString& text);
    // Yes/No question; true for Yes.
    bool question(const QString& title, const QString& text, MsgIcon icon = MsgIcon::Question,
                  MsgResult defaultButton = MsgResult::Yes);

    static Dialogs& instance();
    // Installs the service; nullptr restores the default (scripted with no answers, so that code run
    // without a user interface never blocks).
    static void install(std::shared_ptr<Dialogs> dialogs);
};

// Shorthand used throughout the windows.
inline Dialogs& dialogs() { return Dialogs::instance(); }

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Progress };
    struct Shown {
        Kind kind = Kind::Message;
        QString title;
        QString text;       // message text, input prompt, or the folder/file name offered
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
        QString filter;     // file dialogs
        // Progress bars: every (done, total) reported, in order.
        std::shared_ptr<std::vector<std::pair<qint64, qint64>>> steps;
    };
    // An answer is taken from the front of the queue by the next box that is shown.
    // Cancel of an input box is std::nullopt.
    using Answer = std::variant<MsgResult, std::optional<QString>>;

    MsgResult messageBox(const QString& title, const QString& text, MsgIcon icon, MsgButtons buttons,
                         MsgResult defaultButton) override;
    std::optional<QString> inputBox(const QString& title, const QString& prompt, const QString& text,
                                    bool password) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& fileName, const QString& filter,
                         int* filterIndex = nullptr) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    std::unique_ptr<ProgressBox> progress(const QString& title, const QString& text) override;

    // A save dialog answered with a path and the filter (1-based) the user picked.
    void answerSaveAs(const QString& path, int filterIndex)
    {
        answerText(path);
        filterAnswers_.push_back(filterIndex);
    }

    // Programmed answers, consumed in order. With none left a message box takes its default button,
    // an input box and a file or folder choice are cancelled.
    void answer(MsgResult result) { answers_.emplace_back(result); }
    void answerText(const QString& text) { answers_.emplace_back(std::optional<QString>(text)); }
    void answerCancel() { answers_.emplace_back(std::optional<QString>()); }
    size_t pendingAnswers() const { return answers_.size(); }

    // Called after a box is recorded and before it answers, e.g. to check the state a window is in
    // while its box would be on screen.
    std::function<void(const Shown&)> onShow;

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    const Shown* last() const { return shown_.empty() ? nullptr : &shown_.back(); }
    void clear()
    {
        shown_.clear();
        answers_.clear();
        filterAnswers_.clear();
    }

private:
    void record(const Shown& shown);
    std::optional<Answer> take();
    std::vector<Shown> shown_;
    std::deque<Answer> answers_;
    std::deque<int> filterAnswers_;
};
