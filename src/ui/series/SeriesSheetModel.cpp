/*
 * Holds the state behind the series sheet. Opening stores the series and starts an asynchronous
 * season load; its result is sorted, the first season is selected, and that season's episodes are
 * written into the list model the cards bind to. Playing goes through the player with the episodes
 * of all loaded seasons, and a refused request is repeated from a timer. Two further timers close
 * the sheet, one soon after the requested episode plays and one as a fallback when nothing plays.
 * A generation counter, raised by open and close, lets a late load recognise that its opening is
 * over.
 */
#include "ui/series/SeriesSheetModel.h"

#include "app/LanguageManager.h"
#include "model/EpisodeOrder.h"
#include "playback/PlayerViewModel.h"
#include "providers/http/UrlHelpers.h"
#include "ui/app/AppServices.h"
#include "ui/app/PosterCache.h"
#include "sources/SourceManager.h"
#include "ui/series/SeriesTexts.h"

#include <QLoggingCategory>
#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcSeriesSheet, "kalvane.series.sheet", QtWarningMsg)

namespace kalvane {

// --- Episodes ------------------------------------------------------------------

int SeriesEpisodeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_episodes.size());
}

QVariant SeriesEpisodeListModel::data(const QModelIndex &index, int role) const
{
    // Views can ask with an index from before a shrink, so the row is checked against the current
    // size before the list is read.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_episodes.size())
        return {};
    const Episode &e = m_episodes.at(index.row());
    switch (role) {
    case NumberRole:
        return QString::number(e.number);
    case TitleRole:
        return seriestexts::episodeCardTitle(e.title, m_seriesTitle);
    case DescriptionRole:
        return e.description;
    case ThumbnailRole:
        // A thumbnail that is absent or that isAllowedImageUrl rejects becomes an empty URL, so
        // the view gets no address to fetch.
        return e.thumbnailURL && isAllowedImageUrl(*e.thumbnailURL) ? *e.thumbnailURL : QUrl();
    case DurationTextRole:
        return seriestexts::durationText(e.duration);
    case EpisodeIdRole:
        return e.id.toString(QUuid::WithoutBraces);
    case HoveredRole:
        return index.row() == m_hoveredRow;
    default:
        return {};
    }
}

QHash<int, QByteArray> SeriesEpisodeListModel::roleNames() const
{
    return {{NumberRole, "number"},           {TitleRole, "title"},
            {DescriptionRole, "description"}, {ThumbnailRole, "thumbnailUrl"},
            {DurationTextRole, "durationText"}, {EpisodeIdRole, "episodeId"},
            {HoveredRole, "isHovered"}};
}

// Works in three steps: cut surplus rows, overwrite the shared ones, append the missing ones.
// Going from 10 episodes to 6 removes rows 6 to 9 and refreshes 0 to 5; going from 6 to 10
// refreshes 0 to 5 and inserts 6 to 9. Each size change must sit between its begin and end call,
// or attached views lose track of the row count.
void SeriesEpisodeListModel::setEpisodes(const QList<Episode> &episodes, const QString &seriesTitle)
{
    // Hover and series title are reset before any signal goes out, because data() reads both while
    // views refresh. No hover signal is needed for kept rows: the dataChanged below names no roles
    // and so covers them all.
    m_hoveredRow = -1;
    m_seriesTitle = seriesTitle;
    const int now = int(episodes.size());
    const int before = int(m_episodes.size());
    if (now < before) {
        beginRemoveRows({}, now, before - 1);
        m_episodes.resize(now);
        endRemoveRows();
    }
    const int kept = std::min(now, before);
    if (kept > 0) {
        for (int i = 0; i < kept; ++i)
            m_episodes[i] = episodes[i];
        emit dataChanged(index(0), index(kept - 1));
    }
    if (now > before) {
        beginInsertRows({}, before, now - 1);
        m_episodes.append(episodes.mid(before));
        endInsertRows();
    }
}

