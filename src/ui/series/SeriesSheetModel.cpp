#include "ui/series/SeriesSheetModel.h"

#include "app/LanguageManager.h"
#include "playback/PlayerViewModel.h"
#include "providers/http/UrlHelpers.h"
#include "root/AppRoot.h"
#include "root/PosterCache.h"
#include "sources/SourceManager.h"
#include "ui/series/SeriesTexts.h"

#include <QLoggingCategory>
#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcSeriesSheet, "kalvane.series.sheet", QtWarningMsg)

namespace kalvane {

namespace {

QList<Episode> sortedByNumber(QList<Episode> episodes)
{
    std::stable_sort(episodes.begin(), episodes.end(),
                     [](const Episode &a, const Episode &b) { return a.number < b.number; });
    return episodes;
}

} // namespace

// --- Episodes ------------------------------------------------------------------

int SeriesEpisodeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_episodes.size());
}

QVariant SeriesEpisodeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_episodes.size())
        return {};
    const Episode &e = m_episodes.at(index.row());
    switch (role) {
    case NumberRole:
        return QString::number(e.number);
    case TitleRole:
        return e.title;
    case DescriptionRole:
        return e.description;
    case ThumbnailRole:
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

void SeriesEpisodeListModel::setEpisodes(const QList<Episode> &episodes)
{
    m_hoveredRow = -1;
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
    if (!m_episodes.isEmpty() || count <= 0)
        return;
    setEpisodes(QList<Episode>(count));
}

void SeriesEpisodeListModel::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    const int old = std::exchange(m_hoveredRow, row);
    for (int r : {old, row}) {
        if (r >= 0 && r < m_episodes.size())
            emit dataChanged(index(r), index(r), {HoveredRole});
    }
}

void SeriesEpisodeListModel::refreshTexts()
{
    if (!m_episodes.isEmpty())
        emit dataChanged(index(0), index(int(m_episodes.size()) - 1), {DurationTextRole});
}

// --- Sheet ---------------------------------------------------------------------

SeriesSheetModel::SeriesSheetModel(QObject *parent)
    : SeriesSheetModel(SeasonLoader(),
                       AppRoot::instance() ? AppRoot::instance()->sourceManager() : nullptr,
                       AppRoot::instance() ? AppRoot::instance()->playerViewModel() : nullptr,
                       SeriesSheetTimings(), parent)
{
}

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
        QPointer<SourceManager> src = sources;
        m_loader = [src](const Series &series) -> QCoro::Task<QList<Season>> {
            if (!src)
                co_return QList<Season>{};
            Series copy = series;
            co_return co_await src->loadSeasons(copy);
        };
    }
    m_autoCloseTimer.setSingleShot(true);
    m_dismissTimer.setSingleShot(true);
    m_autoplayTimer.setSingleShot(false);
    connect(&m_autoCloseTimer, &QTimer::timeout, this, [this] {
        if (!m_player || !m_player->isPlaying())
            close();
    });
    connect(&m_dismissTimer, &QTimer::timeout, this, &SeriesSheetModel::close);
    connect(&m_autoplayTimer, &QTimer::timeout, this, &SeriesSheetModel::countdownTick);
    if (m_player)
        connect(m_player, &PlayerViewModel::playbackStateChanged, this,
                &SeriesSheetModel::onPlaybackStateChanged);
    connect(LanguageManager::shared(), &LanguageManager::revisionChanged, this, [this] {
        emit textsChanged();
        m_episodes->refreshTexts();
    });
}

SeriesSheetModel::~SeriesSheetModel() = default;

void SeriesSheetModel::setEpisodeList(SeriesEpisodeListModel *list)
{
    if (!list)
        list = m_ownEpisodes;
    if (list == m_episodes)
        return;
    if (m_episodes != m_ownEpisodes)
        disconnect(m_episodes, &QObject::destroyed, this, nullptr);
    m_episodes = list;
    if (list != m_ownEpisodes)
        connect(list, &QObject::destroyed, this, [this] { m_episodes = m_ownEpisodes; });
    // What the list held stays until a season is chosen: it shows only then.
    emit episodesChanged();
}

void SeriesSheetModel::open(const Series &series)
{
    m_series = series;
    m_isOpen = true;
    m_lastPlaying = m_player && m_player->isPlaying();
    m_isFavorite = m_sources && m_sources->isSeriesFavorite(series);
    qCDebug(lcSeriesSheet).noquote() << "Series posterURL:"
                                     << (series.posterURL ? redactUrl(*series.posterURL) : QStringLiteral("none"));
    qCDebug(lcSeriesSheet).noquote() << "Series description: '" + series.description + "'";
    qCDebug(lcSeriesSheet).noquote() << "Series genres:" << series.genres.join(QStringLiteral(", "));
    // The request goes out before the header is filled: the reply's wait
    // then covers that work.
    m_isLoadingSeasons = true;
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
    close();
}

QCoro::Task<> SeriesSheetModel::loadSeasons(quint64 generation)
{
    QPointer<SeriesSheetModel> self = this;
    QList<Season> seasons;
    bool ok = false;
    if (m_loader) {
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
        std::stable_sort(seasons.begin(), seasons.end(),
                         [](const Season &a, const Season &b) { return a.number < b.number; });
        m_seasons = seasons;
    }
    m_isLoadingSeasons = false;
    emit seasonsChanged();
    emit textsChanged();
    setSeasonIndex(m_seasons.isEmpty() ? -1 : 0);
    // A slow provider must not close an empty sheet: the wait starts now.
    startAutoCloseTimer();
}

