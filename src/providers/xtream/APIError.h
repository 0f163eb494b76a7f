#pragma once

#include "model/Error.h"
#include "app/LanguageManager.h"

namespace kalvane {

// Errors of the Xtream client. The client itself raises only invalidURL and
// serverError; transport and decoding failures reach callers unwrapped
// (NetworkError, DecodingError).
class APIError : public Error
{
public:
    enum class Kind { networkError, decodingError, serverError, invalidURL, authFailed, noData };

    static APIError networkError(const QString &underlying)
    { return {Kind::networkError, L(QStringLiteral("error.network_error"), {underlying})}; }
    static APIError decodingError(const QString &underlying)
    { return {Kind::decodingError, L(QStringLiteral("error.decoding_error"), {underlying})}; }
    static APIError serverError(const QString &message)
    { return {Kind::serverError, L(QStringLiteral("error.server_error"), {message}), message}; }
    static APIError invalidURL() { return {Kind::invalidURL, L(QStringLiteral("error.provider.invalid_url"))}; }
    static APIError authFailed() { return {Kind::authFailed, L(QStringLiteral("error.provider.auth_failed"))}; }
    static APIError noData() { return {Kind::noData, L(QStringLiteral("error.provider.no_data"))}; }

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
