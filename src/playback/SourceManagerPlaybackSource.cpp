/*
 * Forwards playback's requests for stream addresses, channels and the current source to the source
 * manager, and passes on two of its signals as its own. Once that manager is gone, the address
 * coroutines throw a translated error, while the plain getters return an empty result. sourceFor()
 * also searches the server registry, which may be absent.
 */
#include "playback/SourceManagerPlaybackSource.h"

#include "app/Clock.h"
#include "model/Error.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "app/LanguageManager.h"

namespace kalvane {

namespace {
Error noSource()
{
    return Error(L(QStringLiteral("error.playback.no_source")));
}
} // namespace

SourceManagerPlaybackSource::SourceManagerPlaybackSource(SourceManager *sources, ServerManager *servers,
                                                         Clock *clock, QObject *parent)
    : PlaybackSource(parent), m_sources(sources), m_servers(servers),
      m_clock(clock ? clock : Clock::system())
{
    connect(sources, &SourceManager::channelsChanged, this, &PlaybackSource::liveChannelsChanged);
    connect(sources, &SourceManager::currentSourceChanged, this, &PlaybackSource::currentSourceChanged);
}

QCoro::Task<QUrl> SourceManagerPlaybackSource::streamURL(Channel channel)
{
    // Thrown inside the coroutine, so the caller receives the error when it awaits the task, not
    // from the call itself.
    if (!m_sources)
        throw noSource();
    co_return co_await m_sources->getStreamURL(std::move(channel));
}

void SourceManagerPlaybackSource::forgetStreamURL(const Channel &channel)
{
    if (m_sources)
        m_sources->forgetStreamURL(channel);
}

QCoro::Task<QUrl> SourceManagerPlaybackSource::catchupURL(Channel channel, EPGProgram program)
{
    if (!m_sources)
        throw noSource();
    co_return co_await m_sources->catchupURL(std::move(channel), std::move(program));
}

QCoro::Task<QUrl> SourceManagerPlaybackSource::movieStreamURL(Movie movie)
{
    if (!m_sources)
        throw noSource();
    co_return co_await m_sources->getMovieStreamURL(std::move(movie));
}

QCoro::Task<QUrl> SourceManagerPlaybackSource::episodeStreamURL(Episode episode)
{
    if (!m_sources)
        throw noSource();
    co_return co_await m_sources->getEpisodeStreamURL(std::move(episode));
}

std::optional<UserSource> SourceManagerPlaybackSource::currentSource() const
{
    return m_sources ? m_sources->currentSource() : std::nullopt;
}

QList<Channel> SourceManagerPlaybackSource::liveChannels() const
{
    return m_sources ? m_sources->channels() : QList<Channel>();
}

std::optional<UserSource> SourceManagerPlaybackSource::sourceFor(const ProgressSourceRef &ref) const
{
    // An answer from the base class wins and spares the walk through the registry.
    if (auto current = PlaybackSource::sourceFor(ref))
        return current;
    if (!m_servers)
        return std::nullopt;
    for (const Server &server : m_servers->servers()) {
        const auto source = ServerManager::makeSource(server, m_clock->now());
        // A server that yields no source is skipped and the search goes on.
        if (!source)
            continue;
        const ProgressSourceRef candidate = ProgressSourceRef::from(*source);
        // Both sides are compared as ProgressSourceRef, by kind and server alone. If two
        // registered servers agree in both, the first in registry order is returned.
        if (candidate.kind == ref.kind && candidate.server == ref.server)
            return source;
    }
    return std::nullopt;
}

} // namespace kalvane
