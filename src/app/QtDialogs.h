#pragma once
#include "app/Dialogs.h"

class QWidget;

// The dialog service with real Qt dialogs, parented to the active window. Buttons carry the Korean
// texts of the system message boxes (확인, 취소, 예, 아니오, 중단, 다시 시도, 무시).
class QtDialogs : public Dialogs {
public:
    MsgResult messageBox(const QString& title, const QString& text, MsgIcon icon, MsgButtons buttons,
                         MsgResult defaultButton) override;
    std::optional<QString> inputBox(const QString& title, const QString& prompt, const QString& text,
                                    bool password = false) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& fileName, const QString& filter,
                         int* filterIndex = nullptr) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    std::unique_ptr<ProgressBox> progress(const QString& title, const QString& text) override;

    // The window a dialog belongs to: the active modal dialog, else the active window, else none.
    static QWidget* dialogParent();

    // Filters may be given in the two-part form "Text files|*.txt;*.log|All files|*.*" or as Qt's own
    // "Text files (*.txt *.log);;All files (*)"; this gives Qt's form.
    static QString qtFilter(const QString& filter);

    // Texts use "\r\n" or a lone "\r" for line breaks, as on the original platform.
    static QString displayText(const QString& text);

    // The caption of a message box button.
    static QString buttonText(MsgResult button);
};
