#pragma once
#include <QWidget>

// The borderless picture shown while the data module connects and the main window is built.
class TFrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget* parent = nullptr);

    // Shows the window centred on the primary screen and paints it at once, before any event loop runs.
    void showNow();

protected:
    void paintEvent(QPaintEvent* event) override;
};
