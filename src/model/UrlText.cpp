#include "model/UrlText.h"

namespace kalvane {

namespace {

// The text of a UrlText, kept in one or two pieces.
struct Pieces
{
    QByteArrayView head, tail;

    qsizetype size() const { return head.size() + tail.size(); }
    char at(qsizetype i) const { return i < head.size() ? head[i] : tail[i - head.size()]; }
};

// Where the part after "scheme://authority" starts; -1 when the text does
// not start that way.
qsizetype restStart(const Pieces &t)
{
    qsizetype i = 0;
    for (; i < t.size() && t.at(i) != ':'; ++i) {
        const char c = t.at(i);
        if (c == '/' || c == '?' || c == '#')
            return -1;
    }
    if (i == 0 || i + 2 >= t.size() || t.at(i + 1) != '/' || t.at(i + 2) != '/')
        return -1;
    for (i += 3; i < t.size(); ++i) {
        const char c = t.at(i);
        if (c == '/' || c == '?' || c == '#')
            break;
    }
    return i;
}

// Characters a path, query or fragment keeps as they are written: no
// percent escapes, nothing that is encoded on reading.
bool keptAsWritten(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '/': case '?': case '#':
        return true;
    default:
        return false;
    }
}

} // namespace

UrlText::Start::Start(QByteArray text) : d(new Data)
{
    d->text = std::move(text);
}

const QByteArray &UrlText::Start::text() const
{
    return d->text;
}

UrlText UrlText::fromValidText(QByteArray utf8)
{
    UrlText url;
    url.m_text = std::move(utf8);
    return url;
}

UrlText UrlText::fromValidText(QByteArray head, QByteArray tail)
{
    if (head.isEmpty())
        return fromValidText(std::move(tail));
    return fromValidText(Start(std::move(head)), std::move(tail));
}

UrlText UrlText::fromValidText(const Start &head, QByteArray tail)
{
    if (head.isNull() || head.text().isEmpty())
        return fromValidText(std::move(tail));
    UrlText url;
    url.m_head = head;
    url.m_text = std::move(tail);
    return url;
}

QUrl UrlText::toUrl() const
{
    if (!isText())
        return m_url;
    return QUrl(QString::fromUtf8(text()), QUrl::TolerantMode);
}

bool UrlText::hasSameText(const UrlText &other) const
{
    if (!isText() || !other.isText())
        return false;
    const QByteArrayView ha = head(), hb = other.head();
    if (ha.size() + m_text.size() != hb.size() + other.m_text.size())
        return false;
    if (ha.size() == hb.size())
        return (ha.data() == hb.data() || ha == hb) && m_text == other.m_text;
    return text() == other.text();
}

bool UrlText::mayEqual(const UrlText &other) const
{
    if (!isText() || !other.isText())
        return true;
    // Scheme and authority may be spelt in many ways (case, port, host
    // forms); the rest is read as written when it holds no escapes and
    // nothing to encode, so two such rests that differ never read as equal.
    const Pieces a{head(), m_text}, b{other.head(), other.m_text};
    const qsizetype ra = restStart(a), rb = restStart(b);
    if (ra < 0 || rb < 0)
        return true;
    bool differ = a.size() - ra != b.size() - rb;
    for (qsizetype i = ra; i < a.size(); ++i)
        if (!keptAsWritten(a.at(i)))
            return true;
    for (qsizetype i = rb; i < b.size(); ++i)
        if (!keptAsWritten(b.at(i)))
            return true;
    for (qsizetype i = 0; !differ && ra + i < a.size(); ++i)
        differ = a.at(ra + i) != b.at(rb + i);
    return !differ;
}

} // namespace kalvane
