/*
 * Starts the utility: names the application, prepares the desktop with SetUpDesktop, then runs its
 * window until the event loop ends.
 */
#include "app/Desktop.h"
#include "util/FrmUtilMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VarenUtil"));
    SetUpDesktop(app);
    TFrmUtilMain window;
    window.show();
    return app.exec();
}
