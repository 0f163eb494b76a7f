#pragma once

#include "model/Movie.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kalvane {

class PlayerViewModel;
class SourceManager;

// Waits of the sheet; tests shorten them.
struct SeriesSheetTimings
{
    int autoCloseMs = 10000;
    int dismissMs = 400;
    // A click the player is not ready for is asked again this often, for
    // at most `retryLimitMs`.
    int retryMs = 100;
    int retryLimitMs = 5000;
};

// The selected season's episodes in the order the season stores them. The
// series sheet keeps one between openings, so its cards outlive an opening.
class SeriesEpisodeListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        ThumbnailRole,
        DurationTextRole,
        EpisodeIdRole,
        HoveredRole,
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows that stay are changed in place and the rest inserted or removed,
    // so a view keeps the cards it has and only fills them anew.
    // `seriesTitle` is taken off the front of the episodes' titles.
    void setEpisodes(const QList<Episode> &episodes, const QString &seriesTitle = QString());
    const QList<Episode> &episodes() const { return m_episodes; }
    // An empty list takes this many blank rows, so that a hidden view builds
    // its cards ahead at idle; the first real episodes then only fill them.
    Q_INVOKABLE void prepareRows(int count);
    void refreshTexts();
    // The card under the pointer, as a role: cards bind to their own row
    // instead of each comparing itself with the sheet's hovered row.
    void setHoveredRow(int row);

private:
    QList<Episode> m_episodes;
    QString m_seriesTitle;
    int m_hoveredRow = -1;
};

// One opening of the series sheet: seasons, the episode grid, playing an
// episode and closing itself. The next-episode offer it shows is the
// player's own (the one the player's places show), not a second one.
class SeriesSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY seriesChanged)
    Q_PROPERTY(QString yearText READ yearText NOTIFY seriesChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY seriesChanged)
    Q_PROPERTY(QString genresText READ genresText NOTIFY seriesChanged)
    Q_PROPERTY(QString description READ description NOTIFY seriesChanged)
    Q_PROPERTY(QUrl posterUrl READ posterUrl NOTIFY seriesChanged)
    Q_PROPERTY(bool isLoadingSeasons READ isLoadingSeasons NOTIFY seasonsChanged)
    Q_PROPERTY(QVariantList seasonNumbers READ seasonNumbers NOTIFY seasonsChanged)
    Q_PROPERTY(int seasonCount READ seasonCount NOTIFY seasonsChanged)
    Q_PROPERTY(QString seasonsCountText READ seasonsCountText NOTIFY textsChanged)
    Q_PROPERTY(int selectedSeasonIndex READ selectedSeasonIndex WRITE selectSeason NOTIFY selectionChanged)
    // Its own list unless the sheet hands in the one it keeps.
    Q_PROPERTY(kalvane::SeriesEpisodeListModel *episodes READ episodes WRITE setEpisodeList NOTIFY episodesChanged)
    Q_PROPERTY(int hoveredEpisodeRow READ hoveredEpisodeRow WRITE setHoveredEpisodeRow NOTIFY hoverChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool showAutoplayBanner READ showAutoplayBanner NOTIFY autoplayChanged)
    Q_PROPERTY(int autoplayCountdown READ autoplayCountdown NOTIFY autoplayChanged)
    Q_PROPERTY(double autoplayRing READ autoplayRing NOTIFY autoplayChanged)
    Q_PROPERTY(QString pendingEpisodeText READ pendingEpisodeText NOTIFY autoplayChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)

public:
    using SeasonLoader = std::function<QCoro::Task<QList<Season>>(const Series &)>;

    // For QML: the app's source manager and player.
    explicit SeriesSheetModel(QObject *parent = nullptr);
    SeriesSheetModel(SeasonLoader loader, SourceManager *sources, PlayerViewModel *player,
                     SeriesSheetTimings timings, QObject *parent = nullptr);
    ~SeriesSheetModel() override;

    // Appearing: loads the seasons. The sheet closes itself only once a play
    // request was made from it (see startAutoCloseTimer).
    void open(const Series &series);
    // Opens for the series at this row of the source manager's published list.
    Q_INVOKABLE void openSeriesById(const QString &uuid);
    // Dismissal from any cause; timers stop, closeRequested is emitted once.
    Q_INVOKABLE void close();

    Q_INVOKABLE void selectSeason(int index);
    Q_INVOKABLE void playEpisodeAt(int row);
    // The pointer entered (inside) or left the card of this row.
    Q_INVOKABLE void setEpisodePointer(int row, bool inside);
    void playEpisode(const Episode &episode);
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void playPendingEpisode();
    Q_INVOKABLE void cancelNextEpisodeOffer();

    QString title() const { return m_series.title; }
    QString yearText() const;
    QString ratingText() const;
    QString genresText() const;
    QString description() const { return m_series.description; }
    QUrl posterUrl() const;
    bool isLoadingSeasons() const { return m_isLoadingSeasons; }
    QVariantList seasonNumbers() const;
    int seasonCount() const { return int(m_seasons.size()); }
    QString seasonsCountText() const;
    int selectedSeasonIndex() const { return m_selectedSeason; }
    SeriesEpisodeListModel *episodes() const { return m_episodes; }
    void setEpisodeList(SeriesEpisodeListModel *list);
    int hoveredEpisodeRow() const { return m_hoveredRow; }
    void setHoveredEpisodeRow(int row);
    bool isFavorite() const { return m_isFavorite; }
    bool showAutoplayBanner() const;
    int autoplayCountdown() const;
    double autoplayRing() const;
    QString pendingEpisodeText() const;
    bool isOpen() const { return m_isOpen; }

    const QList<Season> &loadedSeasons() const { return m_seasons; }
    std::optional<Season> selectedSeason() const;
    const std::optional<Episode> &selectedEpisode() const { return m_selectedEpisode; }
    std::optional<Episode> pendingNextEpisode() const;
    const Series &series() const { return m_series; }

signals:
    void seriesChanged();
    void seasonsChanged();
    void textsChanged();
    void selectionChanged();
    void episodesChanged();
    void hoverChanged();
    void favoriteChanged();
    void autoplayChanged();
    void openChanged();
    void closeRequested();

private:
    QCoro::Task<> loadSeasons(quint64 generation);
    void startAutoCloseTimer();
    void onPlaybackStateChanged();
    void handlePlayingChange(bool playing);
    void setSeasonIndex(int index);
    void requestPlay();
    void retryPlay();

    SeasonLoader m_loader;
    QPointer<SourceManager> m_sources;
    QPointer<PlayerViewModel> m_player;
    SeriesSheetTimings m_timings;

    Series m_series;
    QList<Season> m_seasons;
    int m_selectedSeason = -1;
    std::optional<Episode> m_selectedEpisode;
    bool m_isLoadingSeasons = false;
    bool m_isLoadingEpisode = false;
    bool m_isFavorite = false;
    bool m_isOpen = false;
    // The last isPlaying seen: the player's notify also fires for time updates.
    bool m_lastPlaying = false;
    int m_hoveredRow = -1;
    quint64 m_generation = 0;
    // The list the selected episode plays on in, kept for a retried request.
    QList<Episode> m_playList;
    int m_retriesLeft = 0;

    QTimer m_autoCloseTimer;
    QTimer m_dismissTimer;
    QTimer m_retryTimer;
    SeriesEpisodeListModel *m_ownEpisodes;
    SeriesEpisodeListModel *m_episodes;
};

} // namespace kalvane
