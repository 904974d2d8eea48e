#include "util/FrmUtilMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VarenUtil"));
    TFrmUtilMain window;
    window.show();
    return app.exec();
}
