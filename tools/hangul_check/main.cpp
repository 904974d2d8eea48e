// A hand check of Korean input (scripts/check-hangul-input.sh): shows the operator input window with
// the cursor in the name field and, when the window closes, prints what the field holds.
#include "app/QtTranslations.h"
#include "shell/FrmUserListInput.h"
#include "shell/Operators.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    TFrmUserListInput w(TOperatorActor{TOperators::MasterName(), 1}, TOperatorRow{}, true);
    w.move(20, 20);
    w.show();
    w.activateWindow();
    w.DBEdit->setFocus();
    w.exec();
    std::printf("%s\n", w.DBEdit->text().toUtf8().constData());
    return 0;
}
