/*
 * Keeps a URL as text in two pieces, a head that many URLs can share and a rest of its own, and
 * parses it only in toUrl. A rest of up to inPlaceSize bytes sits in m_rest itself; a longer one
 * goes into a reference-counted Block whose pointer takes the same bytes, and m_restSize tells
 * which. Copying, releasing and reading ask block() for that choice. hasSameText and mayEqual work
 * on the text, so that comparing URLs often needs no parsing.
 */
#include "model/UrlText.h"

#include <cstdlib>
#include <cstring>
#include <new>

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
        // One of these before the first colon means there is no scheme, as in "/a:b".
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
    // '%' and bytes from 0x80 up end here, which makes mayEqual leave the decision to the parsed
    // URLs.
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

static_assert(UrlText::inPlaceSize >= qsizetype(sizeof(void *)), "a rest in place shares its room with a pointer");

// The bytes follow the block in the same allocation.
struct UrlText::Block
{
    // Counts the UrlText objects that point here; make() starts it at 1 for its caller.
    QAtomicInt ref;
    qsizetype size;

    const char *data() const { return reinterpret_cast<const char *>(this + 1); }

    static Block *make(QByteArrayView text)
    {
        void *memory = std::malloc(sizeof(Block) + size_t(text.size()));
        if (!memory)
            qBadAlloc();
        Block *b = new (memory) Block{1, text.size()};
        // No terminator is added, so the bytes must be read together with size.
        std::memcpy(static_cast<char *>(memory) + sizeof(Block), text.data(), size_t(text.size()));
        return b;
    }
};

UrlText::UrlText(const UrlText &other)
    : m_url(other.m_url), m_head(other.m_head), m_restSize(other.m_restSize)
{
    std::memcpy(m_rest, other.m_rest, sizeof m_rest);
    // The bytes just copied may be a block pointer, and this object then needs a reference of its
    // own.
    if (Block *b = block())
        b->ref.ref();
}

UrlText::UrlText(UrlText &&other) noexcept
    : m_url(std::move(other.m_url)), m_head(std::move(other.m_head)), m_restSize(other.m_restSize)
{
    std::memcpy(m_rest, other.m_rest, sizeof m_rest);
    // The block's reference moved along with its pointer; a size of 0 keeps the source's
    // destructor from dropping it again.
    other.m_restSize = 0;
}

UrlText &UrlText::operator=(const UrlText &other)
{
    if (this != &other) {
        UrlText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

UrlText &UrlText::operator=(UrlText &&other) noexcept
{
    if (this != &other) {
        // Must come before m_rest is overwritten, or the pointer to the old block would be lost
        // with its reference still counted.
        release();
        m_url = std::move(other.m_url);
        m_head = std::move(other.m_head);
        std::memcpy(m_rest, other.m_rest, sizeof m_rest);
        m_restSize = other.m_restSize;
        other.m_restSize = 0;
    }
    return *this;
}

UrlText::~UrlText()
{
    release();
}

UrlText::Block *UrlText::block() const
{
    if (m_restSize != kInBlock)
        return nullptr;
    Block *b;
    // m_rest is plain bytes, so the pointer is copied out instead of being read through a cast,
    // which would depend on alignment.
    std::memcpy(&b, m_rest, sizeof b);
    return b;
}

void UrlText::release()
{
    if (Block *b = block()) {
        // deref() returns false when the count reaches zero, so the last holder frees the block.
        // It came from malloc, hence the explicit destructor call and free.
        if (!b->ref.deref()) {
            b->~Block();
            std::free(b);
        }
    }
    m_restSize = 0;
}

QByteArrayView UrlText::rest() const
{
    if (Block *b = block())
        return QByteArrayView(b->data(), b->size);
    // The view points into this object or its block, so it must not be used after the object is
    // changed or destroyed.
    return QByteArrayView(m_rest, m_restSize);
}

void UrlText::setRest(QByteArrayView rest)
{
    // The old block may be freed here, so the given view must not point into it.
    release();
    if (rest.size() <= inPlaceSize) {
        // An empty view may have a null pointer, which memcpy does not allow even for zero bytes.
        if (!rest.isEmpty())
            std::memcpy(m_rest, rest.data(), size_t(rest.size()));
        // A size in place must never equal kInBlock, which block() takes as the mark of a pointer.
        m_restSize = quint8(rest.size());
        return;
    }
    Block *b = Block::make(rest);
    std::memcpy(m_rest, &b, sizeof b);
    m_restSize = kInBlock;
}

QByteArray UrlText::text() const
{
    if (m_head.isNull())
        return rest().toByteArray();
    const QByteArrayView tail = rest();
    QByteArray whole;
    whole.reserve(m_head.text().size() + tail.size());
    whole.append(m_head.text()).append(tail);
    return whole;
}

UrlText UrlText::fromValidText(QByteArrayView utf8)
{
    UrlText url;
    url.setRest(utf8);
    return url;
}

UrlText UrlText::fromValidText(QByteArrayView head, QByteArrayView tail)
{
    if (head.isEmpty())
        return fromValidText(tail);
    return fromValidText(Start(head.toByteArray()), tail);
}

UrlText UrlText::fromValidText(const Start &head, QByteArrayView tail)
{
    if (head.isNull() || head.text().isEmpty())
        return fromValidText(tail);
    UrlText url;
    url.m_head = head;
    url.setRest(tail);
    return url;
}

QUrl UrlText::toUrl() const
{
    if (!isText())
        return m_url;
    // Parsed anew on each call; the result is not kept.
    return QUrl(QString::fromUtf8(text()), QUrl::TolerantMode);
}

bool UrlText::hasSameText(const UrlText &other) const
{
    // False means only that sameness is not shown by the text; the URLs may still be equal.
    if (!isText() || !other.isText())
        return false;
    const QByteArrayView ha = head(), hb = other.head();
    const QByteArrayView ra = rest(), rb = other.rest();
    if (ha.size() + ra.size() != hb.size() + rb.size())
        return false;
    // Heads of equal length split both texts at the same place, so the pieces can be compared in
    // pairs. A shared head is recognised by its address.
    if (ha.size() == hb.size())
        return (ha.data() == hb.data() || ha == hb) && ra == rb;
    return text() == other.text();
}

bool UrlText::mayEqual(const UrlText &other) const
{
    if (!isText() || !other.isText())
        return true;
    // Scheme and authority may be spelt in many ways (case, port, host
    // forms); the rest is read as written when it holds no escapes and
    // nothing to encode, so two such rests that differ never read as equal.
    const Pieces a{head(), rest()}, b{other.head(), other.rest()};
    const qsizetype ra = restStart(a), rb = restStart(b);
    if (ra < 0 || rb < 0)
        return true;
    // A difference in length is not final yet: a rest with an escape may read the same as a
    // shorter one, so both are first checked for such characters.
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
