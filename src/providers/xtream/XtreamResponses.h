#pragma once

#include "model/VodItem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace kalvane::xtream {

// Decoded player-API answers. Strict fields throw DecodingError when a value
// has another JSON kind; tolerant ones fall back to nothing.

struct UserInfo
{
    std::optional<QString> username;
    std::optional<QString> status;
    std::optional<QString> expDate;
    std::optional<QString> maxConnections;
    std::optional<QString> activeConnections;
    std::optional<QString> isTrial;
};

struct ServerInfo
{
    std::optional<QString> url;
    std::optional<QString> port;
};

struct AuthResponse
{
    std::optional<UserInfo> userInfo;
    std::optional<ServerInfo> serverInfo;
};

struct CategoryData
{
    QString categoryId;
    QString categoryName;
};

struct StreamData
{
    qint64 streamId = 0;
    QString name;
    std::optional<QString> streamIcon;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    std::optional<qint64> tvArchive;
    std::optional<qint64> tvArchiveDays;
    std::optional<QString> epgChannelId; // the id the server's XMLTV guide keys the channel by
    // Most panels send the archive depth (days) under this name instead.
    std::optional<qint64> tvArchiveDuration;
};

struct SeriesData
{
    qint64 seriesId = 0;
    QString name;
    std::optional<QString> cover;
    std::optional<QString> plot;
    std::optional<QString> releaseDate;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    std::optional<QString> rating;
};

struct EpisodeInfo
{
    std::optional<QString> plot;
    std::optional<QString> duration;
    std::optional<QString> movieImage;
};

struct EpisodeData
{
    std::optional<QString> id;
    std::optional<qint64> episodeNum;
    std::optional<QString> title;
    std::optional<QString> containerExtension;
    std::optional<EpisodeInfo> info;
};

struct SeriesInfoData
{
    std::optional<QString> name;
    std::optional<QString> cover;
    std::optional<QString> plot;
};

struct SeriesInfoResponse
{
    // The server's refusal ("error" a string); nothing else is read then.
    std::optional<QString> error;
    std::optional<SeriesInfoData> info;
    // Season key as sent, with its episodes, in the order of the JSON object.
    std::optional<QList<std::pair<QString, QList<EpisodeData>>>> episodes;
};

struct VodInfo
{
    std::optional<QString> name, plot, description, director, cast, rating, duration, genre, releaseDate;
};

struct VodMovieData
{
    std::optional<qint64> streamId;
    std::optional<QString> name, plot, description, director, cast, rating;
};

struct VodInfoResponse
{
    std::optional<VodInfo> info;
    std::optional<VodMovieData> movieData;
};

// Each throws DecodingError when the body is not JSON or not of the shape.
AuthResponse decodeAuthResponse(const QByteArray &body);
QList<CategoryData> decodeCategories(const QByteArray &body);
QList<StreamData> decodeStreams(const QByteArray &body);
QList<VodItem> decodeVodItems(const QByteArray &body);
QList<SeriesData> decodeSeriesList(const QByteArray &body);
SeriesInfoResponse decodeSeriesInfo(const QByteArray &body);
VodInfoResponse decodeVodInfo(const QByteArray &body);

// The same three lists one kept item at a time, as soon as it is read, so
// that a caller converting them never holds the whole list of raw items;
// `take` may move from the item. They throw as the decode forms do, possibly
// after some items were handed over.
// With Consumed::release the memory of the part already read goes back to
// the system as reading goes on, so that a big body and what it becomes are
// not held whole at once; only for a body no one else holds or reads after.
enum class Consumed { keep, release };
void readStreams(const QByteArray &body, const std::function<void(StreamData &)> &take,
                 Consumed consumed = Consumed::keep);
void readVodItems(const QByteArray &body, const std::function<void(VodItem &)> &take,
                  Consumed consumed = Consumed::keep);
void readSeriesList(const QByteArray &body, const std::function<void(SeriesData &)> &take,
                    Consumed consumed = Consumed::keep);
// How often the quoted member name occurs in a body: at least the number of
// items of a list keyed by it, for reserving.
qsizetype countMembers(QByteArrayView body, const char *key);

// The server's refusal: a JSON object whose "error" is a string.
std::optional<QString> errorReply(const QByteArray &body);

} // namespace kalvane::xtream