void SeriesSheetModel::close()
{
    m_autoCloseTimer.stop();
    m_dismissTimer.stop();
    m_autoplayTimer.stop();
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

void SeriesSheetModel::setSeasonIndex(int index)
{
    const QList<Episode> episodes = index >= 0 ? m_seasons[index].episodes : QList<Episode>();
    if (m_selectedSeason == index && m_episodes->episodes() == episodes)
        return;
    m_selectedSeason = index;
    m_hoveredRow = -1;
    m_episodes->setEpisodes(episodes);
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
    if (m_isLoadingEpisode)
        return;
    m_isLoadingEpisode = true;
    m_selectedEpisode = episode;
    // The offer waits until this episode has been seen playing.
    m_selectedSeenPlaying = false;
    const auto season = selectedSeason();
    const QList<Episode> list = season ? sortedByNumber(season->episodes) : QList<Episode>();
    if (m_player) {
        const std::optional<Series> series = m_series;
        m_player->playEpisode(episode, series, list);
    }
    m_isLoadingEpisode = false;
    startAutoCloseTimer();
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
    if (playing == m_lastPlaying)
        return;
    m_lastPlaying = playing;
    handlePlayingChange(playing);
}

void SeriesSheetModel::handlePlayingChange(bool playing)
{
    if (playing) {
        const std::optional<QString> selectedTitle =
            m_selectedEpisode ? std::optional<QString>(m_selectedEpisode->title) : std::nullopt;
        const bool same = m_player->currentEpisodeTitle() == selectedTitle;
        m_selectedSeenPlaying = same && m_selectedEpisode.has_value();
        if (same)
            m_dismissTimer.start(m_timings.dismissMs);
        return;
    }
    // Stopping what played before the requested episode started offers nothing.
    if (m_selectedEpisode && m_selectedSeenPlaying)
        startAutoplayCountdown();
}

void SeriesSheetModel::startAutoplayCountdown()
{
    const auto season = selectedSeason();
    if (!m_selectedEpisode || !season)
        return;
    const QList<Episode> sorted = sortedByNumber(season->episodes);
    int pos = -1;
    for (int i = 0; i < sorted.size(); ++i) {
        if (sorted[i].id == m_selectedEpisode->id) {
            pos = i;
            break;
        }
    }
    if (pos >= 0 && pos + 1 < sorted.size()) {
        armOffer(sorted[pos + 1]);
        return;
    }
    offerNextSeason(season->id);
}

void SeriesSheetModel::offerNextSeason(const QUuid &seasonId)
{
    int pos = -1;
    for (int i = 0; i < m_seasons.size(); ++i) {
        if (m_seasons[i].id == seasonId) {
            pos = i;
            break;
        }
    }
    if (pos < 0 || pos + 1 >= m_seasons.size())
        return;
    const QList<Episode> sorted = sortedByNumber(m_seasons[pos + 1].episodes);
    if (sorted.isEmpty())
        return;
    setSeasonIndex(pos + 1);
    armOffer(sorted.first());
}

void SeriesSheetModel::armOffer(const Episode &episode)
{
    m_pendingNext = episode;
    m_autoplayCountdown = 5;
    m_showAutoplayBanner = true;
    m_autoplayTimer.start(m_timings.countdownTickMs);
    emit autoplayChanged();
}

void SeriesSheetModel::countdownTick()
{
    --m_autoplayCountdown;
    emit autoplayChanged();
    if (m_autoplayCountdown < 1) {
        m_autoplayTimer.stop();
        playPendingEpisode();
    }
}

void SeriesSheetModel::playPendingEpisode()
{
    m_autoplayTimer.stop();
    m_showAutoplayBanner = false;
    const std::optional<Episode> next = m_pendingNext;
    m_pendingNext.reset();
    emit autoplayChanged();
    if (!next || !m_player)
        return;
    // A choice already made still plays if the sheet closes within the delay.
    QPointer<SeriesSheetModel> self = this;
    QPointer<PlayerViewModel> player = m_player;
    const Episode episode = *next;
    const std::optional<Series> series = m_series;
    const auto season = selectedSeason();
    const QList<Episode> list = season ? sortedByNumber(season->episodes) : QList<Episode>();
    QTimer::singleShot(m_timings.delayedPlayMs, m_player.data(), [self, player, episode, series, list] {
        if (self && self->m_isOpen) {
            self->playEpisode(episode);
            return;
        }
        if (player)
            player->playEpisode(episode, series, list);
    });
}

void SeriesSheetModel::cancelNextEpisodeOffer()
{
    m_autoplayTimer.stop();
    m_pendingNext.reset();
    m_showAutoplayBanner = false;
    emit autoplayChanged();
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
    return m_series.posterURL && isAllowedImageUrl(*m_series.posterURL) ? *m_series.posterURL : QUrl();
}

QVariantList SeriesSheetModel::seasonNumbers() const
{
    QVariantList out;
    out.reserve(m_seasons.size());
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
    return m_pendingNext ? seriestexts::nextEpisodeText(*m_pendingNext) : QString();
}

} // namespace kalvane
