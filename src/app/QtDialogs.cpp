/*
 * Implements the dialog service with Qt: message boxes, text input, file and folder choosers and a
 * progress box. Each dialog is parented through dialogParent, shown texts pass through displayText
 * for their line breaks, and filters pass through qtFilter. Message and input dialogs are held by
 * QPointer around exec(), so a dialog deleted during its own event loop, for example with its
 * parent, yields the closed or cancelled answer instead of a use of a freed object.
 */
#include "app/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The results in the order the buttons appear; an enum value outside the listed ones gives a lone
// Ok.
std::vector<MsgResult> buttonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return {MsgResult::Ok};
    case MsgButtons::OkCancel: return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::YesNo: return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::YesNoCancel: return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    case MsgButtons::RetryCancel: return {MsgResult::Retry, MsgResult::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
    case MsgButtons::Abort: return {MsgResult::Abort};
    }
    return {MsgResult::Ok};
}

QMessageBox::StandardButton standardButton(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    case MsgResult::Abort: return QMessageBox::Abort;
    case MsgResult::Retry: return QMessageBox::Retry;
    case MsgResult::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// What a box answers when it is closed without a button (Escape or the title bar): the cancelling
// button if it has one, else the one button of an Ok box, else its default.
MsgResult closedResult(const std::vector<MsgResult>& shown, MsgResult defaultButton)
{
    // Preference Cancel, then No, then Abort: YesNoCancel and RetryCancel close as Cancel, YesNo
    // as No, AbortRetryIgnore and Abort as Abort.
    for (MsgResult r : {MsgResult::Cancel, MsgResult::No, MsgResult::Abort}) {
        for (MsgResult s : shown)
            if (s == r)
                return r;
    }
    // Of the sets buttonsOf gives, only the Ok box gets here, and it answers Ok.
    return shown.size() == 1 ? shown.front() : defaultButton;
}

// Where a filter description ends in its own bracketed pattern list, as "Pictures (*.jpg; *.png)":
// the position of that bracket, else -1.
qsizetype trailingPatternList(const QString& name)
{
    if (!name.endsWith(QLatin1Char(')')))
        return -1;
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return -1;
    // The text between the last "(" and the final ")": "Pictures (*.jpg; *.png)" gives "*.jpg;
    // *.png".
    QString inside = name.mid(open + 1, name.size() - open - 2);
    // A ")" inside means the last "(" does not open the closing bracket's pair, so there is no
    // single trailing list.
    if (inside.contains(QLatin1Char(')')))
        return -1;
    inside.replace(QLatin1Char(';'), QLatin1Char(' '));
    inside.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList items = inside.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (items.isEmpty())
        return -1;
    // Every item must hold a wildcard, so "Report (draft)" keeps its brackets as plain text and
    // gets a list appended after it.
    for (const QString& item : items) {
        if (!item.contains(QLatin1Char('*')) && !item.contains(QLatin1Char('?')))
            return -1;
    }
    return open;
}

} // namespace

QString QtDialogs::buttonText(MsgResult button)
{
    switch (button) {
    case MsgResult::Ok: return QStringLiteral("확인");
    case MsgResult::Cancel: return QStringLiteral("취소");
    case MsgResult::Yes: return QStringLiteral("예");
    case MsgResult::No: return QStringLiteral("아니오");
    case MsgResult::Abort: return QStringLiteral("중단");
    case MsgResult::Retry: return QStringLiteral("다시 시도");
    case MsgResult::Ignore: return QStringLiteral("무시");
    }
    return {};
}

QWidget* QtDialogs::dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString QtDialogs::displayText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString QtDialogs::qtFilter(const QString& filter)
{
    // Text without "|" is taken to be in Qt's form already and is passed through unchanged.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Description and patterns come in pairs: "Text files|*.txt;*.log|All files|*.*" becomes "Text
    // files (*.txt *.log);;All files (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        // "*.*" means every file, also those without an extension.
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        QString name = parts[i].trimmed();
        // An empty description shows the patterns themselves: "|*.csv" becomes "*.csv (*.csv)".
        if (name.isEmpty())
            name = patterns;
        // Qt filters by the last brackets: a description that shows its own list gets the real
        // patterns in it instead of a second list.
        const qsizetype bracket = trailingPatternList(name);
        if (bracket >= 0)
            out << name.left(bracket) + QLatin1Char('(') + patterns + QLatin1Char(')');
        else
            out << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    // An odd last part has no patterns of its own and is kept as a filter as written; an empty one
    // is dropped.
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
        out << parts.last().trimmed();
    return out.join(QStringLiteral(";;"));
}

