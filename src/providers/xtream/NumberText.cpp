/*
 * Turns text into numbers under the rule that the whole text must be the number, with no blanks or
 * trailing characters and no locale. The integer reader accumulates digits itself with an overflow
 * test before each step; the floating reader checks the form first and then leaves the value to
 * from_chars.
 */
#include "providers/xtream/NumberText.h"

#include <QByteArray>
#include <charconv>
#include <limits>

namespace kalvane::xtream {

namespace {
// ASCII only, unlike QChar::isDigit, because the callers subtract '0' or narrow the character to a
// char.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
} // namespace

std::optional<qint64> wholeInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Empty text and a lone sign have no digits.
    if (i >= text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum fits.
    qint64 value = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        const int digit = text[i].unicode() - '0';
        // Refuses the step that would pass the minimum. With value -922337203685477580, digit 8
        // gives exactly the minimum and is allowed; for digit 9 the bound is -922337203685477579,
        // so it is refused before the multiplication can overflow.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so negating it would overflow.
        if (value == min)
            return std::nullopt;
        return -value;
    }
    return value;
}

std::optional<double> wholeFloating(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." does
    // not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    // Words such as "inf" and "nan", which from_chars would accept, have been refused by now.
    if (i != n)
        return std::nullopt;
    // Only ASCII is left; convert without the locale.
    char small[64];
    QByteArray large;
    char *buffer = small;
    if (n > qsizetype(sizeof small)) {
        large.resize(n);
        buffer = large.data();
    }
    for (qsizetype k = 0; k < n; ++k)
        buffer[k] = char(text[k].unicode());
    // from_chars takes a leading "-" but not a "+". There is at least one character here, since a
    // digit was counted.
    const char *begin = buffer[0] == '+' ? buffer + 1 : buffer;
    double value = 0;
    const auto r = std::from_chars(begin, buffer + n, value);
    if (r.ptr != buffer + n || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return std::nullopt;
    return value;
}

} // namespace kalvane::xtream
