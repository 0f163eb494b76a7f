#pragma once

#include "model/Channel.h"
#include "model/Movie.h"
#include "model/VodItem.h"
#include "providers/http/UrlParseCache.h"
#include "providers/xtream/APIError.h"
#include "providers/xtream/VodEnrichment.h"
#include "providers/xtream/XtreamAccountInfo.h"
#include "providers/xtream/XtreamResponses.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <optional>

namespace kalvane {

class NetworkManager;

// Client of the Xtream Codes player API. Holds no state of its own: every
// operation gets the credentials and the server URL (always last), so one
// instance serves any server and any number of calls at once. Big answers
// are decoded and converted on the thread pool; results come back on the
// calling thread.
//
// Failures: APIError (invalidURL, serverError), NetworkError for transport
// failures and DecodingError for bodies that do not decode, each unwrapped.
class XtreamAPI
{
public:
    using CategoryMap = QHash<QString, QString>; // category id -> name

    using AuthResponse = xtream::AuthResponse;
    using CategoryData = xtream::CategoryData;
    using StreamData = xtream::StreamData;
    using SeriesData = xtream::SeriesData;
    using EpisodeData = xtream::EpisodeData;
    using EpisodeInfo = xtream::EpisodeInfo;
    using SeriesInfoResponse = xtream::SeriesInfoResponse;
    using VodInfoResponse = xtream::VodInfoResponse;

    // The credentials as they go into URLs, with the server URL as given.
    struct EncodedAccount
    {
        QString serverURL;
        QString username; // encodeCredential of the user name
        QString password; // encodeCredential of the password
    };

    // Reused parsers and id source while one list of one account is converted.
    struct ConversionContext
    {
        UrlParseCache streams;
        UrlParseCache images;
        UuidSource ids;
        // One copy of each category id, shared by the items of its category.
        QHash<QString, OptionalText> categoryIds;
        // What a channel takes from its category name, held once per name.
        struct CategoryTexts
        {
            OptionalText country;
            OptionalText language;
            OptionalText name;
        };
        QHash<QString, CategoryTexts> categoryTexts;
        // The scheme and host of the stream and image addresses kept as
        // text, each held once for a run of addresses that share it.
        UrlText::Start streamStart;
        UrlText::Start imageStart;
        // The live address up to the stream id, once one came back from the
        // full reading with its id as written.
        UrlText::Start liveStart;
        // The same for movie addresses, before the id and extension.
        UrlText::Start movieStart;
        // The start of logo addresses that came back as written, as text
        // and as held for the addresses.
        QString plainImageText;
        UrlText::Start plainImageStart;
    };

    // nullptr: NetworkManager::shared().
    explicit XtreamAPI(NetworkManager *network = nullptr);

    NetworkManager *network() const;

    // None when the answer carries no "user_info".
    QCoro::Task<std::optional<XtreamAccountInfo>> fetchAccountInfo(QString username, QString password,
                                                                   QString serverURL) const;
    // Throw only invalidURL; every other failure gives an empty map.
    QCoro::Task<CategoryMap> fetchLiveCategories(QString username, QString password, QString serverURL) const;
    QCoro::Task<CategoryMap> fetchVODCategories(QString username, QString password, QString serverURL) const;
    // Never throws.
    QCoro::Task<CategoryMap> fetchSeriesCategories(QString username, QString password, QString serverURL) const;

    QCoro::Task<QList<Channel>> fetchLiveStreams(QString username, QString password, QString serverURL) const;
    QCoro::Task<QList<Movie>> fetchVODStreams(QString username, QString password, QString serverURL) const;
    QCoro::Task<QList<Series>> fetchSeries(QString username, QString password, QString serverURL) const;
    QCoro::Task<QList<Season>> fetchSeriesInfo(qint64 seriesId, QString username, QString password,
                                               QString serverURL) const;
    // Never throws; none for an id that is no integer and for any failure.
    QCoro::Task<std::optional<VodEnrichment>> fetchVodInfo(QString vodId, QString username, QString password,
                                                           QString serverURL) const;

    // "%", "&", "+", "=", "?", "@", space and "#" percent-encoded, in that order.
    static QString encodeCredential(const QString &text);
    // A credential or server-sent id as one URL path segment: also "/" and
    // the other characters that would end or change the segment are encoded.
    static QString encodePathSegment(const QString &text);

    // The player-API URL text: server URL as given + "/player_api.php?username=…&password=…" + action.
    static QString requestURLText(const QString &username, const QString &password, const QString &serverURL,
                                  const QString &action = {});

    // Conversions (no state).
    static std::optional<Channel> convertStream(const StreamData &stream, const CategoryMap &categories,
                                                const EncodedAccount &account, ConversionContext *context = nullptr);
    static std::optional<Movie> convertMovie(const VodItem &item, const CategoryMap &categories,
                                             const EncodedAccount &account, ConversionContext *context = nullptr);
    static Series convertSeries(const SeriesData &series, const CategoryMap &categories,
                                ConversionContext *context = nullptr);
    static std::optional<Episode> convertEpisode(const EpisodeData &episode, const EncodedAccount &account,
                                                 ConversionContext *context = nullptr);
    static QList<Season> convertSeasons(const SeriesInfoResponse &response, const EncodedAccount &account);

    static std::optional<QString> countryFromCategory(const QString &categoryName);
    static std::optional<QString> languageFromCategory(const QString &categoryName,
                                                       const std::optional<QString> &country);
    static bool isHDName(const QString &name);
    static std::optional<Resolution> resolutionFromName(const QString &name);
    static QStringList parseGenres(const std::optional<QString> &genre);
    // "120 min" -> 120, "01:45:00" -> 105, "1h 30m" -> 90, "90" -> 90.
    static std::optional<qint64> parseDurationMinutes(const std::optional<QString> &duration);

    // Decodes and converts a get_vod_streams body (what fetchVODStreams does
    // after its requests). Throws APIError::serverError or DecodingError.
    // The body is let go once decoded: pass it moved when it is big.
    static QList<Movie> moviesFromBody(QByteArray body, const CategoryMap &categories,
                                       const EncodedAccount &account);
    static QList<Channel> channelsFromBody(QByteArray body, const CategoryMap &categories,
                                           const EncodedAccount &account);
    static QList<Series> seriesFromBody(QByteArray body, const CategoryMap &categories);

private:
    NetworkManager *m_network;
};

} // namespace kalvane
