/*
 * Keeps the subtitle shown for the playback time and the list of subtitle files to choose from. A
 * load goes through loadSubtitle(), then readAndParse() on a worker thread, then applySubtitle(),
 * which publishes the cues one event-loop turn later; from then on update() picks the cue for the
 * time it is given. An embedded stream, chosen through selectEmbeddedTrack(), takes precedence:
 * while one is set, loads are refused and update() keeps the text empty. forgetLastCue() ties
 * these paths together, since update() otherwise skips times and cues it has already handled.
 */
#include "subtitles/SubtitleManager.h"

#include "app/SettingsStore.h"
#include "playback/PlaybackEngine.h"
#include "subtitles/SubtitleParsing.h"
#include "app/LanguageManager.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcSubtitles, "kalvane.subtitles", QtWarningMsg)

namespace kalvane {

namespace {

SubtitleManager *g_shared = nullptr;

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

struct LoadResult
{
    std::optional<QString> error;
    QList<SubtitleEntry> entries;
    SubtitleEncoding encoding = SubtitleEncoding::utf8;
};

// Runs on a worker: everything from the bytes on disk to the cue list.
LoadResult readAndParse(const QString &path)
{
    LoadResult result;
    QFile file(path);
    if (file.size() > SubtitleManager::maxFileBytes) {
        result.error = L(QStringLiteral("error.subtitle.file_too_large"));
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = L(QStringLiteral("error.subtitle.cannot_read"));
        return result;
    }
    // Read one byte past the limit so a file that grew meanwhile is caught.
    const QByteArray bytes = file.read(SubtitleManager::maxFileBytes + 1);
    if (bytes.size() > SubtitleManager::maxFileBytes) {
        result.error = L(QStringLiteral("error.subtitle.file_too_large"));
        return result;
    }
    if (file.error() != QFileDevice::NoError) {
        result.error = L(QStringLiteral("error.subtitle.cannot_read"));
        return result;
    }
    const auto decoded = subtitles::decodeSubtitleData(bytes);
    if (!decoded) {
        result.error = L(QStringLiteral("error.subtitle.undecodable"));
        return result;
    }
    result.encoding = decoded->encoding;
    const QString text = subtitles::normalize(decoded->text, true);
    QList<SubtitleEntry> marked = subtitles::parseSRT(text);
    // A second, looser attempt: parseSRT() drops a cue whose words stand on the timing line
    // itself, as in "00:00:01,000 --> 00:00:03,000 Hello", while parseWithRegex() finds it.
    if (marked.isEmpty())
        marked = subtitles::parseWithRegex(text);
    for (SubtitleEntry &e : marked) {
        const QString plain = subtitles::plainCueText(e.text);
        if (plain.trimmed().isEmpty())
            continue; // nothing but style codes
        // The styled form has to be made first, because the next line replaces the marked text it
        // is made from.
        e.styledText = subtitles::styledCueText(e.text);
        e.text = plain;
        result.entries.append(std::move(e));
    }
    if (result.entries.isEmpty())
        result.error = L(QStringLiteral("error.subtitle.no_entries"));
    return result;
}

QVariantMap trackMap(const SubtitleTrack &t)
{
    // The map holds no optionals: a missing file becomes an empty URL and a missing stream index
    // becomes -1.
    return {{QStringLiteral("id"), t.id},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("language"), t.language},
            {QStringLiteral("languageCode"), t.languageCode},
            {QStringLiteral("sourceType"), SubtitleTrack::rawValue(t.sourceType)},
            {QStringLiteral("fileURL"), t.fileURL.value_or(QUrl())},
            {QStringLiteral("embeddedIndex"), t.embeddedIndex.value_or(-1)}};
}

} // namespace

