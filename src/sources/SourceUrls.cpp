/*
 * Turns a channel, movie, episode, programme or series into the address a player can open, or into
 * its list of seasons, according to the kind of the current source. The coroutines copy the
 * current source, branch on its type, and then either return an address the item already carries,
 * build one for an Xtream server, or ask the Stalker client and wait for it. The two static Xtream
 * builders share `segment` and `strictUrl`; they return nullopt for a malformed address, which the
 * callers turn into an exception. With no current source, every coroutine throws.
 */
#include "sources/SourceManager.h"

#include "app/SettingsStore.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/xtream/XtreamAPI.h"

#include <QFileInfo>
#include <QTimeZone>

namespace kalvane {

namespace {

// One path segment: everything but the unreserved characters is escaped, so a
// "/", "#", "?" or "%" in a password cannot change the address.
QString segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<QUrl> strictUrl(const QString &text)
{
    // StrictMode refuses malformed text instead of repairing it. The scheme is tested apart
    // because a server address typed without one can still parse as a valid relative URL.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> SourceManager::xtreamLiveURL(const QString &serverURL, const QString &username,
                                                 const QString &password, const QString &streamId)
{
    return strictUrl(serverURL + QStringLiteral("/live/") + segment(username) + QLatin1Char('/') + segment(password)
                     + QLatin1Char('/') + segment(streamId) + QStringLiteral(".m3u8"));
}

std::optional<QUrl> SourceManager::xtreamCatchupURL(const QString &serverURL, const QString &username,
                                                    const QString &password, const Channel &channel,
                                                    const EPGProgram &program, int offsetHours,
                                                    const std::optional<QString> &storedExtension)
{
    // The start time is written in the server's local time. With an offset of 2, a programme
    // starting at 18:30 UTC gives "20-30" as its time part. An offset beyond the range Qt accepts
    // makes the zone invalid, and UTC is used instead.
    QTimeZone zone(offsetHours * 3600);
    if (!zone.isValid())
        zone = QTimeZone::utc();
    // A live channel ending in "m3u8" or "ts" asks for "ts" and ignores the stored setting; only
    // another suffix, or none, lets the setting decide.
    const QString suffix = QFileInfo(channel.streamURL.path()).suffix().toLower();
    QString extension;
    if (suffix == QLatin1String("m3u8") || suffix == QLatin1String("ts"))
        extension = QStringLiteral("ts");
    else
        extension = storedExtension.value_or(QStringLiteral("ts"));
    const QString start = program.start.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    // Integer division drops a partial minute: 1,799 seconds become 29.
    const qint64 minutes = program.start.secsTo(program.end) / 60;
    const QString streamId = channel.streamId.value_or(QStringLiteral("0"));
    return strictUrl(serverURL + QStringLiteral("/timeshift/") + segment(username) + QLatin1Char('/')
                     + segment(password) + QLatin1Char('/') + QString::number(minutes) + QLatin1Char('/') + start
                     + QLatin1Char('/') + segment(streamId) + QLatin1Char('.') + segment(extension));
}

QString SourceManager::stalkerMovieId(const QUrl &videoURL)
{
    // The id is everything after the last "/vod/", whose length is the 5 skipped: "/vod/12" gives
    // "12", and further slashes or a query stay in it. Without that marker the last path component
    // is taken, extension included.
    const QString text = videoURL.toString();
    const int at = text.lastIndexOf(QLatin1String("/vod/"));
    if (at >= 0)
        return text.mid(at + 5);
    return QFileInfo(videoURL.path()).fileName();
}

QCoro::Task<QUrl> SourceManager::getStreamURL(Channel channel)
{
    // This copy sits in the coroutine frame, so what it holds lives until the awaited call has
    // finished, even if the member is replaced meanwhile.
    const auto keepClients = m_clients;
    if (!m_currentSource)
        throw StalkerAPIError(StalkerAPIError::Kind::noData);
    // Copied because the pointers from `asStalker` and `asXtream` point into it, while the member
    // may change during a wait.
    const UserSource source = *m_currentSource;
    if (source.type.asM3U() || source.type.asM3UFile())
        co_return channel.streamURL.toUrl();
    if (auto s = source.type.asStalker())
        co_return co_await m_stalker->channelStreamURL(channel, s->macAddress, s->portalURL);
    const auto *x = source.type.asXtream();
    if (!channel.streamId)
        throw StalkerAPIError(StalkerAPIError::Kind::invalidURL);
    const auto url = xtreamLiveURL(x->serverURL, x->username, x->password, *channel.streamId);
    if (!url)
        throw StalkerAPIError(StalkerAPIError::Kind::invalidURL);
    co_return *url;
}

void SourceManager::forgetStreamURL(const Channel &channel)
{
    // Only the Stalker client is told. For the other kinds `getStreamURL` works out the address
    // afresh from the source and the channel on each call.
    if (m_currentSource && m_currentSource->type.asStalker())
        m_stalker->forgetChannelLink(channel);
}

QCoro::Task<QUrl> SourceManager::getMovieStreamURL(Movie movie)
{
    const auto keepClients = m_clients;
    if (!m_currentSource)
        throw StalkerAPIError(StalkerAPIError::Kind::noData);
    const UserSource source = *m_currentSource;
    const auto *s = source.type.asStalker();
    if (!s)
        co_return movie.videoURL;
    // Worked out before any waiting, for use when the movie has no command or its link request
    // throws.
    const QString movieId = stalkerMovieId(movie.videoURL);
    if (movie.originalCmd && !movie.originalCmd->isEmpty()) {
        // C++ does not allow `co_await` inside a catch handler, so the failure is only noted there
        // and the second request is made after it. A link that comes back without an exception is
        // returned as it is.
        bool failed = false;
        QUrl link;
        try {
            const QString cmd = *movie.originalCmd;
            const QString type = QStringLiteral("vod");
            link = co_await m_stalker->createLink(cmd, type);
        } catch (const std::exception &) {
            failed = true; // fall back to the movie id
        }
        if (!failed)
            co_return link;
    }
    co_return co_await m_stalker->vodStreamURL(movieId, s->macAddress);
}

QCoro::Task<QUrl> SourceManager::getEpisodeStreamURL(Episode episode)
{
    const auto keepClients = m_clients;
    if (!m_currentSource)
        throw StalkerAPIError(StalkerAPIError::Kind::noData);
    const UserSource source = *m_currentSource;
    if (auto s = source.type.asStalker())
        co_return co_await m_stalker->episodeStreamURLDeprecated(episode.fileId, s->macAddress);
    co_return episode.videoURL;
}

QCoro::Task<QUrl> SourceManager::catchupURL(Channel channel, EPGProgram program)
{
    // Nothing is awaited here, so the settings and the source are read in one go. Only Xtream
    // sources have catch-up; without a stored offset the start time is written in UTC.
    if (!m_currentSource)
        throw SourceManagerError(SourceManagerError::noSource);
    const UserSource source = *m_currentSource;
    const auto *x = source.type.asXtream();
    if (!x)
        throw SourceManagerError(SourceManagerError::catchupNotSupported);
    const int offset = int(m_store->intValue(QStringLiteral("catchupTimezoneOffset")).value_or(0));
    const auto extension = m_store->stringValue(QStringLiteral("catchupExtension"));
    const auto url = xtreamCatchupURL(x->serverURL, x->username, x->password, channel, program, offset, extension);
    if (!url)
        throw SourceManagerError(SourceManagerError::invalidCatchupURL);
    co_return *url;
}

QCoro::Task<QList<Season>> SourceManager::loadSeasons(Series series)
{
    const auto keepClients = m_clients;
    if (!m_currentSource)
        throw StalkerAPIError(StalkerAPIError::Kind::noData);
    const UserSource source = *m_currentSource;
    // A series without an id has no seasons to ask for and yields an empty list, whereas a missing
    // source is an error.
    if (!series.seriesId)
        co_return QList<Season>{};
    if (auto x = source.type.asXtream())
        co_return co_await m_xtream->fetchSeriesInfo(*series.seriesId, x->username, x->password, x->serverURL);
    if (auto s = source.type.asStalker())
        co_return co_await m_stalker->loadEpisodes(*series.seriesId, s->macAddress, s->portalURL);
    co_return QList<Season>{};
}

} // namespace kalvane
