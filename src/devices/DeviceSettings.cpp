/*
 * Holds the model lists and settings rules that need no window: which card models use the
 * card-number part, which use the notice line, and the preset part for a chosen model. It also
 * counts how many code page 949 bytes a notice takes through iconv, which NoticeFits and FitNotice
 * build on.
 */
#include "devices/DeviceSettings.h"

#include <QByteArray>
#include <iconv.h>

namespace {

// Bytes of one character (a surrogate pair counts as one) in code page 949; 0 when it has none.
int cp949Bytes(iconv_t cd, const QString& ch)
{
    QByteArray in(reinterpret_cast<const char*>(ch.utf16()), ch.size() * 2);
    char out[16];
    char* ip = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char* op = out;
    size_t outLeft = sizeof out;
    // Resets the converter's shift state, so what an earlier character left behind does not change
    // this one's count.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A failed conversion gives 0, whether there is no mapping or more than 16 bytes, and
    // Cp949Length then counts the character as two bytes.
    if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1))
        return 0;
    return static_cast<int>(sizeof out - outLeft);
}

} // namespace

namespace DeviceSettings {

QStringList CidModels() { return {QStringLiteral("NONE"), QStringLiteral("SEEID"), QStringLiteral("CTIXXX")}; }

QStringList ReaderModels()
{
    return {QStringLiteral("NONE"), QStringLiteral("TP3800"), QStringLiteral("KB205S"), QStringLiteral("KBTYPE"),
            QStringLiteral("JST1320")};
}

QString NoticeTooLongText() { return QStringLiteral("안내문은 한글 25자(영문 50자) 이내로 입력하세요."); }

int Cp949Length(const QString& text)
{
    iconv_t cd = iconv_open("CP949", "UTF-16LE");
    int total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        const QString ch = text.mid(i, n);
        i += n - 1;
        const QChar c = ch.front();
        // ASCII counts one byte without calling iconv; "A가" gives 1 + 2 = 3.
        if (n == 1 && c.unicode() < 0x80) {
            ++total;
            continue;
        }
        // When iconv_open failed, every non-ASCII character counts as two bytes.
        const int bytes = cd == reinterpret_cast<iconv_t>(-1) ? 0 : cp949Bytes(cd, ch);
        total += bytes > 0 ? bytes : 2;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return total;
}

bool NoticeFits(const QString& text) { return text.size() <= kNoticeChars && Cp949Length(text) <= kNoticeBytes; }

QString FitNotice(const QString& text)
{
    QString fit = text;
    // Drops one character at a time from the end, a surrogate pair as a whole, until both limits
    // hold. An empty string always fits, so the loop ends.
    while (!NoticeFits(fit)) {
        const bool pair = fit.size() >= 2 && fit.back().isLowSurrogate() && fit[fit.size() - 2].isHighSurrogate();
        fit.chop(pair ? 2 : 1);
    }
    return fit;
}

bool CardNumberChosen(const QString& model)
{
    return model == QLatin1String("KBTYPE") || model == QLatin1String("JST1320");
}

bool NoticeUsed(const QString& model) { return model == QLatin1String("TP3800") || model == QLatin1String("KB205S"); }

CardNumberPart PartForChosenModel(const QString& model)
{
    if (model == QLatin1String("KB205S"))
        return {1, 5};
    return {1, 7};
}

} // namespace DeviceSettings
