#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TLinkLabel;

// The program's name, version, the supporting dealer's contact and the release notes.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    // Opens the window modally, centred on the screen; the hub's About calls it.
    static void Execute(QWidget* parent);

    QTabWidget* PageControl1 = nullptr;
    QLabel* imgLogo = nullptr;       // a click closes the window
    QLabel* lblTitle = nullptr;
    QLabel* lblEdition = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblSaler = nullptr;
    TLinkLabel* lnkHomepage = nullptr;
    QLabel* lblTel = nullptr;
    TLinkLabel* lnkEmail = nullptr;
    TLinkLabel* lnkBlog = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
