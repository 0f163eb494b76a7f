#pragma once

#include "model/Error.h"

namespace kalvane {

// Errors of the Xtream client. The client itself raises only invalidURL and
// serverError; transport and decoding failures reach callers unwrapped
// (NetworkError, DecodingError).
class APIError : public Error
{
public:
    enum class Kind { networkError, decodingError, serverError, invalidURL, authFailed, noData };

    static APIError networkError(const QString &underlying)
    { return {Kind::networkError, QStringLiteral("Network error: ") + underlying}; }
    static APIError decodingError(const QString &underlying)
    { return {Kind::decodingError, QStringLiteral("Decoding error: ") + underlying}; }
    static APIError serverError(const QString &message)
    { return {Kind::serverError, QStringLiteral("Server error: ") + message, message}; }
    static APIError invalidURL() { return {Kind::invalidURL, QStringLiteral("Invalid URL")}; }
    static APIError authFailed() { return {Kind::authFailed, QStringLiteral("Authentication failed")}; }
    static APIError noData() { return {Kind::noData, QStringLiteral("No data received")}; }

    Kind kind() const noexcept { return m_kind; }
    // The server's own text of a serverError.
    const QString &serverMessage() const noexcept { return m_message; }

private:
    APIError(Kind kind, QString description, QString message = {})
        : Error(std::move(description)), m_kind(kind), m_message(std::move(message)) {}
    Kind m_kind;
    QString m_message;
};

} // namespace kalvane
