#pragma once

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QUrl>

namespace kalvane {

// A URL kept as the text it was read from and parsed only when asked for.
// A big playlist holds a hundred thousand stream and logo addresses and
// shows or plays a few; the text takes a fraction of the memory of a parsed
// QUrl. The text may be kept in two pieces so that the start many addresses
// share (host and folder) is held once for all of them. One made from a
// QUrl keeps that QUrl.
class UrlText
{
public:
    // The start of many URL texts, held once for all of them.
    class Start
    {
    public:
        Start() = default;
        explicit Start(QByteArray text);
        const QByteArray &text() const;
        bool isNull() const { return !d; }

    private:
        struct Data : QSharedData
        {
            QByteArray text;
        };
        QExplicitlySharedDataPointer<Data> d;
    };

    UrlText() = default;
    UrlText(const QUrl &url) : m_url(url) {}
    UrlText(QUrl &&url) : m_url(std::move(url)) {}
    UrlText(const UrlText &other);
    UrlText(UrlText &&other) noexcept;
    UrlText &operator=(const UrlText &other);
    UrlText &operator=(UrlText &&other) noexcept;
    ~UrlText();

    // utf8 must be text that QUrl in tolerant mode reads as a valid URL, not
    // starting with a byte-order mark. It is read that way whenever asked.
    static UrlText fromValidText(QByteArrayView utf8);
    // The same for the text head + tail.
    static UrlText fromValidText(QByteArrayView head, QByteArrayView tail);
    static UrlText fromValidText(const Start &head, QByteArrayView tail);

    QUrl toUrl() const;
    operator QUrl() const { return toUrl(); }
    // The text it was made from; empty when it was made from a QUrl.
    QByteArray text() const;

    bool isEmpty() const { return !isText() && m_url.isEmpty(); }
    bool isValid() const { return toUrl().isValid(); }
    QString toString(QUrl::FormattingOptions options = QUrl::FormattingOptions(QUrl::PrettyDecoded)) const
    {
        return toUrl().toString(options);
    }
    QString scheme() const { return toUrl().scheme(); }
    QString host(QUrl::ComponentFormattingOptions options = QUrl::FullyDecoded) const
    {
        return toUrl().host(options);
    }
    QString path(QUrl::ComponentFormattingOptions options = QUrl::FullyDecoded) const
    {
        return toUrl().path(options);
    }
    QString fileName(QUrl::ComponentFormattingOptions options = QUrl::FullyDecoded) const
    {
        return toUrl().fileName(options);
    }
    QString query(QUrl::ComponentFormattingOptions options = QUrl::PrettyDecoded) const
    {
        return toUrl().query(options);
    }
    QString fragment(QUrl::ComponentFormattingOptions options = QUrl::PrettyDecoded) const
    {
        return toUrl().fragment(options);
    }

    // A text's rest after a shared start of at most this many bytes is kept
    // without an allocation of its own.
    static constexpr qsizetype inPlaceSize = 15;

    // Whether both were made from the same text.
    bool hasSameText(const UrlText &other) const;
    // False when both were made from texts that cannot read as equal URLs;
    // true when they may (then only parsing tells).
    bool mayEqual(const UrlText &other) const;

    // Equal as QUrls are.
    friend bool operator==(const UrlText &a, const UrlText &b)
    {
        if (a.hasSameText(b))
            return true;
        return a.mayEqual(b) && a.toUrl() == b.toUrl();
    }
    friend bool operator==(const UrlText &a, const QUrl &b) { return a.toUrl() == b; }

private:
    // A rest too long to keep in place, shared by copies.
    struct Block;
    static constexpr quint8 kInBlock = 0xFF;

    bool isText() const { return !m_head.isNull() || m_restSize != 0; }
    QByteArrayView head() const { return m_head.isNull() ? QByteArrayView() : QByteArrayView(m_head.text()); }
    QByteArrayView rest() const;
    Block *block() const;
    void setRest(QByteArrayView rest);
    void release();

    QUrl m_url;
    // When there is text, the URL is read from the head (if any) and the
    // rest. Most rests are a file name: those are kept in place, sparing an
    // allocation per address.
    Start m_head;
    alignas(void *) char m_rest[inPlaceSize] = {};
    // Size of a rest kept in place, or kInBlock when m_rest holds a Block *.
    quint8 m_restSize = 0;
};

} // namespace kalvane
