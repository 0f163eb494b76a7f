#pragma once

#include "model/Error.h"
#include "app/LanguageManager.h"

#include <QNetworkReply>

namespace kalvane {

// A failure of the transport: the URL could not be formed, the connection
// failed or timed out, a local file could not be read. Callers get it
// unwrapped; description() is the text shown to the user.
class NetworkError : public Error
{
public:
    enum class Kind { badURL, timedOut, cancelled, cannotConnect, hostNotFound, fileNotFound, other };

    NetworkError(Kind kind, QString description,
                 QNetworkReply::NetworkError code = QNetworkReply::NoError)
        : Error(std::move(description)), m_kind(kind), m_code(code) {}

    Kind kind() const noexcept { return m_kind; }
    QNetworkReply::NetworkError code() const noexcept { return m_code; }

    static NetworkError badURL() { return {Kind::badURL, L(QStringLiteral("error.network.unsupported_url"))}; }
    // Maps a finished reply's error to a kind and a readable text.
    static NetworkError fromReply(const QNetworkReply *reply);

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_code;
};

} // namespace kalvane
