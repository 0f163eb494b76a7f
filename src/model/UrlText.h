#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kalvane {

// A URL kept as the text it was read from and parsed only when asked for.
// A big playlist holds a hundred thousand stream addresses and plays a few;
// the text takes a fraction of the memory of a parsed QUrl. One made from a
// QUrl keeps that QUrl.
class UrlText
{
public:
    UrlText() = default;
    UrlText(const QUrl &url) : m_url(url) {}
    UrlText(QUrl &&url) : m_url(std::move(url)) {}

    // utf8 must be text that QUrl in tolerant mode reads as a valid URL, not
    // starting with a byte-order mark. It is read that way whenever asked.
    static UrlText fromValidText(QByteArray utf8);

    QUrl toUrl() const;
    operator QUrl() const { return toUrl(); }
    // The text it was made from; empty when it was made from a QUrl.
    const QByteArray &text() const { return m_text; }

    bool isEmpty() const { return m_text.isEmpty() && m_url.isEmpty(); }
    bool isValid() const { return toUrl().isValid(); }
    QString toString(QUrl::FormattingOptions options = QUrl::FormattingOptions(QUrl::PrettyDecoded)) const
    {
        return toUrl().toString(options);
    }
    QString path(QUrl::ComponentFormattingOptions options = QUrl::FullyDecoded) const
    {
        return toUrl().path(options);
    }
    QString query(QUrl::ComponentFormattingOptions options = QUrl::PrettyDecoded) const
    {
        return toUrl().query(options);
    }
    QString fragment(QUrl::ComponentFormattingOptions options = QUrl::PrettyDecoded) const
    {
        return toUrl().fragment(options);
    }

    // Equal as QUrls are.
    friend bool operator==(const UrlText &a, const UrlText &b)
    {
        if (!a.m_text.isEmpty() && a.m_text == b.m_text)
            return true;
        return a.toUrl() == b.toUrl();
    }
    friend bool operator==(const UrlText &a, const QUrl &b) { return a.toUrl() == b; }

private:
    QUrl m_url;
    QByteArray m_text; // when not empty, the URL is read from it
};

} // namespace kalvane
