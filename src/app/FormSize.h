#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class IniFile;
class QWidget;

// Geometry arithmetic of TFormSize, free of widgets so that tests can give any set of monitors.
// A rectangle here is Left/Top/Right/Bottom as stored: QRect(QPoint(Left, Top), QSize(Right - Left,
// Bottom - Top)). `screens` are the monitors' work areas, the first being the primary one.
namespace FormGeometry {

// The bounding rectangle of all screens (the desktop); null when there are none.
QRect desktop(const QList<QRect>& screens);

// Keeps a restored rectangle on the desktop: a right edge beyond the desktop moves the rectangle left
// (not for a maximized window), a left edge before the desktop moves it right; likewise bottom and top.
QRect keepOnDesktop(QRect r, bool maximized, const QList<QRect>& screens);

// The screen that holds the rectangle's centre, else the one nearest to it; null when there are none.
QRect nearestScreen(const QRect& r, const QList<QRect>& screens);

// The bounds a restored window takes: kept on the desktop, and for a maximized window the bounds of
// the nearest screen.
QRect restoredBounds(const QRect& r, bool maximized, const QList<QRect>& screens);

} // namespace FormGeometry

// Moves a window to the middle of the work area of `reference`'s screen (the primary screen when
// `reference` is null).
void CenterOnScreen(QWidget* window, const QWidget* reference = nullptr);

// Remembers a window's place, size and maximized state in an INI file (or a registry key) and puts it
// back when the window is created again. At most one per window.
//
// Attach it while the window is still a window (a top-level widget, an MDI sub-window, or the widget
// inside one). Windows call Restore() at the end of their construction; the geometry is saved
// automatically when the window closes or is destroyed while shown. A window that is later embedded in
// another widget (not in an MDI sub-window) keeps its geometry to its host: nothing is read or written
// then. When Restore() runs before the window is put into an MDI sub-window, the geometry is applied to
// the sub-window once it is shown. A file that cannot be read (not a regular file, too large) gives
// the designed geometry as a missing one does; one with bytes of no encoding gives what can be read
// of it. Neither is written over, and the user is told through the error display once per run, not at
// every window.
class TFormSize : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString SaveName READ SaveName WRITE setSaveName)
    Q_PROPERTY(QString SaveKey READ SaveKey WRITE setSaveKey)
    Q_PROPERTY(bool SavePosition READ SavePosition WRITE setSavePosition)
    Q_PROPERTY(bool SaveSize READ SaveSize WRITE setSaveSize)
    Q_PROPERTY(bool SaveUser READ SaveUser WRITE setSaveUser)
    Q_PROPERTY(bool SaveMachine READ SaveMachine WRITE setSaveMachine)
    Q_PROPERTY(int MagnetDistance READ MagnetDistance WRITE setMagnetDistance)
    Q_PROPERTY(Storage Location READ Location WRITE setLocation)

public:
    enum Storage { InIniFile = 0, InRegistry = 1 };
    Q_ENUM(Storage)

    // Throws std::logic_error when the window already has one ("The form already contains a TFormSize
    // component") or when `form` is not a window ("Control parent must be a form!").
    explicit TFormSize(QWidget* form);
    ~TFormSize() override;

    // File name, relative to the working folder; "\" separates folders as "/" does. With Location
    // InRegistry the key path under the current user.
    QString SaveName() const { return saveName_; }
    void setSaveName(const QString& name) { saveName_ = name; }
    // Section; empty means the window's objectName.
    QString SaveKey() const;
    void setSaveKey(const QString& key) { saveKey_ = key; }
    bool SavePosition() const { return savePosition_; }
    void setSavePosition(bool on) { savePosition_ = on; }
    bool SaveSize() const { return saveSize_; }
    void setSaveSize(bool on) { saveSize_ = on; }
    bool SaveUser() const { return saveUser_; }
    void setSaveUser(bool on) { saveUser_ = on; }
    bool SaveMachine() const { return saveMachine_; }
    void setSaveMachine(bool on) { saveMachine_ = on; }
    // Kept for the windows that set it; windows are not snapped to screen edges here.
    int MagnetDistance() const { return magnetDistance_; }
    void setMagnetDistance(int pixels) { magnetDistance_ = pixels; }
    Storage Location() const { return location_; }
    void setLocation(Storage location) { location_ = location; }

    QWidget* form() const { return form_; }

    // SaveKey, then "-" + user name with SaveUser, then "-" + computer name with SaveMachine.
    QString SectionName() const;
    // The INI file that SaveName names (Location InIniFile).
    QString iniFileName() const;

    // Restore at the end of loading the window, as far as SavePosition and SaveSize allow.
    void Restore();
    // Restore and save on demand, with position and size both on for the call. Saving returns false
    // when nothing could be written.
    void LoadFormSettings();
    bool SaveFormSettings();

    // Shows now a failure to save that is still waiting for the event loop: the main window calls it
    // after closing its children, as the program may end before the loop runs again.
    static void ReportPending();

    static QString currentUserName();
    static QString computerName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widget whose geometry is kept: the MDI sub-window around the form, or the form itself when
    // it is a window; nullptr when the form is embedded in another widget.
    QWidget* geometryTarget() const;
    QList<QRect> screensFor(QWidget* target) const;
    void load(bool position, bool size);
    bool save(bool position, bool size);

    // `ini` is the file of SaveName (Location InIniFile); it keeps what the last call found.
    int readInt(IniFile& ini, const QString& section, const QString& name, int def) const;
    bool readBool(IniFile& ini, const QString& section, const QString& name, bool def) const;
    bool writeInt(IniFile& ini, const QString& section, const QString& name, int value) const;
    bool writeBool(IniFile& ini, const QString& section, const QString& name, bool value) const;

    QPointer<QWidget> form_;
    QString saveName_ = QStringLiteral(".\\FORM.INI");
    QString saveKey_;
    bool savePosition_ = true;
    bool saveSize_ = true;
    bool saveUser_ = false;
    bool saveMachine_ = false;
    int magnetDistance_ = 32;
    Storage location_ = InIniFile;

    // A restore made before the form was shown, and on which widget it was applied.
    bool pendingRestore_ = false;
    bool pendingPosition_ = false;
    bool pendingSize_ = false;
    QPointer<QWidget> restoredOn_;
};