SubtitleManager::SubtitleManager(SettingsStore *store, QObject *parent)
    : QObject(parent), m_store(store)
{
    m_moviesFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

SubtitleManager::~SubtitleManager()
{
    // The shared pointer is cleared only if it is this object, so a manager that was replaced can
    // go without unsetting its successor.
    if (g_shared == this)
        g_shared = nullptr;
}

SubtitleManager *SubtitleManager::shared()
{
    // Made on demand without a settings store, so globalSubtitleDirectory() then looks at the
    // Movies folder only.
    if (!g_shared)
        g_shared = new SubtitleManager(nullptr, qApp);
    return g_shared;
}

void SubtitleManager::setShared(SubtitleManager *manager) { g_shared = manager; }

void SubtitleManager::setEngine(PlaybackEngine *engine)
{
    for (const auto &c : std::as_const(m_engineConnections))
        disconnect(c);
    m_engineConnections.clear();
    m_engine = engine;
    if (!engine)
        return;
    // Handed over one turn later, each on its own: an index may arrive
    // before the list that holds it.
    QPointer<SubtitleManager> self(this);
    auto takeTracks = [self, engine] {
        // m_engine is a QPointer, so this test fails both after a switch to another engine and
        // after the engine's death; a call still queued then does not touch the captured raw
        // pointer.
        if (self && self->m_engine == engine) {
            self->m_embeddedTracks = engine->embeddedSubtitleTracks();
            emit self->embeddedTracksChanged();
        }
    };
    auto takeIndex = [self, engine] {
        if (self && self->m_engine == engine)
            self->selectEmbeddedTrack(engine->currentSubtitleTrackIndex());
    };
    m_engineConnections << connect(engine, &PlaybackEngine::embeddedSubtitleTracksChanged, this, takeTracks,
                                   Qt::QueuedConnection);
    m_engineConnections << connect(engine, &PlaybackEngine::currentSubtitleTrackIndexChanged, this, takeIndex,
                                   Qt::QueuedConnection);
    // The signals report only later changes, so the current values are fetched once here, the list
    // before the index that is looked up in it.
    QTimer::singleShot(0, this, takeTracks);
    QTimer::singleShot(0, this, takeIndex);
}

QVariantList SubtitleManager::availableTrackList() const
{
    QVariantList list;
    for (const auto &t : m_availableTracks)
        list.append(trackMap(t));
    return list;
}

QVariantList SubtitleManager::embeddedTrackList() const
{
    QVariantList list;
    for (const auto &t : m_embeddedTracks)
        list.append(trackMap(t));
    return list;
}

void SubtitleManager::setCurrentText(const QString &text)
{
    if (m_currentText == text)
        return;
    m_currentText = text;
    emit currentTextChanged();
}

QString SubtitleManager::currentStyledText() const
{
    if (m_currentText.isEmpty())
        return QString();
    // The cue's own styled form is used only while it belongs to the shown text; otherwise the
    // plain text is escaped, without any style.
    if (m_currentEntry && m_currentEntry->text == m_currentText && !m_currentEntry->styledText.isEmpty())
        return m_currentEntry->styledText;
    return subtitles::styledCueText(m_currentText);
}

void SubtitleManager::setEntry(const std::optional<SubtitleEntry> &entry)
{
    if (m_currentEntry == entry)
        return;
    m_currentEntry = entry;
    emit currentEntryChanged();
}

void SubtitleManager::setError(const std::optional<QString> &message)
{
    if (message)
        qCWarning(lcSubtitles) << "subtitle load failed:" << *message;
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void SubtitleManager::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void SubtitleManager::setLoadedFlag(bool loaded)
{
    if (m_isLoaded == loaded)
        return;
    m_isLoaded = loaded;
    emit isLoadedChanged();
}

void SubtitleManager::forgetLastCue()
{
    // Both parsers number their cues from 0 or 1 upwards, so -1 matches no cue.
    m_lastEntryIndex = -1;
    m_forceNextUpdate = true;
}

void SubtitleManager::setEnabled(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    // Disabling needs no reset: the next update() clears the text by itself.
    if (enabled)
        forgetLastCue();
    emit isEnabledChanged();
}

void SubtitleManager::selectEmbeddedTrack(int index)
{
    const bool wasEmbedded = m_currentEmbeddedTrack.has_value();
    std::optional<SubtitleTrack> found;
    for (const auto &t : std::as_const(m_embeddedTracks)) {
        if (t.embeddedIndex == index) {
            found = t;
            break;
        }
    }
    if (found) {
        m_currentEmbeddedTrack = found;
        emit currentEmbeddedTrackChanged();
        setCurrentText(QString());
        return;
    }
    const bool changed = m_currentEmbeddedTrack.has_value();
    m_currentEmbeddedTrack.reset();
    if (changed)
        emit currentEmbeddedTrackChanged();
    if (wasEmbedded)
        forgetLastCue();
    // No stream is chosen and a file is ready, so a file cue already on screen stays instead of
    // vanishing for a moment.
    if (index == -1 && m_isEnabled && m_currentSubtitle)
        return; // the file subtitle resumes with the next update
    setCurrentText(QString());
}

QCoro::Task<bool> SubtitleManager::loadSubtitle(QUrl fileURL)
{
    // Refused before any state changes, so the loading flag and the error stay as they are and
    // changed() is not sent.
    if (m_currentEmbeddedTrack)
        co_return false;
    setLoading(true);
    setError(std::nullopt);
    // From here until applySubtitle() has published the new cues, update() shows nothing.
    setLoadedFlag(false);
    QPointer<SubtitleManager> self(this);
    // changed() goes out one turn later. On success applySubtitle() has queued its own work before
    // that, so whoever hears changed() finds the new subtitle in place.
    auto finish = [self](bool ok) {
        if (self) {
            self->setLoading(false);
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    emit self->changed();
            });
        }
        return ok;
    };

    const QString path = fileURL.toLocalFile();
    const QFileInfo info(path);
    if (!fileURL.isLocalFile() || !info.exists()) {
        setError(L(QStringLiteral("error.subtitle.file_missing"),
                   {info.fileName().isEmpty() ? fileURL.fileName() : info.fileName()}));
        co_return finish(false);
    }
    auto future = QtConcurrent::run(readAndParse, path);
    // The object may be destroyed while the worker runs. The worker has its own copy of the path,
    // and self tells afterwards whether members may still be touched.
    const LoadResult result = co_await future;
    if (!self)
        co_return false;
    if (result.error) {
        setError(result.error);
        co_return finish(false);
    }
    applySubtitle(result.entries, fileURL, result.encoding);
    // A caller resumed here does not see the new currentSubtitle() yet: it appears only after the
    // event loop has turned.
    co_return finish(true);
}

