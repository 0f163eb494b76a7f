#include "app/ColorHex.h"

namespace kalvane {

QString colorToHex(const QColor &color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return QStringLiteral("#000000");
    const int r = int(rgb.redF() * 255.0);
    const int g = int(rgb.greenF() * 255.0);
    const int b = int(rgb.blueF() * 255.0);
    const int a = int(rgb.alphaF() * 255.0);
    if (a == 255)
        return QString::asprintf("#%02X%02X%02X", r, g, b);
    return QString::asprintf("#%02X%02X%02X%02X", r, g, b, a);
}

QColor colorFromHex(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && !text[begin].isLetterOrNumber())
        ++begin;
    while (end > begin && !text[end - 1].isLetterOrNumber())
        --end;
    const QStringView trimmed = QStringView(text).mid(begin, end - begin);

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
        v = (v << 4) | quint64(digit);
    }

    quint64 r, g, b, a;
    switch (trimmed.size()) {
    case 8:
        r = (v >> 24) & 0xFF; g = (v >> 16) & 0xFF; b = (v >> 8) & 0xFF; a = v & 0xFF;
        break;
    case 6:
        r = (v >> 16) & 0xFF; g = (v >> 8) & 0xFF; b = v & 0xFF; a = 255;
        break;
    case 3:
        r = ((v >> 8) & 0xF) * 17; g = ((v >> 4) & 0xF) * 17; b = (v & 0xF) * 17; a = 255;
        break;
    default:
        r = 1; g = 1; b = 0; a = 1;
        break;
    }
    QColor c;
    c.setRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(a / 255.0));
    return c;
}

} // namespace kalvane
