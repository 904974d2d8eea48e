#pragma once
#include <QLabel>
#include <QUrl>
#include <functional>

// A text that opens a web address when clicked (or when Enter or Space is pressed on it). Addresses go
// through one opener, the desktop's by default; tests install their own.
class TLinkLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QUrl Url READ Url WRITE setUrl)
public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit TLinkLabel(QWidget* parent = nullptr);
    TLinkLabel(const QString& text, const QUrl& url, QWidget* parent = nullptr);

    QUrl Url() const { return url_; }
    void setUrl(const QUrl& url) { url_ = url; }

    // Opens Url. Only web and mail addresses are opened, so that an address from a settings file never
    // starts a program or opens a local file. Returns whether the opener took it.
    bool Open() const;

    // Installs the opener for all link labels; nullptr restores the desktop's.
    static void setOpener(Opener opener);
    static bool isOpenable(const QUrl& url);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHot(bool hot);
    QUrl url_;
};
