/*
 * Maps a device or an error to what callers show or request: a type label, an icon name, the
 * description URL to start with, and readable error text. Label parsing compares against the same
 * function that produces the labels, so the two directions can't drift apart. Icon and location
 * are chosen by ordered tests in which the first match wins, so the order of the tests is part of
 * the result. No state is kept here.
 */
#include "cast/CastDevice.h"
#include "app/LanguageManager.h"

namespace kalvane {

QString castDeviceTypeRawValue(CastDeviceType type)
{
    switch (type) {
    case CastDeviceType::chromecast: return QStringLiteral("Chromecast");
    case CastDeviceType::airplay: return QStringLiteral("AirPlay");
    case CastDeviceType::dlna: return QStringLiteral("DLNA/UPnP");
    case CastDeviceType::unknown: break;
    }
    // Reached for unknown and for a value outside the enum. With no default label, the compiler
    // can warn when a new enumerator has no case.
    return QStringLiteral("Media Renderer");
}

bool castDeviceTypeFromRawValue(const QString &text, CastDeviceType *type)
{
    // A new enumerator must be added to this list as well, or its label will not parse back.
    for (CastDeviceType t : {CastDeviceType::chromecast, CastDeviceType::airplay, CastDeviceType::dlna,
                             CastDeviceType::unknown}) {
        if (castDeviceTypeRawValue(t) == text) {
            // The output may be null when the caller only wants to know whether the text is a
            // label. It is left untouched when nothing matches.
            if (type)
                *type = t;
            return true;
        }
    }
    return false;
}

namespace {
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (text.contains(QLatin1String(w)))
            return true;
    return false;
}
} // namespace

QString CastDevice::iconName() const
{
    // Specific names come before general ones: "Apple TV" and "Fire TV Stick" both contain "tv"
    // and would otherwise get the plain TV icon. The type alone decides only when no name test
    // matches, apart from AirPlay, which is tested together with "apple".
    const QString n = name.toLower();
    if (n.contains(QLatin1String("chromecast")))
        return QStringLiteral("tv.and.mediabox");
    if (n.contains(QLatin1String("apple")) || type == CastDeviceType::airplay)
        return QStringLiteral("airplayvideo");
    if (containsAny(n, {"roku", "fire", "stick"}))
        return QStringLiteral("rectangle.on.rectangle");
    if (containsAny(n, {"xbox", "playstation"}))
        return QStringLiteral("gamecontroller");
    if (containsAny(n, {"shield", "nvidia"}))
        return QStringLiteral("server.rack");
    if (containsAny(n, {"tv", "webos", "tizen"}))
        return QStringLiteral("tv");
    if (containsAny(n, {"kodi", "plex"}))
        return QStringLiteral("play.rectangle");
    if (type == CastDeviceType::chromecast)
        return QStringLiteral("tv.and.mediabox");
    if (type == CastDeviceType::dlna)
        return QStringLiteral("tv");
    return QStringLiteral("rectangle.connected.to.line.below");
}

QString CastDevice::bestLocation() const
{
    // Each pass scans the whole list before a weaker pattern gets its turn. With a port 1477
    // location first and a port 9197 "dmr" location second, the second one is returned.
    for (const QString &l : allLocations)
        if (l.contains(QLatin1String("9197")) && l.contains(QLatin1String("dmr")))
            return l;
    for (const QString &l : allLocations)
        if (l.contains(QLatin1String(":1037")) || l.contains(QLatin1String(":1477")))
            return l;
    for (const QString &l : allLocations)
        if (l.toLower().contains(QLatin1String("dmr")))
            return l;
    return url;
}

QString DLNAError::errorDescription() const
{
    // Only soapError puts the HTTP status into its text; network returns the text it was built
    // with, unchanged.
    switch (m_kind) {
    case Kind::soapError: return L(QStringLiteral("error.cast.soap"), {m_status});
    case Kind::invalidURL: return L(QStringLiteral("error.cast.invalid_url"));
    case Kind::invalidResponse: return L(QStringLiteral("error.cast.invalid_response"));
    case Kind::noStreamURL: return L(QStringLiteral("error.cast.no_stream"));
    case Kind::avTransportNotFound: return L(QStringLiteral("error.cast.no_avtransport"));
    case Kind::didNotStartPlaying: return L(QStringLiteral("error.cast.not_playing"));
    case Kind::network: return m_text;
    }
    return m_text;
}

} // namespace kalvane
