/*
 * Turns the bytes of a text file into a QString. A byte-order mark is checked first, then strict
 * UTF-8 is tried, and code page 949 through iconv is the last resort. The UTF-16 branches and the
 * iconv branch both build their result through appendUtf16, which joins byte pairs into code units
 * in the order given. No state is kept between calls.
 */
#include "app/TextCodec.h"

#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

void appendUtf16(QString& out, const char* bytes, qsizetype size, bool bigEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    out.reserve(out.size() + size / 2);
    // Each unit needs two bytes, so an odd trailing byte is dropped: 5 bytes give 2 units.
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const char16_t u = bigEndian ? char16_t((p[i] << 8) | p[i + 1]) : char16_t(p[i] | (p[i + 1] << 8));
        out.append(QChar(u));
    }
}

// Code page 949 through the C library; undecodable bytes become U+FFFD rather than ending the file.
QString decodeCp949(const QByteArray& bytes)
{
    // iconv is asked for UTF-16LE so its output buffer can go straight through appendUtf16 as
    // little-endian. When the converter cannot be opened, Latin-1 keeps one character per byte.
    iconv_t cd = iconv_open("UTF-16LE", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);

    QString out;
    std::array<char, 4096> buf{};
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Whatever iconv wrote before it stopped is appended on every pass, including passes that
        // end in an error.
        appendUtf16(out, buf.data(), o - buf.data(), false);
        if (r != size_t(-1))
            continue;
        // E2BIG only means the 4096-byte buffer filled up; the loop drains it and resumes where
        // `in` was left.
        if (errno == E2BIG)
            continue;
        out.append(QChar(QChar::ReplacementCharacter));
        // A bad sequence costs one byte and one replacement character, and decoding goes on; any
        // other error stops after a single replacement character.
        if (errno == EILSEQ) {
            ++in;
            --inLeft;
            continue;
        }
        break;  // an incomplete character at the end
    }
    iconv_close(cd);
    return out;
}

} // namespace

QString DecodePlatformText(const QByteArray& bytes)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < qsizetype(bom.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : bom) {
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        }
        return true;
    };
    QString text;
    // FF FE marks little-endian UTF-16; the two mark bytes are skipped.
    if (startsWith({0xFF, 0xFE})) {
        appendUtf16(text, bytes.constData() + 2, bytes.size() - 2, false);
        return text;
    }
    if (startsWith({0xFE, 0xFF})) {
        appendUtf16(text, bytes.constData() + 2, bytes.size() - 2, true);
        return text;
    }
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);

    // No mark: text that is valid UTF-8 is taken as such, anything else is the Korean ANSI code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A stateless decoder reports an incomplete sequence at the end as an error instead of waiting
    // for more input, so such text falls through to code page 949.
    text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeCp949(bytes);
}
