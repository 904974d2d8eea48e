#pragma once

class QApplication;

// What every window of the programs shares at the keyboard and in its language, set up once after
// the application object exists:
// - Qt's own texts in Korean;
// - Alt alone and F10 take the keyboard to the menu bar of the active window;
// - Enter on a focused push or tool button presses it, in plain windows as in dialogs.
void SetUpDesktop(QApplication& app);
