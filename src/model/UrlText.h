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

    // utf8 must be text that QUrl in tolerant mode reads as a valid URL, not
    // starting with a byte-order mark. It is read that way whenever asked.
    static UrlText fromValidText(QByteArray utf8);
    // The same for the text head + tail.
    static UrlText fromValidText(QByteArray head, QByteArray tail);
    static UrlText fromValidText(const Start &head, QByteArray tail);

    QUrl toUrl() const;
    operator QUrl() const { return toUrl(); }
    // The text it was made from; empty when it was made from a QUrl.
    QByteArray text() const { return m_head.isNull() ? m_text : m_head.text() + m_text; }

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
    bool isText() const { return !m_head.isNull() || !m_text.isEmpty(); }
    QByteArrayView head() const { return m_head.isNull() ? QByteArrayView() : QByteArrayView(m_head.text()); }

    QUrl m_url;
    // When there is text, the URL is read from the head (if any) and m_text.
    QByteArray m_text;
    Start m_head;
};

} // namespace kalvane
