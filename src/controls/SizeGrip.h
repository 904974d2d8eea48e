#pragma once
#include <QSizeGrip>

// The grip in the bottom right corner that resizes its window, drawn as three rows of raised dots.
class TSizeGrip : public QSizeGrip {
    Q_OBJECT
public:
    explicit TSizeGrip(QWidget* parent);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
