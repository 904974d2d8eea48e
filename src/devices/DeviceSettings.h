#pragma once
#include <QString>
#include <QStringList>

// Rules of the device settings window that need no window.
namespace DeviceSettings {

QStringList CidModels();     // "NONE", "SEEID", "CTIXXX"
QStringList ReaderModels();  // "NONE", "TP3800", "KB205S", "KBTYPE", "JST1320"

inline constexpr int kLeftMin = 1;
inline constexpr int kLeftMax = 20;
inline constexpr int kLengthMin = 4;
inline constexpr int kLengthMax = 20;

// The notice line printed on terminal cards: at most this many characters, and at most this many bytes
// in the Korean code page the terminals print (a Hangul syllable takes two).
inline constexpr int kNoticeChars = 27;
inline constexpr int kNoticeBytes = 50;
QString NoticeTooLongText();  // the message when it does not fit

// Bytes of `text` in code page 949; a character the code page lacks counts as two.
int Cp949Length(const QString& text);
bool NoticeFits(const QString& text);
// The longest start of `text` that fits (whole characters).
QString FitNotice(const QString& text);

// The card-number part of the card text is chosen only for the readers that pass the text through;
// the terminals print the notice line instead.
bool CardNumberChosen(const QString& model);
bool NoticeUsed(const QString& model);

// Start position and length set when the model is chosen in the window (not when a file is read):
// a terminal's stripe carries the card number from the first character, KB205S five characters of
// it, TP3800 seven.
struct CardNumberPart {
    int left = 1;
    int length = 7;
};
CardNumberPart PartForChosenModel(const QString& model);

} // namespace DeviceSettings
