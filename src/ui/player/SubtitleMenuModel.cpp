/*
 * Turns what the player and the subtitle manager report into values and lists a menu can bind to,
 * and turns menu actions into calls on those two. The getters compute their answer on each call,
 * so the relayed changed() is what makes a view read them again. Besides the URL it is given, the
 * model stores the state and results of the folder search. Loading, searching and dropping run as
 * coroutines that hold weak pointers across their wait and test them before going on. An embedded
 * track and a file exclude each other, so an action that picks one lets go of the other.
 */
#include "ui/player/SubtitleMenuModel.h"

#include "playback/SharedVLCPlayer.h"
#include "playback/SubtitleControl.h"
#include "subtitles/SubtitleManager.h"
#include "ui/player/PlayerControlsLogic.h"

#include <QTimer>

namespace kalvane {

namespace {
using Source = SubtitleTrack::SourceType;
}

SubtitleMenuModel::SubtitleMenuModel(QObject *parent)
    : SubtitleMenuModel(SubtitleManager::shared(), SharedVLCPlayer::shared(), parent)
{
}

// A raw interface pointer cannot tell that its object is gone, so a QPointer to the QObject behind
// it is kept alongside and tested before m_subtitles is used. Both arguments may be null; the
// getters then report no file and no embedded track.
SubtitleMenuModel::SubtitleMenuModel(SubtitleControl *subtitles, SharedVLCPlayer *player, QObject *parent)
    : QObject(parent), m_subtitles(subtitles), m_subtitleObject(subtitles ? subtitles->subtitleObject() : nullptr),
      m_player(player)
{
    watch();
}

void SubtitleMenuModel::watch()
{
    if (QObject *o = m_subtitleObject.data()) {
        // These signals are matched by name at run time, because the manager is reached here as a
        // plain QObject. A renamed signal would still compile and merely stop updating the menu.
        for (const char *sig : {SIGNAL(isEnabledChanged()), SIGNAL(isLoadedChanged()), SIGNAL(currentSubtitleChanged()),
                                SIGNAL(availableTracksChanged()), SIGNAL(currentEmbeddedTrackChanged())})
            connect(o, sig, this, SIGNAL(changed()));
    }
    if (m_player) {
        connect(m_player, &SharedVLCPlayer::currentSubtitleTrackIndexChanged, this, &SubtitleMenuModel::changed);
        connect(m_player, &SharedVLCPlayer::embeddedSubtitleTracksChanged, this, &SubtitleMenuModel::changed);
    }
}

void SubtitleMenuModel::setCurrentURL(const QUrl &url)
{
    if (url == m_currentURL)
        return;
    // Stored before the signals go out, so that handlers read the new URL. A search still waiting
    // for the old one compares against this member and drops its result.
    m_currentURL = url;
    // What a search found belongs to the stream it was made for.
    m_found.clear();
    // m_discovering stays as it is: a search still running for the old stream resets it when it
    // comes back.
    m_searchResult.clear();
    emit currentURLChanged();
    emit discoveringChanged();
    emit changed();
}

// -1 means that no embedded track is selected, and is also the answer without a player.
int SubtitleMenuModel::embeddedIndex() const
{
    return m_player ? m_player->currentSubtitleTrackIndex() : -1;
}

QString SubtitleMenuModel::state() const
{
    const bool loaded = m_subtitleObject && m_subtitles->isLoaded();
    return controls::subtitleState(embeddedIndex(), loaded);
}

QString SubtitleMenuModel::symbol() const
{
    const bool loaded = m_subtitleObject && m_subtitles->isLoaded();
    return controls::subtitleSymbol(embeddedIndex(), loaded);
}

QString SubtitleMenuModel::badgeKind() const
{
    // The badge asks for a current file, whereas state() and symbol() ask whether one is loaded.
    const bool hasFile = m_subtitleObject && m_subtitles->hasCurrentSubtitle();
    return controls::subtitleBadgeKind(hasFile, embeddedIndex());
}

QString SubtitleMenuModel::badgeText() const
{
    const bool hasFile = m_subtitleObject && m_subtitles->hasCurrentSubtitle();
    const QString code = hasFile ? m_subtitles->currentLanguageCode() : QString();
    return controls::subtitleBadgeText(hasFile, code, embeddedIndex());
}

bool SubtitleMenuModel::isEnabled() const
{
    return m_subtitleObject && m_subtitles->isEnabled();
}

// Emits nothing itself: changed() follows when the manager signals isEnabledChanged.
void SubtitleMenuModel::setEnabled(bool enabled)
{
    // Written straight into the manager; the toggle posts nothing.
    if (m_subtitleObject)
        m_subtitles->setEnabled(enabled);
}

bool SubtitleMenuModel::showClearAll() const
{
    return (m_subtitleObject && m_subtitles->isLoaded()) || embeddedIndex() != -1;
}

QList<SubtitleTrack> SubtitleMenuModel::localTracks() const
{
    QList<SubtitleTrack> out;
    if (!m_currentURL.isEmpty() && m_subtitleObject) {
        for (const SubtitleTrack &t : m_subtitles->availableTracks())
            if (t.sourceType == Source::local)
                out << t;
    }
    // Found files join the list unless a loaded track has the same path.
    for (const SubtitleTrack &f : m_found) {
        // An entry without a file URL matches nothing here, so it is kept.
        const bool listed = std::any_of(out.cbegin(), out.cend(), [&](const SubtitleTrack &t) {
            return t.fileURL && f.fileURL && t.fileURL->toLocalFile() == f.fileURL->toLocalFile();
        });
        if (!listed)
            out << f;
    }
    return out;
}

QVariantList SubtitleMenuModel::localEntries() const
{
    QVariantList out;
    if (m_currentURL.isEmpty())
        return out;
    // hasFile also takes part in the check mark below, so no entry is checked while no file is
    // current.
    const bool hasFile = m_subtitleObject && m_subtitles->hasCurrentSubtitle();
    const QString fileName = hasFile ? m_subtitles->currentFileName() : QString();
    for (const SubtitleTrack &t : localTracks()) {
        out << QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("language"), t.language},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("showName"), t.name != t.language},
                           {QStringLiteral("checked"), hasFile && fileName == t.name}};
    }
    return out;
}

