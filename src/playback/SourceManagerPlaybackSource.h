/*
 * Binds the playback source interface to a source manager, an optional server registry and a
 * clock, none of which it owns.
 */
#pragma once

#include "playback/PlaybackSource.h"

#include <QPointer>

namespace kalvane {

class Clock;
class ServerManager;
class SourceManager;

// The controller's addresses come from the source manager; resume points of
// another server are matched against the server registry.
class SourceManagerPlaybackSource : public PlaybackSource
{
    Q_OBJECT
public:
    SourceManagerPlaybackSource(SourceManager *sources, ServerManager *servers = nullptr,
                                Clock *clock = nullptr, QObject *parent = nullptr);

    // Taken by value so that the coroutine keeps its own copy while it is suspended.
    QCoro::Task<QUrl> streamURL(Channel channel) override;
    void forgetStreamURL(const Channel &channel) override;
    QCoro::Task<QUrl> catchupURL(Channel channel, EPGProgram program) override;
    QCoro::Task<QUrl> movieStreamURL(Movie movie) override;
    QCoro::Task<QUrl> episodeStreamURL(Episode episode) override;
    std::optional<UserSource> currentSource() const override;
    QList<Channel> liveChannels() const override;
    std::optional<UserSource> sourceFor(const ProgressSourceRef &ref) const override;

private:
    QPointer<SourceManager> m_sources;
    QPointer<ServerManager> m_servers;
    // A plain pointer, unlike the two above: a clock passed in must outlive this object. Null
    // selects Clock::system().
    Clock *m_clock;
};

} // namespace kalvane