void SeriesEpisodeListModel::prepareRows(int count)
{
    // Rows already present, real or blank, are left alone, so a late call cannot overwrite loaded
    // episodes.
    if (!m_episodes.isEmpty() || count <= 0)
        return;
    setEpisodes(QList<Episode>(count));
}

void SeriesEpisodeListModel::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    // Both the row losing the hover and the row gaining it must repaint. Moving from row 2 to row
    // 5 signals 2 and 5; moving from 2 to -1 signals only 2, as the range check drops the -1.
    const int old = std::exchange(m_hoveredRow, row);
    for (int r : {old, row}) {
        if (r >= 0 && r < m_episodes.size())
            emit dataChanged(index(r), index(r), {HoveredRole});
    }
}

void SeriesEpisodeListModel::refreshTexts()
{
    // The duration is the only role whose text comes from LanguageManager, so a language change
    // needs no other role refreshed.
    if (!m_episodes.isEmpty())
        emit dataChanged(index(0), index(int(m_episodes.size()) - 1), {DurationTextRole});
}

// --- Sheet ---------------------------------------------------------------------

SeriesSheetModel::SeriesSheetModel(QObject *parent)
    : SeriesSheetModel(SeasonLoader(),
                       AppServices::instance() ? AppServices::instance()->sourceManager() : nullptr,
                       AppServices::instance() ? AppServices::instance()->playerViewModel() : nullptr,
                       SeriesSheetTimings(), parent)
{
}