bool SubtitleMenuModel::hasEmbedded() const
{
    return m_player && !m_player->embeddedSubtitleTracks().isEmpty();
}

QVariantList SubtitleMenuModel::embeddedEntries() const
{
    QVariantList out;
    if (!m_player)
        return out;
    const int current = embeddedIndex();
    for (const SubtitleTrack &t : m_player->embeddedSubtitleTracks()) {
        // An entry is chosen by its index, and the optional is dereferenced below.
        if (!t.embeddedIndex)
            continue;
        out << QVariantMap{{QStringLiteral("index"), *t.embeddedIndex},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("checked"), *t.embeddedIndex == current}};
    }
    return out;
}

bool SubtitleMenuModel::canDisableEmbedded() const
{
    return embeddedIndex() != -1;
}

void SubtitleMenuModel::buttonClicked()
{
    // With this model as the timer's context, a click still pending when the model is destroyed
    // posts nothing.
    QTimer::singleShot(m_buttonPostDelayMs, this, [] { controls::postInteracted(); });
}

void SubtitleMenuModel::setDiscovering(bool discovering, const QString &result)
{
    // Both values are set before the signal because isDiscovering and searchResult share it.
    m_discovering = discovering;
    m_searchResult = result;
    emit discoveringChanged();
}

// Runs one search at a time: runSearch() sets m_discovering before its first wait, so a second
// click returns early.
void SubtitleMenuModel::searchFolder()
{
    if (m_discovering || m_currentURL.isEmpty())
        return;
    const QUrl url = m_currentURL;
    runSearch(url);
    controls::postInteracted();
}

// The URL is taken by value so that the coroutine owns it while suspended. The caller drops the
// task, which does not cancel the work.
QCoro::Task<> SubtitleMenuModel::runSearch(QUrl url)
{
    // The model may be destroyed during the wait, so self must be tested before any member is read
    // again.
    QPointer<SubtitleMenuModel> self(this);
    setDiscovering(true, QString());
    QList<SubtitleTrack> found;
    // Only a file on this machine has a folder to look in.
    if (url.isLocalFile() && m_subtitleObject) {
        QPointer<QObject> guard = m_subtitleObject;
        SubtitleControl *subtitles = m_subtitles;
        const QUrl video = url;
        found = co_await subtitles->discoverLocalSubtitles(video);
        if (!self || !guard)
            co_return;
    }
    // The empty result puts the menu back to how it was before a search, not to "none".
    if (url != m_currentURL) { // another stream meanwhile
        setDiscovering(false, QString());
        co_return;
    }
    // Keeps the first track of each path: a.srt, b.srt, a.srt becomes a.srt, b.srt. Tracks without
    // a file URL are skipped, which is what makes the dereference of u.fileURL valid.
    QList<SubtitleTrack> unique;
    for (const SubtitleTrack &t : std::as_const(found)) {
        if (!t.fileURL)
            continue;
        const bool seen = std::any_of(unique.cbegin(), unique.cend(), [&](const SubtitleTrack &u) {
            return u.fileURL->toLocalFile() == t.fileURL->toLocalFile();
        });
        if (!seen)
            unique << t;
    }
    // Replaced before either signal, so handlers already see the new list. changed() is needed as
    // well, since localEntries does not listen to discoveringChanged.
    m_found = unique;
    setDiscovering(false, unique.isEmpty() ? QStringLiteral("none") : QStringLiteral("found"));
    emit changed();
}

