/*
 * Helpers for the live cards: placeholder letters cut from a name or file name, progress geometry
 * clamped to its track, and filters that turn a refused address into an empty URL.
 */
#include "ui/live/LiveCardText.h"

#include "playback/SharedVLCPlayer.h"
#include "ui/app/PosterCache.h"

#include <algorithm>

namespace kalvane::livecards {

QString towerInitials(const QString &name)
{
    return name.left(2);
}

QString upperInitials(const QString &name)
{
    return name.left(2).toUpper();
}

QString logoInitials(const std::optional<QUrl> &logo)
{
    if (!logo)
        return QStringLiteral("TV");
    return logo->fileName().left(2).toUpper();
}

double progressFillWidth(double progress, double trackWidth)
{
    const double track = std::max(0.0, trackWidth);
    return std::clamp(progress, 0.0, 1.0) * track;
}

double glintOffset(double progress, double trackWidth)
{
    const double room = std::max(0.0, trackWidth - 20.0);
    // The glint is centred on the end of the fill: half way along a 200-wide track the fill is 100
    // and the offset 90. At progress 0 it stays at 0, at 1 it stops at 180.
    return std::clamp(progressFillWidth(progress, trackWidth) - 10.0, 0.0, room);
}

QUrl allowedLogoUrl(const std::optional<QUrl> &logo)
{
    if (!logo || !isAllowedImageUrl(*logo))
        return {};
    return *logo;
}

QUrl allowedPreviewUrl(const std::optional<QUrl> &preview)
{
    if (!preview || preview->scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0
        || !SharedVLCPlayer::isAllowedStreamUrl(*preview))
        return {};
    return *preview;
}

} // namespace kalvane::livecards