MsgResult QtDialogs::messageBox(const QString& title, const QString& text, MsgIcon icon, MsgButtons buttons,
                                MsgResult defaultButton)
{
    // The QPointer turns null if the box is deleted while exec() runs, which the check after
    // exec() relies on.
    QPointer<QMessageBox> box = new QMessageBox(dialogParent());
    box->setWindowTitle(title);
    // Database messages may hold "<" and must show as written.
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(text));
    box->setIcon(boxIcon(icon));

    const std::vector<MsgResult> shown = buttonsOf(buttons);
    std::vector<std::pair<QAbstractButton*, MsgResult>> map;
    QPushButton* def = nullptr;
    // The map remembers which button stands for which result, since clickedButton only gives back
    // the widget.
    for (MsgResult r : shown) {
        QPushButton* b = box->addButton(standardButton(r));
        b->setText(buttonText(r));
        map.emplace_back(b, r);
        if (r == defaultButton)
            def = b;
    }
    // A default that is not among the shown buttons falls back to the first button; the list is
    // never empty.
    if (!def)
        def = qobject_cast<QPushButton*>(map.front().first);
    box->setDefaultButton(def);

    box->exec();
    // Starts from the answer for a box closed without a button; a clicked button overrides it, and
    // a box deleted during exec() keeps it.
    MsgResult result = closedResult(shown, defaultButton);
    if (box) {
        QAbstractButton* clicked = box->clickedButton();
        for (const auto& [b, r] : map)
            if (b == clicked)
                result = r;
        delete box;
    }
    return result;
}

std::optional<QString> QtDialogs::inputBox(const QString& title, const QString& prompt, const QString& text,
                                           bool password)
{
    QPointer<QInputDialog> dlg = new QInputDialog(dialogParent());
    dlg->setWindowTitle(title);
    dlg->setLabelText(displayText(prompt));
    dlg->setInputMode(QInputDialog::TextInput);
    dlg->setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dlg->setTextValue(text);
    dlg->setOkButtonText(buttonText(MsgResult::Ok));
    dlg->setCancelButtonText(buttonText(MsgResult::Cancel));

    const int rc = dlg->exec();
    std::optional<QString> result;
    // Cancel or a dialog deleted during exec() gives no value; OK with an empty field gives an
    // empty string, which callers can tell apart.
    if (dlg) {
        if (rc == QDialog::Accepted)
            result = dlg->textValue();
        delete dlg;
    }
    return result;
}

QString QtDialogs::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    // Qt gives an empty string when the user cancels.
    return QFileDialog::getOpenFileName(dialogParent(), title, folder, qtFilter(filter));
}

QString QtDialogs::saveFileName(const QString& title, const QString& fileName, const QString& filter,
                               int* filterIndex)
{
    // filterIndex counts from 1; a value outside 1..count leaves the initial choice of filter to
    // Qt.
    const QString qt = qtFilter(filter);
    const QStringList filters = qt.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    QString selected;
    if (filterIndex && *filterIndex >= 1 && *filterIndex <= filters.size())
        selected = filters[*filterIndex - 1];
    const QString path = QFileDialog::getSaveFileName(dialogParent(), title, fileName, qt, &selected);
    // Updated only when a file was chosen and the selected filter is one of the listed ones, so a
    // cancel leaves the caller's index as it was.
    if (filterIndex && !path.isEmpty()) {
        const qsizetype i = filters.indexOf(selected);
        if (i >= 0)
            *filterIndex = int(i) + 1;
    }
    return path;
}

QString QtDialogs::chooseFolder(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(dialogParent(), title, folder);
}

namespace {
// A progress dialog without a cancel button: the work it shows cannot be stopped half-way.
class QtProgress : public ProgressBox {
public:
    // An empty cancel text removes the cancel button, and the range 0..0 shows a busy indicator
    // until setProgress gives a total.
    QtProgress(const QString& title, const QString& text)
        : dialog_(new QProgressDialog(QtDialogs::displayText(text), QString(), 0, 0, QtDialogs::dialogParent()))
    {
        dialog_->setWindowTitle(title);
        dialog_->setWindowModality(Qt::ApplicationModal);
        // A minimum duration of 0 together with show() and processEvents() paints the dialog at
        // once, before the caller's work blocks the event loop.
        dialog_->setMinimumDuration(0);
        // Without these, reaching the maximum would hide or reset the dialog while the work still
        // runs.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
        QApplication::processEvents();
    }
    // Deleting a null QPointer does nothing, so a dialog Qt already deleted is not freed twice.
    ~QtProgress() override { delete dialog_; }

    void setProgress(qint64 done, qint64 total) override
    {
        // The QPointer is null if Qt deleted the dialog, for example with its parent; updates are
        // then ignored.
        if (!dialog_)
            return;
        // QProgressDialog counts in int; large totals are scaled down to per mille.
        const int max = total > 0 ? 1000 : 0;
        dialog_->setMaximum(max);
        dialog_->setValue(total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0);
        // User input is left queued so that clicks and keys cannot act in the middle of the work,
        // while painting goes on.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QPointer<QProgressDialog> dialog_;
};
}

std::unique_ptr<ProgressBox> QtDialogs::progress(const QString& title, const QString& text)
{
    // The caller owns the box, and the dialog closes when the box is destroyed.
    return std::make_unique<QtProgress>(title, text);
}
