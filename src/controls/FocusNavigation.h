#pragma once
#include <QFlags>
#include <QObject>

class QWidget;

// The keyboard navigation that most input windows share: Enter moves on to the next control (and is
// swallowed, so no default button fires), the Down arrow to the next and the Up arrow to the previous
// control, all in tab order. Multi-line edits and grids keep their keys.
class FocusNavigation : public QObject {
    Q_OBJECT
public:
    enum Key { Enter = 0x1, UpDown = 0x2 };
    Q_DECLARE_FLAGS(Keys, Key)

    // Moves the focus from `from` to the next (forward) or previous control of its form (its window,
    // or the MDI child holding it) in tab order, wrapping around within the form. Returns false when no other control can take the focus.
    static bool moveFocus(QWidget* from, bool forward);

    // Lets `control` move on with the given keys. Calling it again replaces the keys.
    static void attach(QWidget* control, Keys keys);
    // attach() for every control under `root` that can take the focus: Enter for edits, drop-downs,
    // spin and date boxes; Up/Down only for single-line edits (drop-downs and spin boxes use the
    // arrows themselves). Buttons and check boxes keep Enter, multi-line edits and grids all keys.
    static void attachAll(QWidget* root, Keys keys = Keys(Enter) | UpDown);
    // The keys attached to `control` (none when not attached).
    static Keys keysOf(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusNavigation(QWidget* control, Keys keys);
    Keys keys_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FocusNavigation::Keys)
