/*
 * Writes colours as hexadecimal text and reads them back. Writing reduces each 16-bit component to
 * a byte and adds alpha just when the colour is not opaque. Reading trims the text at both ends,
 * takes the number at its start and lets the count of visible characters choose the layout, so
 * text that does not fit still gives a valid colour.
 */
#include "app/ColorHex.h"

#include <QTextBoundaryFinder>

namespace kalvane {

namespace {

// A 16-bit colour component as a byte, truncated: k * 257 maps back to k exactly.
int toByte(quint16 component)
{
    return int(quint32(component) * 255u / 65535u);
}

// Marks count as well, so a combining accent at either end is not trimmed off.
bool isAlphanumeric(char32_t ucs)
{
    return QChar::isLetterOrNumber(ucs) || QChar::isMark(ucs);
}

// Needs i inside the text. A surrogate without its partner comes back as it is, with length 1, so
// the caller still moves on.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype *length)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

char32_t codePointBefore(QStringView text, qsizetype end, qsizetype *length)
{
    const QChar c = text[end - 1];
    if (c.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(text[end - 2], c);
    }
    *length = 1;
    return c.unicode();
}

// Characters as a reader sees them (grapheme clusters), not UTF-16 units.
qsizetype characterCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    // Each step lands on the end of one cluster, so the steps before -1 are the characters.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

QString colorToHex(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("#000000");
    // toRgb() comes first because the colour may be held in another model, such as HSV.
    const QRgba64 rgba = color.toRgb().rgba64();
    const int r = toByte(rgba.red());
    const int g = toByte(rgba.green());
    const int b = toByte(rgba.blue());
    const int a = toByte(rgba.alpha());
    if (a == 255)
        return QString::asprintf("#%02X%02X%02X", r, g, b);
    // Alpha last: #RRGGBBAA, not Qt's own #AARRGGBB.
    return QString::asprintf("#%02X%02X%02X%02X", r, g, b, a);
}

QColor colorFromHex(const QString &text)
{
    QStringView view(text);
    qsizetype begin = 0, end = view.size(), len = 0;
    // Skips whole code points, so a surrogate pair is not cut in half. "#1A2B3C;" becomes
    // "1A2B3C"; signs in the middle stay.
    while (begin < end && !isAlphanumeric(codePointAt(view, begin, &len)))
        begin += len;
    while (end > begin && !isAlphanumeric(codePointBefore(view, end, &len)))
        end -= len;
    const QStringView trimmed = view.mid(begin, end - begin);

    // The longest hexadecimal number at the start; 0 when there is none.
    quint64 v = 0;
    for (QChar c : trimmed) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            break;
        // One more shift would push set bits out at the top, so the value stops at the maximum
        // instead of wrapping.
        if (v > (~quint64(0) >> 4)) {
            v = ~quint64(0);
            break;
        }
        v = (v << 4) | quint64(digit);
    }

    // The length of the text decides the layout, not the number of digits read.
    quint64 r, g, b, a;
    // "12345G" has six characters but five digits: v is 0x12345, which gives red 0x01, green 0x23
    // and blue 0x45.
    switch (characterCount(trimmed)) {
    case 8:
        r = (v >> 24) & 0xFF; g = (v >> 16) & 0xFF; b = (v >> 8) & 0xFF; a = v & 0xFF;
        break;
    case 6:
        r = (v >> 16) & 0xFF; g = (v >> 8) & 0xFF; b = v & 0xFF; a = 255;
        break;
    case 3:
        // Times 17 doubles a hexadecimal digit: A is 10, and 170 is 0xAA.
        r = ((v >> 8) & 0xF) * 17; g = ((v >> 4) & 0xF) * 17; b = (v & 0xF) * 17; a = 255;
        break;
    default:
        // Other lengths, empty text included, give this almost transparent near-black, not an
        // invalid QColor.
        r = 1; g = 1; b = 0; a = 1;
        break;
    }
    return QColor(int(r), int(g), int(b), int(a));
}

} // namespace kalvane