void SubtitleManager::applySubtitle(QList<SubtitleEntry> entries, const QUrl &fileURL, SubtitleEncoding encoding)
{
    const QString fileName = QFileInfo(fileURL.toLocalFile()).fileName();
    const auto [language, code] = subtitles::detectLanguage(fileName);
    Subtitle subtitle;
    subtitle.id = newId();
    subtitle.fileName = fileName;
    subtitle.language = language;
    subtitle.languageCode = code;
    subtitle.sourceType = SubtitleTrack::SourceType::local;
    subtitle.entries = std::move(entries);
    subtitle.fileURL = fileURL;
    subtitle.encoding = encoding;

    // Published after the current main-thread work, like the caller expects.
    QPointer<SubtitleManager> self(this);
    QTimer::singleShot(0, this, [self, subtitle] {
        if (!self)
            return;
        // By the time currentSubtitleChanged goes out, the old cue is gone, the loaded flag is set
        // and the next update() is forced to search the new cues.
        self->m_currentSubtitle = subtitle;
        self->setCurrentText(QString());
        self->setEntry(std::nullopt);
        self->setLoadedFlag(true);
        self->forgetLastCue();
        emit self->currentSubtitleChanged();
        // Matched by file name, so loading a listed file again adds no second row.
        const bool listed = std::any_of(self->m_availableTracks.cbegin(), self->m_availableTracks.cend(),
                                        [&](const SubtitleTrack &t) { return t.name == subtitle.fileName; });
        if (!listed) {
            SubtitleTrack track;
            track.id = newId();
            track.name = subtitle.fileName;
            track.languageCode = subtitle.languageCode;
            track.language = subtitle.language;
            track.sourceType = SubtitleTrack::SourceType::local;
            track.fileURL = subtitle.fileURL;
            self->m_availableTracks.append(track);
            emit self->availableTracksChanged();
        }
    });
}

