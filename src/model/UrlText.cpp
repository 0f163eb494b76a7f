#include "model/UrlText.h"

namespace kalvane {

UrlText UrlText::fromValidText(QByteArray utf8)
{
    UrlText url;
    url.m_text = std::move(utf8);
    return url;
}

QUrl UrlText::toUrl() const
{
    if (m_text.isEmpty())
        return m_url;
    return QUrl(QString::fromUtf8(m_text), QUrl::TolerantMode);
}

} // namespace kalvane
