// The controller's subtitle side: the playback clock fed to the subtitle
// manager, resets on a channel change, and the lookup of a subtitle file for
// what plays (with the embedded track as fall-back).

#include "playback/PlayerViewModel.h"

#include "app/SettingsStore.h"
#include "playback/PlaybackEngine.h"
#include "playback/SubtitleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kalvane {

namespace {

// The playing item's name: the last path component without its extension.
QString baseNameOf(const QUrl &url)
{
    // Only the last suffix goes: a path ending in Show.S01E02.mkv gives Show.S01E02, and a query
    // after the path plays no part. A path that ends in a slash gives an empty name, which
    // searchSubtitleDirectory turns away.
    return QFileInfo(url.path()).completeBaseName();
}

} // namespace

// Throttles the engine's clock with a single-shot timer: a change while the timer rests goes
// through at once and starts it, later ones only overwrite the pending value. With 100 ms, changes
// at 0, 30 and 70 ms send the first at 0 and the third at 100.
void PlayerViewModel::setupSubtitleBindings()
{
    // At most one clock value per interval reaches the subtitle manager, the
    // latest of the interval.
    m_subtitleClockTimer.setSingleShot(true);
    m_subtitleClockTimer.setInterval(m_t.subtitleClockMs);
    connect(&m_subtitleClockTimer, &QTimer::timeout, this, [this] {
        if (m_pendingSubtitleTimeMs) {
            const qint64 ms = *m_pendingSubtitleTimeMs;
            m_pendingSubtitleTimeMs.reset();
            if (m_subtitles)
                m_subtitles->update(double(ms) / 1000.0);
            // The value just sent opens a new interval. Without a pending value the timer stays
            // stopped, so the next change after a pause is not delayed.
            m_subtitleClockTimer.start();
        }
    });
    connect(m_engine, &PlaybackEngine::currentTimeChanged, this, [this] {
        const qint64 ms = m_engine->currentTimeMs();
        if (m_subtitleClockTimer.isActive()) {
            m_pendingSubtitleTimeMs = ms;
            return;
        }
        if (m_subtitles)
            m_subtitles->update(double(ms) / 1000.0);
        m_subtitleClockTimer.start();
    });
    // setChannel emits this for the same channel too, so a replay also starts without the earlier
    // stream's text and tracks.
    connect(this, &PlayerViewModel::channelAssigned, this, [this] {
        if (m_subtitles)
            m_subtitles->clearSubtitle();
        const bool hadTracks = !m_audioTracks.isEmpty() || m_currentAudioTrackIndex != -1;
        m_audioTracks.clear();
        m_currentAudioTrack.reset();
        m_currentAudioTrackIndex = -1;
        if (hadTracks)
            emit audioTracksChanged();
    });
}

// Takes seconds and passes them on at once, past the timer that slows the engine's clock, so the
// caller's own rate reaches the manager.
void PlayerViewModel::feedSubtitleClock(double seconds)
{
    if (m_subtitles)
        m_subtitles->update(seconds);
}

void PlayerViewModel::setupURLObservers()
{
    m_seenURL = m_currentURL;
    m_seenMovieTitle = m_currentMovieTitle;
    m_seenSeriesTitle = m_currentSeriesTitle;
    connect(this, &PlayerViewModel::mediaChanged, this, [this] {
        if (m_currentURL != m_seenURL) {
            // Stored even when empty: after the address was cleared, the same address counts as
            // new and is looked up again.
            m_seenURL = m_currentURL;
            if (m_currentURL) {
                QPointer<PlayerViewModel> self(this);
                // The lookup reads the current address when the delay ends, not the one that
                // started it; if the address was cleared by then, only the audio list is
                // refreshed.
                QTimer::singleShot(m_t.subtitleLookupDelayMs, this, [self] {
                    if (!self)
                        return;
                    self->m_engine->refreshAudioTracks();
                    self->lookForSubtitles();
                });
            }
        }
        if (m_currentMovieTitle != m_seenMovieTitle) {
            m_seenMovieTitle = m_currentMovieTitle;
            if (m_currentMovieTitle)
                lookForSubtitles();
        }
        if (m_currentSeriesTitle != m_seenSeriesTitle) {
            m_seenSeriesTitle = m_currentSeriesTitle;
            if (m_currentSeriesTitle)
                lookForSubtitles();
        }
    });
}

void PlayerViewModel::setupTrackBindings()
{
    connect(m_engine, &PlaybackEngine::currentSubtitleTrackIndexChanged, this, [this] {
        updateEmbeddedSubtitleIndex(m_engine->currentSubtitleTrackIndex());
    }, Qt::QueuedConnection);
}

void PlayerViewModel::updateEmbeddedSubtitleIndex(int index)
{
    // An embedded track coming on removes the loaded file's text, so the two do not show together;
    // -1, no track, leaves the file alone.
    if (index != -1 && m_subtitles)
        m_subtitles->clearSubtitle();
}

void PlayerViewModel::lookForSubtitles()
{
    if (!m_currentURL || !m_subtitles)
        return;
    const QUrl url = *m_currentURL;
    runSubtitleLookup(url);
}

