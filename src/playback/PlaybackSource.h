#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "model/Movie.h"
#include "model/UserSource.h"
#include "playback/MovieProgress.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <optional>

namespace kalvane {

// What the player controller needs of the active source: playable addresses
// (each may throw a kalvane::Error), the source itself and its live channels.
// SourceManagerPlaybackSource is the real one.
class PlaybackSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlaybackSource() override = default;

    virtual QCoro::Task<QUrl> streamURL(Channel channel) = 0;
    virtual QCoro::Task<QUrl> catchupURL(Channel channel, EPGProgram program) = 0;
    virtual QCoro::Task<QUrl> movieStreamURL(Movie movie) = 0;
    virtual QCoro::Task<QUrl> episodeStreamURL(Episode episode) = 0;

    // The channel's address failed: the next streamURL asks afresh instead
    // of handing out a kept one.
    virtual void forgetStreamURL(const Channel &channel) { Q_UNUSED(channel); }

    virtual std::optional<UserSource> currentSource() const = 0;
    // Every live channel of the active source, in load order.
    virtual QList<Channel> liveChannels() const = 0;

    // The source (with its credentials) that a resume point was saved from;
    // by default the active source when it is of the same kind and address.
    virtual std::optional<UserSource> sourceFor(const ProgressSourceRef &ref) const
    {
        const auto current = currentSource();
        if (!current)
            return std::nullopt;
        const ProgressSourceRef mine = ProgressSourceRef::from(*current);
        if (mine.kind == ref.kind && (mine.sourceId == ref.sourceId || mine.server == ref.server))
            return current;
        return std::nullopt;
    }

signals:
    void liveChannelsChanged();
    void currentSourceChanged();
};

} // namespace kalvane
