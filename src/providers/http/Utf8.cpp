/*
 * Checks UTF-8 strictly and converts it to text; the conversion does not run the check, so a
 * caller that must reject malformed bytes has to check first.
 */
#include "providers/http/Utf8.h"

#include <QStringDecoder>
#include <cstring>

namespace kalvane {

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (i + 8 <= n) {
            quint64 word;
            // Copying avoids an unaligned read; a high bit in any of the eight bytes leaves the
            // next character to the code below.
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype len;
        unsigned min;
        unsigned cp;
        // C0 and C1 could only start overlong forms, so they fail like stray continuation bytes
        // and F5 to FF.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2; min = 0x80; cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3; min = 0x800; cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4; min = 0x10000; cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end fails before its missing bytes are read.
        if (i + len > n)
            return false;
        for (qsizetype k = 1; k < len; ++k) {
            const unsigned b = p[i + k];
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // E0 80 80 gives 0, below its min of 0x800; ED A0 80 gives the surrogate 0xD800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

QString utf8ToString(QByteArrayView bytes)
{
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF
        && static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                         | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

} // namespace kalvane