void SubtitleMenuModel::browse()
{
    if (m_subtitleObject)
        m_subtitles->openSubtitleFilePanel();
    controls::postInteracted();
}

// Looks the id up in a freshly built list, so an entry that has gone since the menu was drawn
// loads nothing.
void SubtitleMenuModel::loadLocal(const QString &trackId)
{
    const QList<SubtitleTrack> tracks = localTracks();
    const auto it = std::find_if(tracks.cbegin(), tracks.cend(), [&](const SubtitleTrack &t) { return t.id == trackId; });
    if (it != tracks.cend()) {
        const SubtitleTrack track = *it;
        runLoadTrack(track);
    }
    controls::postInteracted();
}

QCoro::Task<> SubtitleMenuModel::runLoadTrack(SubtitleTrack track)
{
    QPointer<SubtitleMenuModel> self(this);
    if (!m_subtitleObject)
        co_return;
    // The manager loads no file while it believes an embedded track shows:
    // the file is meant to replace that track, so both let it go first.
    if (m_player && m_player->currentSubtitleTrackIndex() != -1)
        m_player->selectSubtitleTrack(-1);
    m_subtitles->selectEmbeddedTrack(-1);
    QPointer<QObject> guard = m_subtitleObject;
    SubtitleControl *subtitles = m_subtitles;
    const SubtitleTrack t = track;
    const bool ok = co_await subtitles->loadTrack(t);
    if (!self)
        co_return;
    // The player's index can change during the wait, so it is tested again, whether or not the
    // load worked.
    if (m_player && m_player->currentSubtitleTrackIndex() != -1)
        m_player->selectSubtitleTrack(-1);
    emit loadFinished(ok && guard);
}

// Leaves the current file and the found files alone, unlike chooseEmbedded() and clearAll().
void SubtitleMenuModel::disableEmbedded()
{
    if (m_player)
        m_player->selectSubtitleTrack(-1);
    controls::postInteracted();
}

void SubtitleMenuModel::chooseEmbedded(int index)
{
    if (m_player)
        m_player->selectSubtitleTrack(index);
    // The manager follows the player's index only later; deciding on its
    // copy would keep a file shown under the new track when one was current.
    if (m_subtitleObject)
        m_subtitles->unloadFile();
    m_found.clear();
    controls::postInteracted();
}

void SubtitleMenuModel::openOnlineSearch()
{
    emit onlineSearchRequested();
    controls::postInteracted();
}

void SubtitleMenuModel::clearAll()
{
    if (m_subtitleObject)
        m_subtitles->unloadFile();
    if (m_player)
        m_player->selectSubtitleTrack(-1);
    // The found files and the search result live only in this model, so their signals are emitted
    // here instead of relayed.
    m_found.clear();
    m_searchResult.clear();
    emit discoveringChanged();
    emit changed();
    controls::postInteracted();
}

void SubtitleMenuModel::openSettings()
{
    emit settingsRequested();
    controls::postInteracted();
}

// The return value only accepts the drop; the outcome of a load comes later through loadFinished.
bool SubtitleMenuModel::dropUrls(const QList<QUrl> &urls, const QStringList &extensions)
{
    if (urls.isEmpty())
        return false;
    if (const auto file = controls::droppedSubtitleFile(urls, extensions)) {
        const QUrl url = *file;
        runDrop(url);
    }
    return true;
}

// Unlike runLoadTrack(), this leaves the player's embedded track selected until the file has
// loaded, so a failed drop does not take it away.
QCoro::Task<> SubtitleMenuModel::runDrop(QUrl url)
{
    QPointer<SubtitleMenuModel> self(this);
    if (!m_subtitleObject)
        co_return;
    // The manager refuses files while it follows an embedded track; it lets
    // go of it for this load, and takes it back when the file fails.
    const int shownBefore = embeddedIndex();
    if (m_subtitles->currentEmbeddedTrack())
        m_subtitles->selectEmbeddedTrack(-1);
    QPointer<QObject> guard = m_subtitleObject;
    SubtitleControl *subtitles = m_subtitles;
    const QUrl file = url;
    const bool ok = co_await subtitles->loadSubtitle(file);
    if (!self || !guard)
        co_return;
    // On failure the manager gets its track back only if the player still shows it. With track 2
    // before the drop, it is selected again if the index is still 2, but not if it became 3
    // meanwhile.
    if (ok) {
        if (m_player && m_player->currentSubtitleTrackIndex() != -1)
            m_player->selectSubtitleTrack(-1);
    } else if (shownBefore != -1 && embeddedIndex() == shownBefore) {
        m_subtitles->selectEmbeddedTrack(shownBefore);
    }
    emit loadFinished(ok);
}

} // namespace kalvane
