/*
 * Walks a JSON text with one moving pointer and throws at the first byte that breaks the grammar.
 * A caller asks peek for the next kind and calls the matching read; a container is opened with its
 * begin call and walked with nextElement or nextKey, one value being read or skipped between two
 * calls. The comma state is a single flag shared by all nesting levels, so a container must be
 * walked to its closing bracket before its parent goes on. Strings take two passes: one finds the
 * end and checks the escapes, the other decodes them when there are some.
 */
#include "providers/xtream/JsonReader.h"

#include "app/HexDigit.h"
#include "model/Error.h"
#include "providers/http/Utf8.h"
#include "app/LanguageManager.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kalvane::xtream {

namespace {
// Bounds the recursion of skipValue, so that deeply nested input ends in a DecodingError and not
// in an exhausted stack.
constexpr int kMaxDepth = 512;

// Splits the code point into six-bit groups behind a length-marking lead byte: 0x20AC becomes E2
// 82 AC. Surrogates must be replaced before the call, since they are not tested here.
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
} // namespace

// Being noreturn, it lets functions such as peek and readBool end in a call to it without
// returning a value.
void JsonReader::fail()
{
    throw DecodingError(L(QStringLiteral("error.data.wrong_format")));
}

// Only pointers are kept, so the text must outlive the reader and any key view taken from it.
JsonReader::JsonReader(QByteArrayView text) : m_p(text.data()), m_end(text.data() + text.size()) {}

void JsonReader::skipBlanks()
{
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

void JsonReader::expect(char c)
{
    skipBlanks();
    if (m_p >= m_end || *m_p != c)
        fail();
    ++m_p;
}

// Consumes blanks but not the value, and judges by the first byte alone: a word like "txt" is
// reported as boolean and is refused later by readBool.
JsonReader::Kind JsonReader::peek()
{
    skipBlanks();
    if (m_p >= m_end)
        fail();
    switch (*m_p) {
    case '{': return Kind::object;
    case '[': return Kind::array;
    case '"': return Kind::string;
    case 't':
    case 'f': return Kind::boolean;
    case 'n': return Kind::null;
    default:
        if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
            return Kind::number;
        fail();
    }
}

void JsonReader::beginArray()
{
    expect('[');
    m_first = true;
}

// One flag is enough for all levels. In "[[],1]" the inner "]" clears it, so the outer array then
// demands the comma before 1. A trailing comma as in "[1,]" passes here, but the read of the value
// that should follow fails on "]".
bool JsonReader::nextElement()
{
    skipBlanks();
    if (m_p < m_end && *m_p == ']') {
        ++m_p;
        m_first = false; // the container was an element of its parent
        return false;
    }
    if (!m_first)
        expect(',');
    m_first = false;
    return true;
}

void JsonReader::beginObject()
{
    expect('{');
    m_first = true;
}

std::optional<QByteArrayView> JsonReader::nextKey()
{
    skipBlanks();
    if (m_p < m_end && *m_p == '}') {
        ++m_p;
        m_first = false; // the container was a value of its parent
        return std::nullopt;
    }
    if (!m_first)
        expect(',');
    m_first = false;
    skipBlanks();
    // This also refuses a trailing comma, as in {"a":1,}, because "}" is not a quote.
    if (m_p >= m_end || *m_p != '"')
        fail();
    bool escapes = false;
    QByteArrayView raw = rawString(&escapes);
    expect(':');
    if (!escapes)
        return raw;
    // A key with escapes has no plain form in the input, so its decoded bytes live in the member.
    // Escaped keys of nested objects reuse it, so compare the key before reading its value.
    m_keyScratch = readStringBytes(raw);
    return QByteArrayView(m_keyScratch);
}

// The bytes between the quotes, the reader placed after the closing quote.
QByteArrayView JsonReader::rawString(bool *hasEscapes)
{
    // The caller must have seen the quote at m_p already; it is stepped over without a test.
    ++m_p; // opening quote
    const char *start = m_p;
    *hasEscapes = false;
    while (true) {
        const char *p = m_p;
        // Eight plain bytes at a time: no quote, backslash or control byte.
        constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        while (m_end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, 8);
            const quint64 quote = x ^ (ones * '"');
            const quint64 slash = x ^ (ones * '\\');
            // Each term sets a byte's high bit where that byte is a quote, a backslash or below
            // 0x20; a quote gives 0 after the xor, and 0 - 1 borrows into the high bit. Bytes from
            // 0x80 up are masked out by ~x, so UTF-8 text passes. A borrow can flag a neighbouring
            // byte wrongly, which is harmless because the loop below tests byte by byte.
            const quint64 special = ((quote - ones) & ~quote) | ((slash - ones) & ~slash) | ((x - ones * 0x20) & ~x);
            if (special & highs)
                break;
            p += 8;
        }
        while (p < m_end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++p;
        }
        // Either the text ended inside the string or a raw control byte stands in it; JSON allows
        // neither.
        if (p >= m_end || static_cast<unsigned char>(*p) < 0x20)
            fail();
        if (*p == '"') {
            m_p = p + 1;
            return QByteArrayView(start, p - start);
        }
        // One escape; check it and go on.
        *hasEscapes = true;
        if (p + 1 >= m_end)
            fail();
        const char e = p[1];
        if (e == 'u') {
            // Six bytes are needed: the backslash, the "u" and four hex digits.
            if (p + 6 > m_end)
                fail();
            for (int k = 2; k < 6; ++k)
                if (hexValue(p[k]) < 0)
                    fail();
            // Only m_p moves; start stays at the beginning, so the returned view covers the
            // escapes undecoded.
            m_p = p + 6;
        } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
            m_p = p + 2;
        } else {
            fail();
        }
    }
}