QCoro::Task<> PlayerViewModel::runSubtitleLookup(QUrl url)
{
    QPointer<PlayerViewModel> self(this);
    const std::optional<QUrl> found = co_await searchSubtitles(url);
    // The controller may be gone after the wait, so self is tested before any member is touched.
    if (!self || !m_subtitles)
        co_return;
    if (found) {
        // The manager refuses files while an embedded stream shows: switch
        // the stream off first, or the file would never load.
        if (m_engine->currentSubtitleTrackIndex() != -1) {
            m_engine->selectSubtitleTrack(-1);
            m_subtitles->selectEmbeddedTrack(-1);
        }
        const QUrl file = *found;
        co_await m_subtitles->loadSubtitle(file);
        co_return;
    }
    // Without a file the first embedded track is chosen: entries with index -1 are passed over, so
    // indices -1, 0, 1 select 0.
    if (m_engine->hasEmbeddedSubtitles()) {
        for (const SubtitleTrack &track : m_engine->embeddedSubtitleTracks()) {
            if (track.embeddedIndex == -1)
                continue;
            if (track.embeddedIndex)
                m_engine->selectSubtitleTrack(*track.embeddedIndex);
            break;
        }
    }
}

// Tries places from near to far and stops at the first hit: the manager's own discovery, the
// video's folder, its Subtitle subfolder, then the general subtitle folder. A stream skips the two
// folder steps in the middle.
QCoro::Task<std::optional<QUrl>> PlayerViewModel::searchSubtitles(QUrl videoURL)
{
    QPointer<PlayerViewModel> self(this);
    const QString baseName = baseNameOf(videoURL);
    // A stream's name is an id: only a file named exactly after it counts,
    // and its address is never looked up as a path on this disk.
    const bool isFile = videoURL.isLocalFile();
    if (m_subtitles) {
        const QUrl video = videoURL;
        const QList<SubtitleTrack> tracks = co_await m_subtitles->discoverLocalSubtitles(video);
        if (!self)
            co_return std::nullopt;
        for (const SubtitleTrack &t : tracks) {
            if (t.sourceType != SubtitleTrack::SourceType::local)
                continue;
            if (t.fileURL)
                co_return *t.fileURL;
            break;
        }
    }
    if (isFile) {
        const QString folder = QFileInfo(videoURL.toLocalFile()).absolutePath();
        if (auto f = searchSubtitleDirectory(QUrl::fromLocalFile(folder), baseName, subtitleExtensions(), false))
            co_return f;
        const QString sub = QDir(folder).filePath(QStringLiteral("Subtitle"));
        if (QFileInfo(sub).isDir())
            if (auto f = searchSubtitleDirectory(QUrl::fromLocalFile(sub), baseName, subtitleExtensions(), false))
                co_return f;
    }
    const auto folder = subtitleSearchDirectories();
    if (!folder)
        co_return std::nullopt;
    co_return searchSubtitleDirectory(*folder, baseName, subtitleExtensions(), !isFile);
}

std::optional<QUrl> PlayerViewModel::searchSubtitleDirectory(const QUrl &directory, const QString &baseName,
                                                             const QStringList &extensions, bool wholeNamesOnly)
{
    // An empty name is contained in every file name, so without this check the loose match would
    // take the first subtitle file of the folder.
    if (!directory.isLocalFile() || baseName.isEmpty())
        return std::nullopt;
    const QDir dir(directory.toLocalFile());
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;

    QStringList candidates{baseName,
                           baseName + QLatin1String(".hr"),
                           baseName + QLatin1String(".cro"),
                           baseName + QLatin1String(".en"),
                           baseName + QLatin1String(".eng"),
                           QString(baseName).replace(QLatin1Char(' '), QLatin1Char('.'))};
    // The pattern is case-sensitive on the playing name: Show S01E02 720p adds S01E02, which then
    // matches s01e02.srt, while a lower-case s01e02 in the name adds nothing.
    static const QRegularExpression episode(QStringLiteral("S\\d{2}E\\d{2}"));
    if (const auto m = episode.match(baseName); m.hasMatch())
        candidates << m.captured(0);
    if (wholeNamesOnly)
        candidates = QStringList{baseName};
    const QString lowerBase = baseName.toLower();

    // Unsorted means the file system's order; where several files match, that order picks the
    // winner.
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (!extensions.contains(entry.suffix().toLower()))
            continue;
        const QString name = entry.completeBaseName().toLower();
        bool match = false;
        for (const QString &candidate : std::as_const(candidates)) {
            const QString c = candidate.toLower();
            // The dot keeps names apart: for film, Film.hr.srt matches here but Film2.srt does
            // not.
            if (name == c || name.startsWith(c + QLatin1Char('.'))) {
                match = true;
                break;
            }
        }
        // For files on disk the base name may sit anywhere, so Film2.srt does match film. A stream
        // called 12 would otherwise take 123.srt.
        if (!match && !wholeNamesOnly)
            match = name.contains(lowerBase);
        if (match)
            return QUrl::fromLocalFile(entry.absoluteFilePath());
    }
    return std::nullopt;
}

std::optional<QUrl> PlayerViewModel::subtitleSearchDirectories() const
{
    const QString stored = m_store ? m_store->stringValue(QStringLiteral("globalSubtitleDirectory")).value_or(QString())
                                   : QString();
    if (!stored.isEmpty() && QFileInfo::exists(stored))
        return QUrl::fromLocalFile(stored);
    QStringList roots = m_subtitleFallbackRoots;
    if (roots.isEmpty()) {
        for (auto location : {QStandardPaths::MoviesLocation, QStandardPaths::DownloadLocation,
                              QStandardPaths::DesktopLocation}) {
            const QString path = QStandardPaths::writableLocation(location);
            if (!path.isEmpty())
                roots << path;
        }
    }
    // The first root with a Subtitle folder wins; later roots are not searched even if that folder
    // holds no match.
    for (const QString &root : std::as_const(roots)) {
        const QString candidate = QDir(root).filePath(QStringLiteral("Subtitle"));
        if (QFileInfo(candidate).isDir())
            return QUrl::fromLocalFile(candidate);
    }
    return std::nullopt;
}

} // namespace kalvane
