/*
 * Draws a receipt layout with QPainter in one fixed-pitch font, and wraps that drawing for PDF
 * files and pictures. A caller first makes one painter unit 0.1 mm (SetReceiptUnits, or a direct
 * scale for images); DrawReceipt then draws each text in layout order through drawLine, then the
 * logo, then the end mark. WriteReceiptPdf and RenderReceiptImage both size the page from
 * ReceiptFileWidth and the layout length plus 30 units, and both take the font from
 * ReceiptFontFamily.
 */
#include "sales/ReceiptPaint.h"

#include "shell/UserInfoStore.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

// Wanted families in order of preference; ReceiptFontFamily tries them in exactly this order.
const QString kGulimChe = QStringLiteral("굴림체");
const QString kGulimCheLatin = QStringLiteral("GulimChe");
const QString kNanumCoding = QStringLiteral("NanumGothicCoding");

// Restores the painter's state however drawing ends.
class SavedPainter {
public:
    // The save here pairs with the restore in the destructor, which also runs when an exception
    // leaves DrawReceipt.
    explicit SavedPainter(QPainter& p) : p_(p) { p_.save(); }
    ~SavedPainter() { p_.restore(); }
    SavedPainter(const SavedPainter&) = delete;
    SavedPainter& operator=(const SavedPainter&) = delete;

private:
    QPainter& p_;
};

// One text of the layout in `font` at its height.
void drawLine(QPainter& painter, QFont& font, const TReceiptText& t)
{
    // A blank or empty text draws nothing and leaves the painter's font untouched.
    if (t.text.trimmed().isEmpty())
        return;
    // The height is in painter units; with 0.1 mm units a height of 30 gives a 3 mm em.
    font.setPixelSize(t.height);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    // The text hangs from `top`, as the layout counts.
    const qreal baseline = t.top + metrics.ascent();
    // Each word where the whole line would put it; the blanks are left out, so that a PDF reader
    // sees words (the font's blank glyph reads back as a control character).
    qsizetype start = 0;
    while (start < t.text.size()) {
        while (start < t.text.size() && t.text.at(start) == u' ')
            ++start;
        qsizetype end = start;
        while (end < t.text.size() && t.text.at(end) != u' ')
            ++end;
        // x is the advance of the whole text up to the word, blanks included, so each word lands
        // where the full line would put it; e.g. in "  123" the word starts at the advance of two
        // blanks.
        if (end > start)
            painter.drawText(QPointF(t.x + metrics.horizontalAdvance(t.text.left(start)), baseline),
                             t.text.mid(start, end - start));
        start = end;
    }
}

} // namespace

// The outer loop runs over the preference order, so GulimChe anywhere in `families` beats
// NanumGothicCoding; the match ignores case and returns the spelling found in `families`.
QString ReceiptFontFamily(const QStringList& families)
{
    for (const QString& wanted : {kGulimChe, kGulimCheLatin, kNanumCoding}) {
        for (const QString& f : families) {
            if (f.compare(wanted, Qt::CaseInsensitive) == 0)
                return f;
        }
    }
    return {};
}

QString ReceiptFontFamily()
{
    const QString family = ReceiptFontFamily(QFontDatabase::families());
    // An empty result from the list falls back to the system's fixed-pitch family, so the caller
    // always gets a name.
    return family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family() : family;
}

// 25.4 mm to the inch makes 254 tenths; e.g. at 1200 dpi one unit is 1200 / 254, about 4.72 dots.
void SetReceiptUnits(QPainter& painter, const QPaintDevice& device)
{
    // Dots per inch to dots per 0.1 mm.
    painter.scale(device.logicalDpiX() / 254.0, device.logicalDpiY() / 254.0);
}

void DrawReceipt(QPainter& painter, const TReceiptLayout& layout, const QImage& logo, const QString& family)
{
    SavedPainter keep(painter);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(family);
    font.setBold(true);
    // Columns must stay on the font's own grid: no kerning, no hinted advances.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    for (const TReceiptText& t : layout.texts)
        drawLine(painter, font, t);
    // The logo needs both a rectangle in the layout and a non-null image; it is stretched to the
    // rectangle.
    if (layout.logo && !logo.isNull())
        painter.drawImage(QRectF(*layout.logo), logo);
    drawLine(painter, font, layout.endMark);
}

QImage LoadReceiptLogo()
{
    const QString path = ReceiptLogoFile();
    // A missing path returns a null image without opening a reader.
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    return reader.read();   // a null image when the file does not read
}

int ReceiptFileWidth()
{
    // 30 + 800 + 30 = 860 units, an 86 mm wide paper with equal margins around the logo.
    return ReceiptGeometry::kLeft + ReceiptGeometry::kLogoWidth + ReceiptGeometry::kLeft;
}

bool WriteReceiptPdf(const TReceiptLayout& layout, const QImage& logo, const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Creates the target's folder first; failure reports the folder in *error.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("폴더를 만들 수 없습니다: %1").arg(QFileInfo(path).absolutePath()));
    // QSaveFile writes aside and replaces the target only on commit; every early return leaves any
    // old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        // The writer lives in its own block, so it is destroyed before commit.
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("영수증"));
        writer.setCreator(QStringLiteral("VarenStd"));
        // This resolution is what SetReceiptUnits reads below, giving about 4.72 dots per unit.
        writer.setResolution(1200);
        // E.g. a layout of length 567 gives an 86 mm by 59.7 mm page with no margins.
        const QPageSize size(QSizeF(ReceiptFileWidth() / 10.0, (layout.length() + 30) / 10.0), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("PDF 파일을 만들 수 없습니다."));
        SetReceiptUnits(painter, writer);
        DrawReceipt(painter, layout, logo, ReceiptFontFamily());
        if (!painter.end())
            return fail(QStringLiteral("PDF 파일을 만들 수 없습니다."));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QImage RenderReceiptImage(const TReceiptLayout& layout, const QImage& logo, int dotsPerMm)
{
    // E.g. at 8 dots per mm: 860 * 8 / 10 = 688 dots wide, and for length 567, (567 + 30) * 8 / 10
    // = 477 dots high (integer division).
    const int width = ReceiptFileWidth() * dotsPerMm / 10;
    const int height = (layout.length() + 30) * dotsPerMm / 10;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    // Units come from dotsPerMm directly, not from the image's dpi, so one unit is dotsPerMm / 10
    // dots.
    painter.scale(dotsPerMm / 10.0, dotsPerMm / 10.0);
    DrawReceipt(painter, layout, logo, ReceiptFontFamily());
    return image;
}