void SubtitleManager::update(double time)
{
    if (m_currentEmbeddedTrack) {
        setCurrentText(QString());
        return;
    }
    if (!m_isEnabled || !m_isLoaded || !m_currentSubtitle) {
        if (!m_currentText.isEmpty()) {
            setCurrentText(QString());
            setEntry(std::nullopt);
        }
        return;
    }
    // Calls within 0.05 s of the last handled time are skipped. That time moves only when a call
    // is handled, so small steps add up: after 10.00, a call at 10.04 is skipped and one at 10.08
    // goes through. The absolute value lets a jump backwards through as well.
    if (!m_forceNextUpdate && std::abs(time - m_lastUpdateTime) <= 0.05)
        return;
    m_forceNextUpdate = false;
    m_lastUpdateTime = time;

    const auto &entries = m_currentSubtitle->entries;
    // Binary search, which relies on cues ordered by start time; both ends of a cue count as
    // inside. With cues 1 to 3, 5 to 7 and 9 to 12 and time 9.5, the middle cue ends too early,
    // low becomes 2 and the third cue is the hit.
    qsizetype low = 0, high = entries.size() - 1;
    const SubtitleEntry *hit = nullptr;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        const auto &e = entries.at(middle);
        if (e.startTime > time)
            high = middle - 1;
        else if (time > e.endTime)
            low = middle + 1;
        else {
            hit = &e;
            break;
        }
    }
    if (hit) {
        if (hit->index == m_lastEntryIndex)
            return;
        m_lastEntryIndex = hit->index;
        // The entry goes first: setCurrentText() sends the signal on which currentStyledText is
        // read again, and that looks at m_currentEntry.
        setEntry(*hit);
        setCurrentText(hit->text);
        return;
    }
    if (!m_currentText.isEmpty()) {
        setCurrentText(QString());
        setEntry(std::nullopt);
        // Without this reset, going back into the cue just left would count as the same cue and
        // leave the text empty.
        m_lastEntryIndex = -1;
    }
}

void SubtitleManager::clearSubtitle(const std::optional<SubtitleTrack> &track)
{
    // The guard sits here and not in unloadFile(), which drops the file even while an embedded
    // stream shows.
    if (m_currentEmbeddedTrack || (track && track->sourceType == SubtitleTrack::SourceType::embedded))
        return;
    unloadFile();
}

void SubtitleManager::unloadFile()
{
    const bool hadSubtitle = m_currentSubtitle.has_value();
    m_currentSubtitle.reset();
    setCurrentText(QString());
    setEntry(std::nullopt);
    if (!m_availableTracks.isEmpty()) {
        m_availableTracks.clear();
        emit availableTracksChanged();
    }
    setLoadedFlag(false);
    forgetLastCue();
    if (hadSubtitle)
        emit currentSubtitleChanged();
}

QCoro::Task<bool> SubtitleManager::loadTrack(SubtitleTrack track)
{
    if (!track.fileURL) {
        setError(L(QStringLiteral("error.subtitle.track_no_file")));
        co_return false;
    }
    const QUrl url = *track.fileURL;
    co_return co_await loadSubtitle(url);
}

void SubtitleManager::loadSubtitleFile(const QUrl &fileURL)
{
    const QUrl url = fileURL;
    // The lambda captures nothing and takes arguments instead, because arguments are copied into
    // the coroutine frame while captures would die with the temporary lambda. The task is not
    // awaited, so the result of the load is dropped here.
    [](SubtitleManager *m, QUrl u) -> QCoro::Task<> { co_await m->loadSubtitle(u); }(this, url);
}

void SubtitleManager::loadTrackById(const QString &id)
{
    for (const auto &t : std::as_const(m_availableTracks)) {
        if (t.id == id) {
            // A copy, as the load sends signals and can outlast this call, and the list may change
            // meanwhile.
            const SubtitleTrack track = t;
            [](SubtitleManager *m, SubtitleTrack tr) -> QCoro::Task<> { co_await m->loadTrack(tr); }(this, track);
            return;
        }
    }
}

