#include "providers/stalker/StalkerAPI.h"

namespace kalvane {

QString StalkerAPIError::errorDescription(Kind kind)
{
    switch (kind) {
    case Kind::invalidURL: return QStringLiteral("Invalid URL");
    case Kind::authFailed: return QStringLiteral("Authentication failed");
    case Kind::noData: return QStringLiteral("No data received");
    case Kind::invalidStreamFormat: return QStringLiteral("Invalid stream format");
    case Kind::streamNotAvailable: return QStringLiteral("Stream not available");
    case Kind::missingStreamId: return QStringLiteral("Missing stream ID");
    case Kind::tokenExpired: return QStringLiteral("Token expired");
    case Kind::parsingError: return QStringLiteral("Parsing error");
    }
    return QString();
}

} // namespace kalvane
