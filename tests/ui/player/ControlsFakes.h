#pragma once

#include "playback/SharedVLCPlayer.h"
#include "playback/SubtitleControl.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>
#include <chrono>

namespace kalvane::test {

// The subtitle manager as the controls see it, with its rules: files load
// only while it follows no embedded track, and a clear without a track acts
// only when it holds none.
class FakeSubtitles : public QObject, public SubtitleControl
{
    Q_OBJECT
public:
    QList<SubtitleTrack> tracks;
    // The embedded track being followed, if there is one. While it is set, files are refused and
    // clearSubtitle() does nothing.
    std::optional<SubtitleTrack> embedded;
    bool enabled = true;
    // The getters report file name and language only while this is true.
    bool loaded = false;
    QString fileName;
    QString languageCode;
    QList<SubtitleTrack> discoverable;
    QList<QUrl> discovered; // every lookup asked for
    // Refused loads are noted here too, so a test can tell a failed load from one never asked for.
    QList<QUrl> loadsAsked;
    int filePanels = 0;
    // Long enough for a test to change something while a lookup is still under way.
    int discoverDelayMs = 30;

    // Every call makes a new id, so two tracks for one path differ. The language code stays hr
    // whatever language name is passed.
    static SubtitleTrack localTrack(const QString &path, const QString &language = QStringLiteral("Croatian"))
    {
        SubtitleTrack t;
        t.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        t.name = QFileInfo(path).fileName();
        t.language = language;
        t.languageCode = QStringLiteral("hr");
        t.sourceType = SubtitleTrack::SourceType::local;
        t.fileURL = QUrl::fromLocalFile(path);
        return t;
    }

    // SubtitleControl is no QObject, so this is how its user gets an object to connect the signals
    // to.
    QObject *subtitleObject() override { return this; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool e) override
    {
        enabled = e;
        emit isEnabledChanged();
    }
    bool isLoaded() const override { return loaded; }
    bool hasCurrentSubtitle() const override { return loaded; }
    QString currentFileName() const override { return loaded ? fileName : QString(); }
    QString currentLanguageCode() const override { return loaded ? languageCode : QString(); }
    QList<SubtitleTrack> availableTracks() const override { return tracks; }
    std::optional<SubtitleTrack> currentEmbeddedTrack() const override { return embedded; }

    void update(double) override {}
    void selectEmbeddedTrack(int index) override
    {
        // -1 turns the embedded track off. Any other index makes a track on the spot, such as
        // emb-2 for 2, without looking at a list. A loaded file is left as it is.
        if (index == -1) {
            embedded.reset();
        } else {
            SubtitleTrack t;
            t.id = QStringLiteral("emb-%1").arg(index);
            t.embeddedIndex = index;
            embedded = t;
        }
        emit currentEmbeddedTrackChanged();
    }
    void clearSubtitle(const std::optional<SubtitleTrack> &track = std::nullopt) override
    {
        // Only a clear with no track or a local one, while no embedded track is followed, gets
        // through to unloadFile().
        if (embedded || (track && track->sourceType == SubtitleTrack::SourceType::embedded))
            return;
        unloadFile();
    }
    void unloadFile() override
    {
        // Everything is reset before the first signal, so a slot that reads back sees the final
        // state. The track list goes too.
        loaded = false;
        fileName.clear();
        languageCode.clear();
        tracks.clear();
        emit availableTracksChanged();
        emit isLoadedChanged();
        emit currentSubtitleChanged();
    }
    QCoro::Task<QList<SubtitleTrack>> discoverLocalSubtitles(QUrl videoURL) override
    {
        discovered << videoURL;
        // The timer lives in the coroutine's frame and so survives the wait.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::chrono::milliseconds(discoverDelayMs));
        co_await timer;
        // The list is read after the delay, so a change made meanwhile is part of the result.
        co_return QList<SubtitleTrack>(discoverable);
    }
    QCoro::Task<bool> loadSubtitle(QUrl fileURL) override
    {
        loadsAsked << fileURL;
        // These refusals come at once and emit nothing. A file name containing "bad" makes an
        // existing file fail on demand.
        if (embedded || !QFileInfo(fileURL.toLocalFile()).isFile() || fileURL.fileName().contains(QLatin1String("bad")))
            co_return false;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::chrono::milliseconds(5));
        co_await timer;
        loaded = true;
        fileName = fileURL.fileName();
        languageCode = QStringLiteral("hr");
        // Tracks are matched by file name, not by path, so loading a listed file again adds no
        // second entry.
        const bool listed = std::any_of(tracks.cbegin(), tracks.cend(), [&](const SubtitleTrack &t) {
            return t.name == fileName;
        });
        if (!listed)
            tracks << localTrack(fileURL.toLocalFile());
        emit availableTracksChanged();
        emit isLoadedChanged();
        emit currentSubtitleChanged();
        co_return true;
    }
    QCoro::Task<bool> loadTrack(SubtitleTrack track) override
    {
        // A track without a file is turned down before loadSubtitle(), so it leaves no mark in
        // loadsAsked.
        if (!track.fileURL)
            co_return false;
        const QUrl url = *track.fileURL;
        co_return co_await loadSubtitle(url);
    }
    void openSubtitleFilePanel() override { ++filePanels; }

signals:
    void isEnabledChanged();
    void isLoadedChanged();
    void currentSubtitleChanged();
    void availableTracksChanged();
    void currentEmbeddedTrackChanged();
};

// The libVLC player without libVLC: the subtitle index and the embedded list
// published by hand, every call recorded.
class FakePlayer : public SharedVLCPlayer
{
    Q_OBJECT
public:
    // Static, because the base class needs the options before this object exists.
    static Options noEngine()
    {
        Options o;
        o.createEngine = false;
        return o;
    }
    FakePlayer() : SharedVLCPlayer(noEngine()) {}

    QList<int> subtitleSelections;
    int pauses = 0;
    int resumes = 0;
    bool playing = false;

    void selectSubtitleTrack(int id) override
    {
        subtitleSelections << id;
        // The call is noted and then still handled by the real base class.
        SharedVLCPlayer::selectSubtitleTrack(id);
    }
    void setEmbedded(const QList<SubtitleTrack> &list) { publishEmbeddedSubtitles(list); }
    void setPlaying(bool p)
    {
        playing = p;
        publishPlaying(p);
    }
    void pause() override
    {
        ++pauses;
        // The pause flag is set before the playing state is published, so a listener can already
        // tell that the user paused. resume() keeps the same order.
        setUserDidPause(true);
        setPlaying(false);
    }
    void resume() override
    {
        ++resumes;
        setUserDidPause(false);
        setPlaying(true);
    }

    // The index may be left empty, to try a track that has none.
    static SubtitleTrack embeddedTrack(const QString &name, std::optional<int> index)
    {
        SubtitleTrack t;
        t.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        t.name = name;
        t.sourceType = SubtitleTrack::SourceType::embedded;
        t.embeddedIndex = index;
        return t;
    }
};

} // namespace kalvane::test
