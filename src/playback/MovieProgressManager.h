#pragma once

#include "playback/MovieProgress.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <optional>

class QThread;

namespace kalvane {

class Clock;
class SettingsStore;
class ProgressWorker;

// Resume points of movies and episodes, kept in the settings store under
// "movie_progress_v3", with the continue-watching list. Reads and rewrites of
// the store's JSON happen on a worker thread; the store itself and allItems
// are touched on the main thread only.
class MovieProgressManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY allItemsChanged)
    // The continue-watching list for QML: one map per item with key, title,
    // posterURL, position, duration, percentage, formattedPosition,
    // formattedDuration and remainingText.
    Q_PROPERTY(QVariantList items READ itemList NOTIFY allItemsChanged)
public:
    static constexpr const char *kStoreKey = "movie_progress_v3";

    using SourceProvider = std::function<std::optional<UserSource>()>;

    // `currentSource` tells which source a saved point belongs to.
    MovieProgressManager(SettingsStore *store, SourceProvider currentSource = {},
                         Clock *clock = nullptr, QObject *parent = nullptr);
    ~MovieProgressManager() override;

    static MovieProgressManager *shared();
    static void setShared(MovieProgressManager *manager);

    // The continue-watching list: position > 10 s and under 90 %, newest first.
    QList<MovieProgress> allItems() const { return m_allItems; }
    int itemCount() const { return int(m_allItems.size()); }
    QVariantList itemList() const;

    // Keeps the point when position > 10, duration > 30 and position <
    // duration - 30; removes it when the user is near the start or the end.
    // A duration that is not known (0, negative, not finite) changes nothing.
    // Live and catch-up addresses are never kept.
    void saveProgress(const QString &key, const QString &title, double position, double duration,
                      const std::optional<QUrl> &posterURL, const std::optional<QUrl> &videoURL,
                      const std::optional<QString> &itemId = std::nullopt,
                      const std::optional<ProgressCategory> &category = std::nullopt,
                      const std::optional<QString> &seriesId = std::nullopt);
    Q_INVOKABLE void removeProgress(const QString &key);

    // Decodes the store record by record: an unreadable record is left out
    // (its raw value is kept aside before the next write), the rest are read.
    QHash<QString, MovieProgress> loadAll() const;
    QList<MovieProgress> continueWatchingItems() const;
    static QList<MovieProgress> continueWatchingItems(const QHash<QString, MovieProgress> &all);

    // Integer value of the last path component without its extension.
    static std::optional<qint64> streamId(const QUrl &url);
    // "srv_" + host (or the whole text when it has none) + "_" + id.
    static QString progressKey(const QString &server, qint64 streamId);

    // Blocks until queued writes are done and published (tests, shutdown).
    void flush();

signals:
    void allItemsChanged();

private:
    friend class ProgressWorker;
    void applyResult(const QJsonObject &stored, const QList<MovieProgress> &items, bool write);
    QHash<QString, MovieProgress> decode(bool *hadBadRecords) const;

    SettingsStore *m_store;
    SourceProvider m_currentSource;
    Clock *m_clock;
    QThread *m_thread = nullptr;
    ProgressWorker *m_worker = nullptr;
    QList<MovieProgress> m_allItems;
    bool m_badKeptAside = false;
};

} // namespace kalvane
