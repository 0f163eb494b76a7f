#pragma once

#include "model/UserSource.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace kalvane {

// Where a resume point came from, without any secret: enough to find the
// source again in the server registry and rebuild its playable address.
struct ProgressSourceRef
{
    QString sourceId; // uuidText of the UserSource
    QString kind;     // "xtream", "stalker", "m3u" or "m3uFile"
    QString server;   // server, portal or playlist address, credentials masked

    static ProgressSourceRef from(const UserSource &source);
    bool operator==(const ProgressSourceRef &) const = default;
};

// The catalogue category of what a point was saved for, so a locked
// category's points can be left out of lists without the catalogue.
struct ProgressCategory
{
    QString kind; // "vod" or "series"
    QString id;   // may be empty
    QString name; // may be empty

    bool operator==(const ProgressCategory &) const = default;
};

// One resume point of a movie or an episode. Times are seconds.
struct MovieProgress
{
    QString key;
    double position = 0;
    double duration = 0;
    QDateTime lastWatched;
    double percentage = 0;
    QString title;
    std::optional<QUrl> posterURL;
    // The address that played, with credentials masked ("***").
    std::optional<QUrl> videoURL;
    std::optional<ProgressSourceRef> source;
    // Stream id of a movie or episode id, when known.
    std::optional<QString> itemId;
    std::optional<ProgressCategory> category;
    // The provider's id of the series an episode belongs to; none for a movie.
    std::optional<QString> seriesId;

    // "mm:ss" below an hour, else "h:mm:ss".
    QString formattedPosition() const;
    QString formattedDuration() const;
    // Localised "N min left" style text.
    QString remainingText() const;

    QJsonObject toJson() const;
    // Throws DecodingError when a member is missing, of the wrong type or not finite.
    static MovieProgress fromJson(const QJsonObject &object);

    // The playable address for `source` (which carries the credentials):
    // masked path segments and query values are filled in again. None when
    // the address cannot be rebuilt (a portal token, an unknown secret).
    std::optional<QUrl> playableUrl(const std::optional<UserSource> &source) const;

    bool operator==(const MovieProgress &) const = default;
};

// "%02d:%02d" below an hour, "%d:%02d:%02d" from an hour on; whole seconds.
QString formatProgressTime(double seconds);

} // namespace kalvane
