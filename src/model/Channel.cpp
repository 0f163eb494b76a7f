/*
 * Maps the channel enums to fixed texts and back, and defines when two channels or two categories
 * are equal. Each reading function runs through its enum's values and compares with toText, so
 * both directions share one spelling. Equality goes member by member through the helpers of
 * Compare.h, and comparing categories compares their channels with the Channel operator.
 */
#include "model/Channel.h"

#include "model/Compare.h"

namespace kalvane {

QString toText(StreamType t)
{
    switch (t) {
    case StreamType::live: return QStringLiteral("live");
    case StreamType::vod: return QStringLiteral("vod");
    case StreamType::series: return QStringLiteral("series");
    }
    // Reached only when t holds a number outside the enum, for instance after a cast; the result
    // is then a null string.
    return {};
}

QString toText(Resolution r)
{
    switch (r) {
    case Resolution::sd: return QStringLiteral("SD");
    case Resolution::hd: return QStringLiteral("HD");
    case Resolution::fhd: return QStringLiteral("FHD");
    case Resolution::uhd: return QStringLiteral("UHD");
    case Resolution::qhd: return QStringLiteral("QHD");
    }
    return {};
}

QString toText(CatchupType t)
{
    switch (t) {
    case CatchupType::stalker: return QStringLiteral("stalker");
    case CatchupType::flussonic: return QStringLiteral("flussonic");
    case CatchupType::nimble: return QStringLiteral("nimble");
    case CatchupType::xtream: return QStringLiteral("xtream");
    }
    return {};
}

std::optional<StreamType> streamTypeFromText(const QString &text)
{
    // A new enum value must be added to this list as well as to toText, or its text could be
    // written but not read back. The match is exact: "live" gives StreamType::live, "Live" gives
    // nothing.
    for (auto t : {StreamType::live, StreamType::vod, StreamType::series})
        if (toText(t) == text)
            return t;
    return std::nullopt;
}

std::optional<Resolution> resolutionFromText(const QString &text)
{
    for (auto r : {Resolution::sd, Resolution::hd, Resolution::fhd, Resolution::uhd, Resolution::qhd})
        if (toText(r) == text)
            return r;
    return std::nullopt;
}

std::optional<CatchupType> catchupTypeFromText(const QString &text)
{
    for (auto t : {CatchupType::stalker, CatchupType::flussonic, CatchupType::nimble, CatchupType::xtream})
        if (toText(t) == text)
            return t;
    return std::nullopt;
}

bool operator==(const Channel &a, const Channel &b)
{
    // The id comes first, so channels with different ids are told apart without reading any text.
    // isFavorite counts too: copies that differ just in that flag are unequal.
    return a.id == b.id
        && textEquals(a.name, b.name)
        && urlEquals(a.logoURL, b.logoURL)
        && urlEquals(a.streamURL, b.streamURL)
        && textEquals(a.category, b.category)
        && textEquals(a.epgId, b.epgId)
        && textEquals(a.originalCmd, b.originalCmd)
        && textEquals(a.streamId, b.streamId)
        && textEquals(a.country, b.country)
        && textEquals(a.language, b.language)
        && a.isHD == b.isHD
        && textEquals(a.groupId, b.groupId)
        && textEquals(a.groupName, b.groupName)
        && a.streamType == b.streamType
        && a.bitrate == b.bitrate
        && a.resolution == b.resolution
        && a.catchupSupported == b.catchupSupported
        && a.catchupDays == b.catchupDays
        && a.catchupType == b.catchupType
        && textEquals(a.containerExtension, b.containerExtension)
        && urlEquals(a.previewURL, b.previewURL)
        && a.isFavorite == b.isFavorite;
}

bool operator==(const Category &a, const Category &b)
{
    // Channels are compared in order, and only once id, name and icon agree.
    return a.id == b.id && textEquals(a.name, b.name) && textEquals(a.icon, b.icon)
        && listEquals(a.channels, b.channels);
}

} // namespace kalvane
