#pragma once
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

// A small notice window (the incoming-call notice) that slides up into the bottom right corner of the
// screen, stays for a while and fades out. Notices shown while others are still up stack above them.
// White bold text on a blue gradient; a click closes it. The slide is the program's only animation.
class TNotifyPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 150;

    explicit TNotifyPopup(QWidget* parent = nullptr);
    ~TNotifyPopup() override;

    QString Title() const { return title_; }
    void setTitle(const QString& title);
    QString Text() const { return text_; }
    void setText(const QString& text);

    // Milliseconds the notice stays before it fades out; 0 keeps it until it is clicked.
    int ShowTime() const { return showTime_; }
    void setShowTime(int ms) { showTime_ = std::max(0, ms); }
    // Milliseconds of the slide in and of the fade out; 0 shows and hides at once.
    int AnimationTime() const { return animationTime_; }
    void setAnimationTime(int ms) { animationTime_ = std::max(0, ms); }
    // Whether showing rings the system bell.
    bool Sound() const { return sound_; }
    void setSound(bool on) { sound_ = on; }

    // Shows the notice in the next free place of the stack (again from the start when already up).
    void ShowPopUp();
    // Fades the notice out and hides it.
    void ClosePopUp();

    // The place in the stack (0 = lowest) while shown, -1 otherwise.
    int stackPlace() const { return place_; }
    // Where the notice comes to rest: its place in the stack over the corner of the available screen.
    QPoint restingPos() const;
    // The slide in (start and end values as running); null before the first ShowPopUp().
    QPropertyAnimation* slideAnimation() const { return slide_; }

Q_SIGNALS:
    void clicked();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void finish();
    QRect screenArea() const;

    QString title_;
    QString text_;
    int showTime_ = 5000;
    int animationTime_ = 400;
    bool sound_ = true;
    int place_ = -1;
    QPointer<QSequentialAnimationGroup> sequence_;
    QPointer<QPropertyAnimation> slide_;
};
