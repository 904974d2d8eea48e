#pragma once
#include "sales/Receipt.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

// Drawing a receipt layout on any paint device: a printer page, a PDF file or a picture. Needs the
// GUI application (fonts); the offscreen platform serves.

// The receipt's font: "굴림체" when it is installed, else NanumGothicCoding (fonts-nanum), both
// fixed-pitch Korean fonts whose Korean characters are exactly two columns wide. Chosen by name from
// `families`, never left to font matching, which would take a Latin font. Empty when neither is there.
QString ReceiptFontFamily(const QStringList& families);
// The same from the installed fonts; the system's fixed font when neither is installed.
QString ReceiptFontFamily();

// Makes one unit of `painter` 0.1 mm on `device`, counted from the device's origin.
void SetReceiptUnits(QPainter& painter, const QPaintDevice& device);

// Draws `layout` in bold `family` with `logo` (a null image draws none) on a painter whose units are
// 0.1 mm (SetReceiptUnits). The painter's state is the same afterwards, whatever happens.
void DrawReceipt(QPainter& painter, const TReceiptLayout& layout, const QImage& logo, const QString& family);

// The logo "image/logo.bmp" of the program folder, or a null image when it is missing or unreadable.
QImage LoadReceiptLogo();

// The paper of a receipt kept as a file: wide enough for the logo, as long as the receipt. 0.1 mm.
int ReceiptFileWidth();

// The receipt as a one-page PDF (title "영수증", fonts embedded), written whole or not at all. False
// with the reason in *error.
bool WriteReceiptPdf(const TReceiptLayout& layout, const QImage& logo, const QString& path, QString* error = nullptr);

// The receipt as a picture on white paper, `dotsPerMm` dots to the millimetre.
QImage RenderReceiptImage(const TReceiptLayout& layout, const QImage& logo, int dotsPerMm = 8);
