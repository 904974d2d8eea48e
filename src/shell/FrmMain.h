#pragma once
#include <QMainWindow>

class QLabel;
class QMdiArea;

// The program's one top-level window: a multi-document frame shown maximized.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);

    // The creation sequence: ends the program when there is no database connection, otherwise shows
    // the window maximized.
    void FormCreate();

    QMdiArea* mdiArea() const { return mdiArea_; }

private:
    QMdiArea* mdiArea_ = nullptr;
    QLabel* verInfo_ = nullptr;
};
