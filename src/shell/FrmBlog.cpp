#include "shell/FrmBlog.h"

#include "app/FormSize.h"
#include "app/Helpers.h"
#include "shell/MyMenu.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <unistd.h>

TFrmBlog::TFrmBlog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmBlog"));
    setWindowTitle(QStringLiteral("Varen 고객관리  공식 블로그"));
    resize(900, 650);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnTop"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(2, 2, 2, 2);
    btnHome = new QToolButton(strip);
    btnHome->setObjectName(QStringLiteral("btnHome"));
    btnHome->setText(QStringLiteral("홈"));
    btnHome->setToolTip(QStringLiteral("처음 페이지"));
    edtAddress = new QLineEdit(strip);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    stripLayout->addWidget(btnHome);
    stripLayout->addWidget(edtAddress, 1);
    layout->addWidget(strip);

    WebBrowser = new QWebEngineView(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    layout->addWidget(WebBrowser, 1);

    connect(btnHome, &QToolButton::clicked, this, &TFrmBlog::GoHome);
    connect(edtAddress, &QLineEdit::returnPressed, this, &TFrmBlog::OpenTyped);
    // Opened at start to greet the shop: a page that cannot be loaded is no greeting and must not
    // cover the work.
    connect(WebBrowser, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok) {
            loadedOnce_ = true;
            return;
        }
        if (!loadedOnce_)
            closeWindow();
    });
    // The address box follows the page, redirects included.
    connect(WebBrowser, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (IsWebAddress(url))
            edtAddress->setText(url.toString());
    });

    formSize_ = new TFormSize(this);
    formSize_->setSaveName(QStringLiteral("varenstd.ini"));
    formSize_->setSaveKey(QStringLiteral("FrmBlog"));
    formSize_->Restore();
}

TFrmBlog::~TFrmBlog() = default;

void TFrmBlog::PrepareApplication()
{
    // The web window shares the drawing contexts of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine will not start its sandbox for root (a shop PC set up to run everything as root);
    // the window then runs without it rather than not at all.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QUrl TFrmBlog::typedAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url = QUrl::fromUserInput(trimmed);
    return IsWebAddress(url) ? url : QUrl();
}

void TFrmBlog::GoHome()
{
    const QUrl home = TMyMenu::blogUrl();
    if (IsWebAddress(home))
        return go(home);
    edtAddress->clear();
    WebBrowser->setHtml(QStringLiteral("<html><body style=\"font-family: sans-serif; padding: 2em\">"
                                       "<p>블로그 주소가 설정되어 있지 않습니다.</p></body></html>"));
}

void TFrmBlog::closeWindow()
{
    // In the work area the frame around the window is what closes.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFrmBlog::OpenTyped() { go(typedAddress(edtAddress->text())); }

void TFrmBlog::go(const QUrl& url)
{
    if (!IsWebAddress(url))
        return;
    edtAddress->setText(url.toString());
    WebBrowser->setUrl(url);
}

void TFrmBlog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        GoHome();
    }
}
