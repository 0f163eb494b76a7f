/*
 * Stands in for the playback engine, the address source and the platform player, so that playback
 * logic can be tested without media or a network. A test sets public fields, which the overridden
 * getters return, and calls the publish methods when a change must also be signalled; writing a
 * field directly emits nothing. In the other direction, calls from the code under test are counted
 * or appended to lists for the test to compare. The source's fetches are coroutines that count the
 * call, wait for the set delay, and then return an address or throw.
 */
#pragma once

#include "model/Error.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackSource.h"
#include "playback/PlatformPlayer.h"

#include <QCoro/QCoroTimer>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>

namespace kalvane::test {

// A built-in engine whose state the test sets by hand.
class FakeEngine : public PlaybackEngine
{
    Q_OBJECT
public:
    using PlaybackEngine::PlaybackEngine;

    // Records the request, but changes the playing state only if autoPlay is set; otherwise the
    // test decides when playback begins. With autoPlay and failOnPlay both set, playing is still
    // true when the stop signal arrives.
    void play(const QUrl &url, bool muted, double volume) override
    {
        played.append(url);
        lastMuted = muted;
        lastVolume = volume;
        if (autoPlay)
            playing = true;
        // A stream that cannot be opened: the engine clears its text for the
        // new media, then reports the break (with failText) at once.
        if (failOnPlay) {
            err.reset();
            // Queued, so play() returns to its caller before the stop is signalled. failText is
            // read when the queued call runs, not when play() is called, and the call is dropped
            // if the engine is destroyed first.
            QMetaObject::invokeMethod(this, [this] {
                err = failText;
                emit unexpectedStop();
            }, Qt::QueuedConnection);
        }
    }
    // Resets only these three states and emits no signal. The error, the times, the tracks and
    // playerPlaying keep their values, so a test that needs them cleared must do it itself.
    void stop() override
    {
        ++stops;
        playing = false;
        loading = false;
        streamCls = StreamClass::live;
    }
    // Pausing and resuming touch only playerPlaying; isPlaying() reads a separate flag and does
    // not change with them.
    void pauseByUser() override { ++pauses; playerPlaying = false; }
    void resumeByUser() override { ++resumes; playerPlaying = true; }
    bool playerIsPlaying() const override { return playerPlaying; }
    bool isPlaying() const override { return playing; }
    bool isLoading() const override { return loading; }
    void setLoading(bool l) override { loading = l; }
    bool hasVideoOutput() const override { return videoOutput; }
    qint64 currentTimeMs() const override { return timeMs; }
    qint64 durationMs() const override { return lengthMs; }
    float position() const override { return pos; }
    std::optional<QString> error() const override { return err; }
    StreamClass streamClass() const override { return streamCls; }
    void setStreamClass(StreamClass c) override { streamCls = c; }
    bool isVOD() const override { return vod; }
    void setIntentionalRestart(bool r) override { intentionalRestart = r; }
    void seekToPosition(float f) override { seeks.append(f); }
    QList<TrackInfo> audioTracks() const override { return tracks; }
    int currentAudioTrackIndex() const override { return currentTrack; }
    // Only notes the request. The current index stays as it was until the test calls
    // publishTrackIndex, which allows for an engine that switches late or not at all.
    void selectAudioTrack(int id) override { selectedTracks.append(id); }
    void refreshAudioTracks() override { ++audioRefreshes; }
    QList<SubtitleTrack> embeddedSubtitleTracks() const override { return subtitleTracks; }
    bool hasEmbeddedSubtitles() const override { return !subtitleTracks.isEmpty(); }
    int currentSubtitleTrackIndex() const override { return currentSubtitle; }
    // Unlike the audio selection, this takes effect at once: the index changes and the signal is
    // emitted before the call returns.
    void selectSubtitleTrack(int id) override
    {
        selectedSubtitleTracks.append(id);
        publishSubtitleIndex(id);
    }

    // The value is stored before the signal goes out, here and in the other publish methods, so a
    // directly connected slot reads the new state.
    void publishTracks(const QList<TrackInfo> &list) { tracks = list; emit audioTracksChanged(); }
    void publishTrackIndex(int id) { currentTrack = id; emit currentAudioTrackIndexChanged(); }
    // Leaves playing and err alone; a test that wants an error text with the stop sets err
    // beforehand.
    void raiseUnexpectedStop() { emit unexpectedStop(); }
    void publishSubtitleTracks(const QList<SubtitleTrack> &list)
    {
        subtitleTracks = list;
        emit embeddedSubtitleTracksChanged();
    }
    void publishSubtitleIndex(int id)
    {
        currentSubtitle = id;
        emit currentSubtitleTrackIndexChanged();
    }
    void publishTime(qint64 ms)
    {
        timeMs = ms;
        emit currentTimeChanged();
    }