// An explicit loader wins; without one, seasons come from the source manager. Sources and player
// may both be null, and the methods that use them check for that.
SeriesSheetModel::SeriesSheetModel(SeasonLoader loader, SourceManager *sources, PlayerViewModel *player,
                                   SeriesSheetTimings timings, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
    , m_sources(sources)
    , m_player(player)
    , m_timings(timings)
    , m_ownEpisodes(new SeriesEpisodeListModel(this))
    , m_episodes(m_ownEpisodes)
{
    if (!m_loader && sources) {
        // The loader outlives this constructor, so it holds the manager weakly and yields no
        // seasons once the manager is gone.
        QPointer<SourceManager> src = sources;
        m_loader = [src](const Series &series) -> QCoro::Task<QList<Season>> {
            if (!src)
                co_return QList<Season>{};
            // The parameter is a reference, while this copy lives in the coroutine's own frame and
            // lasts until the awaited load ends.
            Series copy = series;
            co_return co_await src->loadSeasons(copy);
        };
    }
    m_autoCloseTimer.setSingleShot(true);
    m_dismissTimer.setSingleShot(true);
    // The retry timer ticks until stopped, unlike the two closing timers, which fire once per
    // start.
    m_retryTimer.setSingleShot(false);
    connect(&m_autoCloseTimer, &QTimer::timeout, this, [this] {
        // When the wait ends during playback the sheet stays; closing is then left to the user or
        // to the dismiss timer.
        if (!m_player || !m_player->isPlaying())
            close();
    });
    connect(&m_dismissTimer, &QTimer::timeout, this, &SeriesSheetModel::close);
    connect(&m_retryTimer, &QTimer::timeout, this, &SeriesSheetModel::retryPlay);
    if (m_player) {
        connect(m_player, &PlayerViewModel::playbackStateChanged, this,
                &SeriesSheetModel::onPlaybackStateChanged);
        connect(m_player, &PlayerViewModel::autoplayChanged, this, &SeriesSheetModel::autoplayChanged);
    }
    // The season count and the durations are translated when read, so a new language only needs
    // their readers notified.
    connect(LanguageManager::shared(), &LanguageManager::revisionChanged, this, [this] {
        emit textsChanged();
        m_episodes->refreshTexts();
    });
}

SeriesSheetModel::~SeriesSheetModel() = default;

// Null switches back to the model's own list. A list handed in stays owned by its creator.
void SeriesSheetModel::setEpisodeList(SeriesEpisodeListModel *list)
{
    if (!list)
        list = m_ownEpisodes;
    if (list == m_episodes)
        return;
    // Without this, the later destruction of a list no longer in use would still switch the sheet
    // back to its own list.
    if (m_episodes != m_ownEpisodes)
        disconnect(m_episodes, &QObject::destroyed, this, nullptr);
    m_episodes = list;
    // The handed-in list can die before this model; falling back keeps m_episodes from dangling.
    // The own list is a child of this object, so it is there to fall back on.
    if (list != m_ownEpisodes)
        connect(list, &QObject::destroyed, this, [this] { m_episodes = m_ownEpisodes; });
    // What the list held stays until a season is chosen: it shows only then.
    emit episodesChanged();
}

void SeriesSheetModel::open(const Series &series)
{
    m_series = series;
    m_isOpen = true;
    // Playback already running at this point becomes the baseline, so it is not mistaken for a
    // start caused by this sheet.
    m_lastPlaying = m_player && m_player->isPlaying();
    m_isFavorite = m_sources && m_sources->isSeriesFavorite(series);
    qCDebug(lcSeriesSheet).noquote() << "Series posterURL:"
                                     << (series.posterURL ? redactUrl(*series.posterURL) : QStringLiteral("none"));
    qCDebug(lcSeriesSheet).noquote() << "Series description: '" + series.description + "'";
    qCDebug(lcSeriesSheet).noquote() << "Series genres:" << series.genres.join(QStringLiteral(", "));
    // The request goes out before the header is filled: the reply's wait
    // then covers that work.
    m_isLoadingSeasons = true;
    // The open and loading flags must be set before this call: the coroutine runs at once, and a
    // loader that answers without suspending finishes here, checking the first flag and clearing
    // the second.
    loadSeasons(++m_generation);
    emit seriesChanged();
    emit favoriteChanged();
    emit openChanged();
    emit seasonsChanged();
}

void SeriesSheetModel::openSeriesById(const QString &uuid)
{
    const QUuid id(uuid);
    if (m_sources) {
        for (const Series &s : m_sources->series()) {
            if (s.id == id) {
                open(s);
                return;
            }
        }
    }
    qCWarning(lcSeriesSheet) << "series to open is no longer listed";
    // An unknown id also ends an opening that is still showing, instead of leaving another series
    // on screen.
    close();
}

QCoro::Task<> SeriesSheetModel::loadSeasons(quint64 generation)
{
    // The object can be destroyed during the await, so the guard lives in the coroutine frame and
    // is tested before any member is touched.
    QPointer<SeriesSheetModel> self = this;
    QList<Season> seasons;
    bool ok = false;
    if (m_loader) {
        // The loader takes a reference, and m_series can be replaced by another opening while it
        // runs; the local copy cannot.
        const Series series = m_series;
        try {
            seasons = co_await m_loader(series);
            ok = true;
        } catch (...) {
            ok = false;
        }
    }
    // The sheet may be gone or reopened while the provider answered.
    if (!self || generation != m_generation || !m_isOpen)
        co_return;
    if (ok) {
        // Seasons numbered 3, 1, 2 become 1, 2, 3. The stable sort keeps seasons with equal
        // numbers in the order they were delivered.
        std::stable_sort(seasons.begin(), seasons.end(),
                         [](const Season &a, const Season &b) { return a.number < b.number; });
        m_seasons = seasons;
    }
    m_isLoadingSeasons = false;
    emit seasonsChanged();
    // seasonsCountText notifies through textsChanged, so seasonsChanged alone would leave the
    // count stale.
    emit textsChanged();
    setSeasonIndex(m_seasons.isEmpty() ? -1 : 0);
}

void SeriesSheetModel::close()
{
    m_autoCloseTimer.stop();
    m_dismissTimer.stop();
    m_retryTimer.stop();
    // Any load still waiting now holds an old generation and drops its result. This happens even
    // when the sheet is already closed; only the signals below are skipped then.
    ++m_generation;
    if (!m_isOpen)
        return;
    m_isOpen = false;
    emit openChanged();
    emit closeRequested();
}

void SeriesSheetModel::selectSeason(int index)
{
    if (index < 0 || index >= m_seasons.size())
        return;
    setSeasonIndex(index);
}

// Expects -1 for no season or a valid index: selectSeason checks the range, and loadSeasons passes
// 0 only when there are seasons. -1 empties the list.
void SeriesSheetModel::setSeasonIndex(int index)
{
    const QList<Episode> episodes = index >= 0 ? m_seasons[index].episodes : QList<Episode>();
    // The index alone does not prove that nothing changed: a second series also starts at index 0
    // but brings other episodes.
    if (m_selectedSeason == index && m_episodes->episodes() == episodes)
        return;
    m_selectedSeason = index;
    // The list model clears its own hovered row in setEpisodes; this copy has to follow, or the
    // two would disagree.
    m_hoveredRow = -1;
    m_episodes->setEpisodes(episodes, m_series.title);
    emit selectionChanged();
    emit hoverChanged();
}

std::optional<Season> SeriesSheetModel::selectedSeason() const
{
    if (m_selectedSeason < 0 || m_selectedSeason >= m_seasons.size())
        return std::nullopt;
    return m_seasons[m_selectedSeason];
}

void SeriesSheetModel::playEpisodeAt(int row)
{
    const QList<Episode> &list = m_episodes->episodes();
    if (row >= 0 && row < list.size())
        playEpisode(list[row]);
}

void SeriesSheetModel::playEpisode(const Episode &episode)
{
    // The flag covers only the calls below, so it stops a nested request made from within them,
    // not a later click.
    if (m_isLoadingEpisode)
        return;
    m_isLoadingEpisode = true;
    // The episode is copied before anything else runs, since the argument may refer into the list
    // model, whose rows can be replaced.
    m_selectedEpisode = episode;
    // Every season, so the episode after a season's last is the next
    // season's first, in the player's offer too.
    m_playList = episodesInPlayOrder(m_seasons);
    requestPlay();
    m_isLoadingEpisode = false;
    startAutoCloseTimer();
}

void SeriesSheetModel::requestPlay()
{
    // A new click replaces the pending retry of an earlier one, so two episodes never compete for
    // the player.
    m_retryTimer.stop();
    if (!m_player || !m_selectedEpisode)
        return;
    const Episode episode = *m_selectedEpisode;
    const std::optional<Series> series = m_series;
    if (m_player->playEpisode(episode, series, m_playList))
        return;
    // Dropped (too soon after the last request, or a start still running):
    // a click always plays its episode, so it is asked again, unless the
    // player is already on it (a double click).
    if (m_player->currentEpisodeTitle() == std::optional<QString>(episode.title))
        return;
    // With the defaults, 5000 / 100 gives 50 further attempts. The inner max prevents a division
    // by zero, and the outer one grants at least one attempt when the limit is shorter than the
    // interval.
    m_retriesLeft = std::max(1, m_timings.retryLimitMs / std::max(1, m_timings.retryMs));
    m_retryTimer.start(m_timings.retryMs);
}

void SeriesSheetModel::retryPlay()
{
    // The countdown comes last, so it drops only when a request can be made. Starting from 50, the
    // fiftieth tick leaves 0 and still asks; the next one reaches -1 and stops the timer.
    if (!m_isOpen || !m_player || !m_selectedEpisode || --m_retriesLeft < 0) {
        m_retryTimer.stop();
        return;
    }
    const Episode episode = *m_selectedEpisode;
    const std::optional<Series> series = m_series;
    if (m_player->playEpisode(episode, series, m_playList)) {
        m_retryTimer.stop();
        // The fallback wait starts over from the accepted request, so time spent on retries does
        // not shorten it.
        startAutoCloseTimer();
    }
}

void SeriesSheetModel::startAutoCloseTimer()
{
    if (!m_isOpen)
        return;
    m_autoCloseTimer.start(m_timings.autoCloseMs);
}

void SeriesSheetModel::toggleFavorite()
{
    if (!m_sources)
        return;
    // The manager's answer is the new state; flipping the flag here could drift from what is
    // stored.
    m_isFavorite = m_sources->toggleSeriesFavorite(m_series);
    emit favoriteChanged();
}

void SeriesSheetModel::setHoveredEpisodeRow(int row)
{
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    m_episodes->setHoveredRow(row);
    emit hoverChanged();
}

void SeriesSheetModel::setEpisodePointer(int row, bool inside)
{
    // Enter and leave can arrive in either order. If row 4 is entered before row 3 reports its
    // leave, the hovered row is already 4 and the late leave is ignored.
    if (inside)
        setHoveredEpisodeRow(row);
    else if (m_hoveredRow == row)
        setHoveredEpisodeRow(-1);
}

void SeriesSheetModel::onPlaybackStateChanged()
{
    if (!m_player || !m_isOpen)
        return;
    const bool playing = m_player->isPlaying();
    // Only a real switch between playing and not playing passes on; repeated notifications with
    // the same state end here.
    if (playing == m_lastPlaying)
        return;
    m_lastPlaying = playing;
    handlePlayingChange(playing);
}

void SeriesSheetModel::handlePlayingChange(bool playing)
{
    // Closes once the episode asked for here plays; anything else playing
    // (or pausing and playing again) while the user reads leaves it open.
    if (!playing || !m_selectedEpisode)
        return;
    // m_player is not checked here because onPlaybackStateChanged, the caller, has done so. The
    // match is by title, the same test requestPlay uses.
    if (m_player->currentEpisodeTitle() == std::optional<QString>(m_selectedEpisode->title))
        m_dismissTimer.start(m_timings.dismissMs);
}

bool SeriesSheetModel::showAutoplayBanner() const
{
    return m_player && m_player->showAutoplayBanner() && m_player->hasAutoplayNextEpisode();
}

int SeriesSheetModel::autoplayCountdown() const
{
    return m_player ? m_player->autoplayCountdown() : 0;
}

double SeriesSheetModel::autoplayRing() const
{
    // Fills over a five second countdown: 5 left gives 0.0, 2 left gives 0.6 and 0 left gives 1.0.
    // The clamp holds the ring at 0.0 when more than five seconds remain.
    return std::clamp((5.0 - autoplayCountdown()) / 5.0, 0.0, 1.0);
}

std::optional<Episode> SeriesSheetModel::pendingNextEpisode() const
{
    return m_player ? m_player->autoplayNextEpisode() : std::nullopt;
}

void SeriesSheetModel::playPendingEpisode()
{
    if (m_player)
        m_player->playNextEpisodeNow();
}

void SeriesSheetModel::cancelNextEpisodeOffer()
{
    if (m_player)
        m_player->cancelAutoplay();
}

QString SeriesSheetModel::yearText() const
{
    return seriestexts::yearText(m_series.year);
}

QString SeriesSheetModel::ratingText() const
{
    return seriestexts::ratingText(m_series.rating);
}

QString SeriesSheetModel::genresText() const
{
    return seriestexts::genresText(m_series.genres);
}

QUrl SeriesSheetModel::posterUrl() const
{
    const QUrl poster = m_series.posterURL ? m_series.posterURL->toUrl() : QUrl();
    // A poster goes through the same filter as episode thumbnails, and an empty URL stands for
    // none.
    return m_series.posterURL && isAllowedImageUrl(poster) ? poster : QUrl();
}

QVariantList SeriesSheetModel::seasonNumbers() const
{
    QVariantList out;
    out.reserve(m_seasons.size());
    // Positions match the indices selectSeason takes, while the texts are the seasons' own
    // numbers: seasons 2 and 5 give "2" and "5" at indices 0 and 1.
    for (const Season &s : m_seasons)
        out.append(QString::number(s.number));
    return out;
}

QString SeriesSheetModel::seasonsCountText() const
{
    return m_seasons.isEmpty() ? QString() : seriestexts::seasonsCountText(int(m_seasons.size()));
}

QString SeriesSheetModel::pendingEpisodeText() const
{
    const std::optional<Episode> next = pendingNextEpisode();
    return next ? seriestexts::nextEpisodeText(*next) : QString();
}

} // namespace kalvane