// Expects bytes that rawString has checked: it reads the letter after a backslash and the four hex
// digits without testing for the end. The reserve suffices, as an escape never decodes to more
// bytes than it is written with.
QByteArray JsonReader::readStringBytes(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    const char *p = raw.data();
    const char *end = raw.data() + raw.size();
    while (p < end) {
        if (*p != '\\') {
            out += *p++;
            continue;
        }
        const char e = p[1];
        p += 2;
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            char32_t cp = 0;
            for (int k = 0; k < 4; ++k)
                cp = (cp << 4) | char32_t(hexValue(p[k]));
            p += 4;
            // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. When
            // the second escape is not a low surrogate, p stays before it and it is decoded on its
            // own.
            if (cp >= 0xD800 && cp <= 0xDBFF && p + 6 <= end && p[0] == '\\' && p[1] == 'u') {
                char32_t low = 0;
                for (int k = 2; k < 6; ++k)
                    low = (low << 4) | char32_t(hexValue(p[k]));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                }
            }
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD; // a lone surrogate
            appendUtf8(out, cp);
            break;
        }
        default: fail();
        }
    }
    return out;
}

QString JsonReader::readString()
{
    skipBlanks();
    if (m_p >= m_end || *m_p != '"')
        fail();
    bool escapes = false;
    const QByteArrayView raw = rawString(&escapes);
    if (!escapes)
        return utf8ToString(raw);
    return utf8ToString(readStringBytes(raw));
}

// Checks the JSON grammar by hand first, because from_chars is laxer about it. After a leading 0
// no further digit is taken, so "01" reads as 0 and the left-over 1 makes the next structural call
// fail.
JsonReader::Number JsonReader::readNumber()
{
    skipBlanks();
    const char *start = m_p;
    const char *p = m_p;
    if (p < m_end && *p == '-')
        ++p;
    if (p >= m_end)
        fail();
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
    } else {
        fail();
    }
    bool whole = true;
    if (p < m_end && *p == '.') {
        whole = false;
        ++p;
        if (p >= m_end || *p < '0' || *p > '9')
            fail();
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= m_end || *p < '0' || *p > '9')
            fail();
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
    }
    m_p = p;
    Number n;
    // Integers are read as such to stay exact, since a double cannot hold every value above 2^53.
    // Those beyond 64 bits fall through to the floating read.
    if (whole) {
        qint64 i = 0;
        const auto r = std::from_chars(start, p, i);
        if (r.ec == std::errc() && r.ptr == p) {
            n.integer = i;
            n.value = double(i);
            return n;
        }
    }
    const auto r = std::from_chars(start, p, n.value);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)
        fail();
    // Whole values written with a fraction or exponent count as integers too: 1e3 gives 1000. The
    // range is tested before the cast, which would be undefined outside it; the upper bound is
    // exclusive because 2^63 itself does not fit.
    if (std::isfinite(n.value) && std::floor(n.value) == n.value && n.value >= -9223372036854775808.0
        && n.value < 9223372036854775808.0)
        n.integer = qint64(n.value);
    return n;
}

// What follows the word is not looked at here; the next call refuses it if it does not belong.
bool JsonReader::readBool()
{
    skipBlanks();
    if (m_end - m_p >= 4 && std::memcmp(m_p, "true", 4) == 0) {
        m_p += 4;
        return true;
    }
    if (m_end - m_p >= 5 && std::memcmp(m_p, "false", 5) == 0) {
        m_p += 5;
        return false;
    }
    fail();
}

void JsonReader::readNull()
{
    skipBlanks();
    if (m_end - m_p >= 4 && std::memcmp(m_p, "null", 4) == 0) {
        m_p += 4;
        return;
    }
    fail();
}

void JsonReader::skipValue()
{
    skipValue(0);
}

void JsonReader::skipValue(int depth)
{
    // Tested before the value is looked at, so the limit holds for arrays and objects alike.
    if (depth > kMaxDepth)
        fail();
    switch (peek()) {
    case Kind::null: readNull(); break;
    case Kind::boolean: readBool(); break;
    case Kind::number: readNumber(); break;
    case Kind::string: {
        bool escapes = false;
        const QByteArrayView raw = rawString(&escapes);
        if (escapes)
            readStringBytes(raw); // checks the escapes
        break;
    }
    case Kind::array:
        beginArray();
        while (nextElement())
            skipValue(depth + 1);
        break;
    case Kind::object:
        beginObject();
        // The loop tests whether a key is present, not its text, so an empty key "" does not end
        // it.
        while (nextKey())
            skipValue(depth + 1);
        break;
    }
}

// Without this call, text left after the top-level value would go unnoticed.
void JsonReader::finish()
{
    skipBlanks();
    if (m_p != m_end)
        fail();
}

} // namespace kalvane::xtream
