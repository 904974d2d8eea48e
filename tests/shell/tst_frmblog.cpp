/*
 * Tests the blog window. It checks how a typed address becomes a URL, then works against a small
 * HTTP server on the loopback. There the window must load the maker homepage from deploy.conf,
 * follow the address box and the home button, save its geometry on close, close itself when the
 * blog cannot be loaded, and show a notice when no address is set. The window tests enter the
 * program folder, write deploy.conf and call DeployConfig::reload so the new address is used, then
 * restore the working directory. main calls TFrmBlog::PrepareApplication before the QApplication
 * is built.
 */
#include "app/AppPaths.h"
#include "app/DeployConfig.h"
#include "app/TextCodec.h"
#include "shell/FrmBlog.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

namespace {

// A web server on the loopback that answers every request with a page titled by its path.
class PageServer : public QObject {
public:
    // Each accepted socket is answered once, on its first readyRead. The path is the second
    // space-separated word of the request, so "GET /blog HTTP/1.1" gives "/blog" and the title
    // "page /blog".
    PageServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // The loop drains every connection that is pending, since one newConnection signal can
            // stand for several.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray request = s->readAll();
                    // value(1) gives an empty path when the request has no space instead of
                    // indexing out of range.
                    const QByteArray path = request.split(' ').value(1);
                    const QByteArray body = "<html><head><title>page " + path + "</title></head><body>블로그</body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // The socket closes after the single reply and deletes itself once it is
                    // disconnected.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // The server listens on any free loopback port. base() reads that port, so tests build
        // every address from it.
        server_.listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

} // namespace

class TstFrmBlog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedAddress_data();
    void typedAddress();
    void opensTheBlogAndTypedAddresses();
    void aBlogThatCannotBeLoadedCloses();
    void withoutAddressSaysSo();
};

void TstFrmBlog::typedAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no scheme") << "blog.example.com/shop" << "http://blog.example.com/shop";
    QTest::newRow("https") << " https://example.com/a?b=1 " << "https://example.com/a?b=1";
    QTest::newRow("empty") << "  " << "";
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
}

void TstFrmBlog::typedAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QCOMPARE(TFrmBlog::typedAddress(typed).toString(), opened);
}

void TstFrmBlog::opensTheBlogAndTypedAddresses()
{
    TestEnv env;
    // The working directory is saved because enterProgramFolder changes it. It is restored before
    // varenstd.ini is read from the test environment.
    const QString cwd = QDir::currentPath();
    AppPaths::enterProgramFolder();
    PageServer server;
    env.writeFile(QStringLiteral("deploy.conf"), "[DEPLOY]\r\nCONFIG_KEY=0123456789ABCDEF0123456789ABCDEF\r\nMAKER_HOMEPAGE="
                                                     + server.base().toUtf8() + "/blog\r\n");
    DeployConfig::reload();

    auto frm = std::make_unique<TFrmBlog>();
    QCOMPARE(frm->windowTitle(), QStringLiteral("Varen 고객관리  공식 블로그"));
    // The spy is attached before show(), so the loadFinished of the first load is not missed.
    QSignalSpy loaded(frm->WebBrowser, &QWebEngineView::loadFinished);
    frm->show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
    // The first argument of loadFinished is the success flag.
    QVERIFY(loaded.last().first().toBool());
    QCOMPARE(frm->WebBrowser->title(), QStringLiteral("page /blog"));
    // After loading, the address box holds the URL that was opened.
    QCOMPARE(frm->edtAddress->text(), server.base() + QStringLiteral("/blog"));

    // Enter in the address box opens what was typed.
    frm->edtAddress->setText(server.base() + QStringLiteral("/other"));
    // Return in the box opens the typed address. The title check is retried because the page loads
    // asynchronously.
    QTest::keyClick(frm->edtAddress, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(frm->WebBrowser->title(), QStringLiteral("page /other"), 30000);

    // The home button goes back to the blog.
    frm->btnHome->click();
    QTRY_COMPARE_WITH_TIMEOUT(frm->WebBrowser->title(), QStringLiteral("page /blog"), 30000);

    // The geometry is kept in varenstd.ini when the window closes.
    frm->close();
    // The window is closed and destroyed before the ini file is read, so whatever it writes while
    // closing has already happened. DecodePlatformText turns the file bytes into text first.
    frm.reset();
    QDir::setCurrent(cwd);
    QVERIFY(DecodePlatformText(env.readFile(QStringLiteral("varenstd.ini"))).contains(QStringLiteral("[FrmBlog]")));
}

void TstFrmBlog::aBlogThatCannotBeLoadedCloses()
{
    TestEnv env;
    const QString cwd = QDir::currentPath();
    AppPaths::enterProgramFolder();
    // A port that nobody listens on.
    QTcpServer closed;
    // Listening and then closing frees a loopback port that no one serves, so the blog load there
    // fails.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    env.writeFile(QStringLiteral("deploy.conf"), "[DEPLOY]\r\nCONFIG_KEY=0123456789ABCDEF0123456789ABCDEF\r\nMAKER_HOMEPAGE=http://127.0.0.1:"
                                                     + QByteArray::number(port) + "/blog\r\n");
    DeployConfig::reload();

    QMdiArea area;
    auto* frm = new TFrmBlog;
    // The window sits in an MDI area with delete-on-close. A window that closes itself after the
    // failed load therefore leaves subWindowList, and the test waits for exactly that.
    QMdiSubWindow* sub = area.addSubWindow(frm);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    sub->show();
    QTRY_VERIFY_WITH_TIMEOUT(area.subWindowList().isEmpty(), 30000);
    QDir::setCurrent(cwd);
}

void TstFrmBlog::withoutAddressSaysSo()
{
    TestEnv env;
    const QString cwd = QDir::currentPath();
    AppPaths::enterProgramFolder();
    // This deploy.conf has no MAKER_HOMEPAGE line.
    env.writeFile(QStringLiteral("deploy.conf"), "[DEPLOY]\r\nCONFIG_KEY=0123456789ABCDEF0123456789ABCDEF\r\n");
    DeployConfig::reload();

    TFrmBlog frm;
    QSignalSpy loaded(frm.WebBrowser, &QWebEngineView::loadFinished);
    frm.show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
    QString text;
    // toPlainText answers through the callback later, so the comparison is retried until text has
    // been set.
    frm.WebBrowser->page()->toPlainText([&text](const QString& t) { text = t; });
    QTRY_COMPARE_WITH_TIMEOUT(text.trimmed(), QStringLiteral("블로그 주소가 설정되어 있지 않습니다."), 30000);
    // Unlike a failed load, a missing address keeps the window open and leaves the address box
    // empty.
    QVERIFY(frm.isVisible());
    QVERIFY(frm.edtAddress->text().isEmpty());
    frm.close();
    QDir::setCurrent(cwd);
}

int main(int argc, char** argv)
{
    // PrepareApplication runs before the QApplication exists, which QTEST_MAIN would not allow.
    TFrmBlog::PrepareApplication();
    QApplication app(argc, argv);
    TstFrmBlog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmblog.moc"