std::optional<QUrl> SubtitleManager::globalSubtitleDirectory() const
{
    // The configured folder wins if it exists. Next comes a Subtitles folder inside the Movies
    // folder, and failing that there is none.
    if (m_store) {
        const QString path = m_store->stringValue(QStringLiteral("globalSubtitleDirectory")).value_or(QString());
        if (!path.isEmpty() && QFileInfo::exists(path))
            return QUrl::fromLocalFile(path);
    }
    if (!m_moviesFolder.isEmpty()) {
        const QString sub = QDir(m_moviesFolder).filePath(QStringLiteral("Subtitles"));
        if (QFileInfo(sub).isDir())
            return QUrl::fromLocalFile(sub);
    }
    return std::nullopt;
}

QCoro::Task<QList<SubtitleTrack>> SubtitleManager::discoverLocalSubtitles(QUrl videoURL)
{
    QList<SubtitleTrack> result;
    // completeBaseName() cuts only the last suffix: Show.S01E02.mkv gives Show.S01E02.
    const QString baseName = QFileInfo(videoURL.path()).completeBaseName();
    // A stream's name is its id: only whole names match, and its path is
    // never looked up on this disk.
    const bool isFile = videoURL.isLocalFile();
    if (isFile) {
        const QFileInfo video(videoURL.toLocalFile());
        const QString folder = video.absolutePath();
        // Hits next to the video come first, then those of its Subtitles folder, then the global
        // folder; sorting happens only within each folder.
        result += scanDirectory(QUrl::fromLocalFile(folder), baseName);
        const QString sub = QDir(folder).filePath(QStringLiteral("Subtitles"));
        if (QFileInfo(sub).isDir())
            result += scanDirectory(QUrl::fromLocalFile(sub), baseName);
    }
    if (auto global = globalSubtitleDirectory())
        result += scanDirectory(*global, baseName, !isFile);
    co_return result;
}

QList<SubtitleTrack> SubtitleManager::scanDirectory(const QUrl &folder, const std::optional<QString> &baseName,
                                                    bool wholeNamesOnly) const
{
    QList<SubtitleTrack> tracks;
    if (!folder.isLocalFile())
        return tracks;
    // An empty base name would match every file.
    if (baseName && baseName->isEmpty())
        return tracks;
    QDir dir(folder.toLocalFile());
    if (!dir.exists() || !dir.isReadable())
        return tracks;

    QStringList candidates;
    if (baseName) {
        // A file matches if its name contains one of these. Spaces may have become dots, so "my
        // movie" also finds "my.movie", and the episode code alone is enough: "Show S01E02 720p"
        // finds "other.s01e02.srt".
        const QString b = baseName->toLower();
        candidates << b << b + QLatin1String(".hr") << b + QLatin1String(".cro") << b + QLatin1String(".en")
                   << b + QLatin1String(".eng") << QString(b).replace(QLatin1Char(' '), QLatin1Char('.'));
        static const QRegularExpression episode(QStringLiteral("S\\d{2}E\\d{2}"));
        const auto m = episode.match(*baseName);
        if (m.hasMatch())
            candidates << m.captured(0).toLower();
    }

    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!subtitleExtensions().contains(entry.suffix().toLower()))
            continue;
        if (baseName) {
            const QString name = entry.completeBaseName().toLower();
            bool match = false;
            if (wholeNamesOnly) {
                const QString b = baseName->toLower();
                // For the id "abc" this takes abc.srt and abc.en.srt, but not abcd.srt.
                match = name == b || name.startsWith(b + QLatin1Char('.'));
            } else {
                match = std::any_of(candidates.cbegin(), candidates.cend(),
                                    [&](const QString &c) { return name.contains(c); });
            }
            if (!match)
                continue;
        }
        SubtitleTrack track;
        track.id = newId();
        track.name = entry.fileName();
        track.languageCode = subtitles::detectLanguageCode(track.name);
        track.language = subtitles::languageDisplayName(track.languageCode).value_or(QStringLiteral("Unknown"));
        track.sourceType = SubtitleTrack::SourceType::local;
        track.fileURL = QUrl::fromLocalFile(entry.absoluteFilePath());
        tracks.append(track);
    }
    // Stable, so files of one language keep the order of the directory listing.
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const SubtitleTrack &a, const SubtitleTrack &b) { return a.language < b.language; });
    return tracks;
}

} // namespace kalvane