    bool autoPlay = false;
    bool failOnPlay = false;
    std::optional<QString> failText;
    bool playing = false;
    bool playerPlaying = false;
    bool loading = false;
    bool videoOutput = false;
    qint64 timeMs = 0;
    qint64 lengthMs = 0;
    float pos = 0;
    std::optional<QString> err;
    StreamClass streamCls = StreamClass::live;
    bool vod = false;
    bool intentionalRestart = false;
    QList<TrackInfo> tracks;
    int currentTrack = -1;
    QList<SubtitleTrack> subtitleTracks;
    int currentSubtitle = -1;
    QList<int> selectedSubtitleTracks;

    QList<QUrl> played;
    bool lastMuted = false;
    // Stays at -1 until the first play(), which sets it apart from a requested volume of 0.
    double lastVolume = -1;
    int stops = 0;
    int pauses = 0;
    int resumes = 0;
    int audioRefreshes = 0;
    QList<float> seeks;
    QList<int> selectedTracks;
};

// A source that hands out addresses from a function; a thrown Error fails the fetch.
class FakeSource : public PlaybackSource
{
    Q_OBJECT
public:
    using PlaybackSource::PlaybackSource;

    // The channel is passed by value because the coroutine may be suspended in pause() while the
    // caller's object goes away. A channel without a stream id is addressed by its name.
    QCoro::Task<QUrl> streamURL(Channel channel) override
    {
        // Counted before the wait, so fetches that later fail are included.
        ++streamCalls;
        co_await pause();
        co_return urlFor(QStringLiteral("live"), channel.streamId.value_or(channel.name));
    }
    QCoro::Task<QUrl> catchupURL(Channel channel, EPGProgram) override
    {
        ++catchupCalls;
        co_await pause();
        co_return urlFor(QStringLiteral("catchup"), channel.name);
    }
    QCoro::Task<QUrl> movieStreamURL(Movie movie) override
    {
        ++movieCalls;
        co_await pause();
        // Checked after the wait, so a failure set while the fetch is under way still applies.
        // Movies and episodes return their own address and do not pass through urlFor, so urlMaker
        // has no effect on them.
        if (failWith)
            throw Error(*failWith);
        co_return movie.videoURL;
    }
    QCoro::Task<QUrl> episodeStreamURL(Episode episode) override
    {
        ++episodeCalls;
        co_await pause();
        if (failWith)
            throw Error(*failWith);
        co_return episode.videoURL;
    }
    std::optional<UserSource> currentSource() const override { return source; }
    QList<Channel> liveChannels() const override { return channels; }

    // The fetch takes delayMs; a source destroyed meanwhile fails it.
    QCoro::Task<> pause()
    {
        if (delayMs <= 0)
            co_return;
        // The guarded pointer lives in the coroutine and so survives the source. After the sleep
        // it tells whether the source still exists; the throw ends the calling fetch before that
        // touches a member of a destroyed object.
        QPointer<FakeSource> self(this);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        if (!self)
            throw Error(QStringLiteral("source gone"));
    }

    // A set failure wins over urlMaker, and urlMaker over the default. By default, kind "live" and
    // id "7" give the path /live/7.ts on the local machine.
    QUrl urlFor(const QString &kind, const QString &id)
    {
        if (failWith)
            throw Error(*failWith);
        if (urlMaker)
            return urlMaker(kind, id);
        return QUrl(QStringLiteral("http://127.0.0.1:9/%1/%2.ts").arg(kind, id));
    }
    void setChannels(const QList<Channel> &list) { channels = list; emit liveChannelsChanged(); }

    std::function<QUrl(const QString &, const QString &)> urlMaker;
    std::optional<QString> failWith;
    std::optional<UserSource> source;
    QList<Channel> channels;
    int delayMs = 0;
    int streamCalls = 0;
    int catchupCalls = 0;
    int movieCalls = 0;
    int episodeCalls = 0;
};

// A platform player that only records what it was told.
class FakePlatformPlayer : public PlatformPlayer
{
    Q_OBJECT
public:
    // Starting sets its own flag and does not count as a play(), so plays holds only the explicit
    // calls.
    void start(const QUrl &u, double v) override { url = u; volume = v; started = true; }
    void play() override { ++plays; }
    void pause() override { ++pauses; }
    void seek(double s) override { seeks.append(s); }

    void observe(double seconds, double duration) { emit timeObserved(seconds, duration); }
    void finish() { emit finished(); }
    void fail() { emit failed(QStringLiteral("broken")); }

    QUrl url;
    double volume = -1;
    bool started = false;
    int plays = 0;
    int pauses = 0;
    QList<double> seeks;
};

inline Channel makeChannel(const QString &name, const QString &streamId = QString(),
                           const QString &category = QStringLiteral("News"))
{
    Channel c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.category = category;
    // An empty id becomes "no id" rather than an empty string. makeChannel("A") therefore makes
    // streamURL fall back to the name and return /live/A.ts, where an empty id would have given
    // /live/.ts.
    c.streamId = streamId.isEmpty() ? std::optional<QString>() : streamId;
    c.streamURL = QUrl(QStringLiteral("http://127.0.0.1:9/") + name);
    return c;
}

} // namespace kalvane::test
