#pragma once
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QWebEngineView;
class TFormSize;

// The maker's blog inside the program: a browser under a strip with a home button and an address box.
class TFrmBlog : public QWidget {
    Q_OBJECT
public:
    explicit TFrmBlog(QWidget* parent = nullptr);
    ~TFrmBlog() override;

    // Settings the browser engine needs before the application object exists.
    static void PrepareApplication();

    // The address Enter in the address box opens: http and https only, "http://" added when the
    // scheme is missing; empty for anything else.
    static QUrl typedAddress(const QString& text);

    // The maker's blog; without a configured address a page saying so.
    void GoHome();
    // Opens the text of the address box.
    void OpenTyped();

    QToolButton* btnHome = nullptr;
    QLineEdit* edtAddress = nullptr;
    QWebEngineView* WebBrowser = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void go(const QUrl& url);
    void closeWindow();

    TFormSize* formSize_ = nullptr;
    bool shownOnce_ = false;
    bool loadedOnce_ = false;
};
