/*
 * Keeps the resume points in a hash on a worker thread and mirrors them to the settings store and
 * to a sorted list on the main thread. The constructor decodes the store once, gives the records
 * to the worker and queues a first publish. From then on a save or a removal is a job for the
 * worker, which changes the hash, encodes it whole and posts the JSON and the new list back to
 * applyResult(). Jobs take effect in the order they were queued, and their results show only once
 * the main event loop or flush() delivers them.
 */
#include "playback/MovieProgressManager.h"

#include "app/Clock.h"
#include "app/SettingsStore.h"
#include "model/Error.h"
#include "providers/http/UrlHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcProgress, "kalvane.progress", QtWarningMsg)

namespace kalvane {

namespace {
MovieProgressManager *g_shared = nullptr;

QJsonObject encodeAll(const QHash<QString, MovieProgress> &all)
{
    QJsonObject o;
    for (auto it = all.begin(); it != all.end(); ++it)
        o.insert(it.key(), it.value().toJson());
    return o;
}
} // namespace

// Owns the working copy of the records on the worker thread; every job
// rewrites the whole object and hands it to the main thread to store.
class ProgressWorker : public QObject
{
public:
    explicit ProgressWorker(QHash<QString, MovieProgress> records)
        : m_records(std::move(records)) {}

    // Runs on the worker thread. The JSON and the list are captured by value, so the main thread
    // gets a snapshot that later jobs cannot change. With write false the JSON is empty and must
    // not reach the store.
    void publish(MovieProgressManager *manager, bool write)
    {
        const QJsonObject stored = write ? encodeAll(m_records) : QJsonObject();
        const QList<MovieProgress> items = MovieProgressManager::continueWatchingItems(m_records);
        QMetaObject::invokeMethod(manager, [manager, stored, items, write] {
            manager->applyResult(stored, items, write);
        }, Qt::QueuedConnection);
    }

    // Touched only by jobs queued to the worker once its thread runs, which is why there is no
    // lock.
    QHash<QString, MovieProgress> m_records;
};

MovieProgressManager::MovieProgressManager(SettingsStore *store, SourceProvider currentSource,
                                           Clock *clock, QObject *parent)
    : QObject(parent), m_store(store), m_currentSource(std::move(currentSource)),
      m_clock(clock ? clock : Clock::system())
{
    bool bad = false;
    QHash<QString, MovieProgress> records = decode(&bad);
    if (bad && m_store) {
        // The next write drops what could not be read: keep it aside first.
        m_store->keepUnreadable(QString::fromLatin1(kStoreKey));
        qCWarning(lcProgress) << "⚠️ unreadable resume points kept aside";
    }
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("progressmanager"));
    // Has no parent, because moveToThread() refuses an object with one; the destructor therefore
    // deletes it by hand.
    m_worker = new ProgressWorker(std::move(records));
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
    // Nothing has changed yet, so this publish only fills the list. allItems() stays empty until
    // the event loop delivers it.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, this] { w->publish(this, false); },
                              Qt::QueuedConnection);
}

MovieProgressManager::~MovieProgressManager()
{
    if (g_shared == this)
        g_shared = nullptr;
    // A save made just before shutdown (the player's stop) still gets written.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
    // The blocking empty job above returns after every job queued before it, so quit() cannot
    // overtake a save. The worker is deleted only after wait(), when its thread no longer runs.
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    // Writes handed over but not yet stored still go to the store.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

MovieProgressManager *MovieProgressManager::shared()
{
    return g_shared;
}

void MovieProgressManager::setShared(MovieProgressManager *manager)
{
    g_shared = manager;
}

QVariantList MovieProgressManager::itemList() const
{
    QVariantList out;
    for (const MovieProgress &p : m_allItems) {
        out << QVariantMap{{QStringLiteral("key"), p.key},
                           {QStringLiteral("title"), p.title},
                           {QStringLiteral("posterURL"), p.posterURL.value_or(QUrl())},
                           {QStringLiteral("position"), p.position},
                           {QStringLiteral("duration"), p.duration},
                           {QStringLiteral("percentage"), p.percentage},
                           {QStringLiteral("formattedPosition"), p.formattedPosition()},
                           {QStringLiteral("formattedDuration"), p.formattedDuration()},
                           {QStringLiteral("remainingText"), p.remainingText()}};
    }
    return out;
}

// Ends in one of three ways: the stored point is left alone, it is removed, or a queued job
// replaces the whole record under this key.
void MovieProgressManager::saveProgress(const QString &key, const QString &title, double position,
                                        double duration, const std::optional<QUrl> &posterURL,
                                        const std::optional<QUrl> &videoURL,
                                        const std::optional<QString> &itemId,
                                        const std::optional<ProgressCategory> &category,
                                        const std::optional<QString> &seriesId)
{
    if (key.isEmpty())
        return;
    if (videoURL) {
        const QString text = videoURL->toString(QUrl::FullyEncoded);
        if (text.contains(QLatin1String("/live/")) || text.contains(QLatin1String("/timeshift/"))
            || text.contains(QLatin1String("catchup"))) {
            qCDebug(lcProgress) << "⚠️ saveProgress: skipping live/catchup URL —"
                                << QFileInfo(videoURL->path()).fileName();
            return;
        }
    }
    // A length not known yet (or a broken position) says nothing about where
    // the user is: keep whatever point is stored.
    if (!std::isfinite(duration) || duration <= 0 || !std::isfinite(position))
        return;
    // All bounds are strict. With a duration of 3600, positions 10 and 3570 remove the point,
    // while 11 and 3569 keep it. A duration of 40 or less leaves no position that passes.
    if (!(position > 10 && duration > 30 && position < duration - 30)) {
        qCDebug(lcProgress) << "❌ Guard failed — pos:" << position << " dur:" << duration;
        removeProgress(key);
        return;
    }

    MovieProgress record;
    record.key = key;
    record.title = title;
    record.position = position;
    record.duration = duration;
    // A fraction, not a percent: 1800 of 3600 gives 0.5. A point at 3400 of 3600 (0.94) is still
    // stored, though continueWatchingItems() leaves it out.
    record.percentage = position / duration;
    record.posterURL = posterURL;
    // Only the redacted form goes into the record; MovieProgress::playableUrl() needs the source
    // to fill it in again.
    if (videoURL)
        record.videoURL = QUrl(redactUrl(*videoURL));
    record.itemId = itemId;
    record.category = category;
    record.seriesId = seriesId;
    // Asked now and not inside the job, since the current source may have changed by the time the
    // job runs.
    if (m_currentSource) {
        if (const auto source = m_currentSource())
            record.source = ProgressSourceRef::from(*source);
    }
    Clock *clock = m_clock;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, this, record, clock]() mutable {
        // Stamped when the job runs, on the worker thread, so a Clock passed to the constructor
        // must allow now() to be called there.
        record.lastWatched = clock->now();
        w->m_records.insert(record.key, record);
        w->publish(this, true);
    }, Qt::QueuedConnection);
}

void MovieProgressManager::removeProgress(const QString &key)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, this, key] {
        w->m_records.remove(key);
        w->publish(this, true);
    }, Qt::QueuedConnection);
}

// Runs on the main thread. The lists are compared by value, so a change that leaves the list as it
// was, such as removing a point that is not in it, is written without a signal.
void MovieProgressManager::applyResult(const QJsonObject &stored, const QList<MovieProgress> &items,
                                       bool write)
{
    if (write && m_store)
        m_store->setJsonValue(QString::fromLatin1(kStoreKey), stored);
    if (items != m_allItems) {
        m_allItems = items;
        qCDebug(lcProgress) << "📊 allItems count:" << m_allItems.size();
        emit allItemsChanged();
    }
}

QHash<QString, MovieProgress> MovieProgressManager::decode(bool *hadBadRecords) const
{
    QHash<QString, MovieProgress> out;
    *hadBadRecords = false;
    if (!m_store)
        return out;
    QJsonValue value = m_store->jsonValue(QString::fromLatin1(kStoreKey));
    if (value.isUndefined() || value.isNull())
        return out;
    if (value.isString()) {
        // An older form kept the object as JSON text.
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        // Text that does not hold an object becomes a null value and counts as bad below, unlike a
        // null found in the store itself, which has already returned as "no points yet".
        value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
    }
    if (!value.isObject()) {
        *hadBadRecords = true;
        return out;
    }
    const QJsonObject all = value.toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        try {
            if (!it.value().isObject())
                throw DecodingError(QStringLiteral("not an object"));
            MovieProgress p = MovieProgress::fromJson(it.value().toObject());
            // The hash is keyed by the outer name while the list shows p.key, so the two must
            // agree or removing a listed item would miss its record.
            if (p.key != it.key())
                throw DecodingError(QStringLiteral("key mismatch"));
            out.insert(it.key(), p);
        } catch (const Error &) {
            *hadBadRecords = true;
        }
    }
    return out;
}

// Reads the store afresh, so a save still on its way through the worker is not in the result; call
// flush() first to see it.
QHash<QString, MovieProgress> MovieProgressManager::loadAll() const
{
    bool bad = false;
    return decode(&bad);
}

QList<MovieProgress> MovieProgressManager::continueWatchingItems() const
{
    return continueWatchingItems(loadAll());
}

QList<MovieProgress> MovieProgressManager::continueWatchingItems(const QHash<QString, MovieProgress> &all)
{
    QList<MovieProgress> items;
    for (const MovieProgress &p : all) {
        // Both limits are strict: 3240 of 3600 is exactly 0.9 and drops out, 3239 stays.
        if (p.position > 10 && p.percentage < 0.9)
            items.append(p);
    }
    // QHash has no fixed iteration order, so equal times are settled by key. Otherwise the same
    // records could come out in another order and set off allItemsChanged().
    std::stable_sort(items.begin(), items.end(), [](const MovieProgress &a, const MovieProgress &b) {
        if (a.lastWatched != b.lastWatched)
            return a.lastWatched > b.lastWatched;
        return a.key < b.key;
    });
    return items;
}

// A last component of "1234.mkv" gives 1234. "12.5.ts" loses only its last extension, and the dot
// left in "12.5" gives none.
std::optional<qint64> MovieProgressManager::streamId(const QUrl &url)
{
    QString last = url.path().section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        last = last.left(dot);
    if (last.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (last[0] == QLatin1Char('+') || last[0] == QLatin1Char('-'))
        i = 1;
    if (i >= last.size())
        return std::nullopt;
    // Checked by hand because toLongLong() would also accept surrounding whitespace.
    for (qsizetype j = i; j < last.size(); ++j) {
        if (last[j] < QLatin1Char('0') || last[j] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // Digits too large for a qint64 get this far; ok then turns false and the result is none.
    const qint64 value = (last[0] == QLatin1Char('+') ? last.mid(1) : last).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Host "demo" and id 42 give "srv_demo_42" whatever the scheme, port or path. Text without a
// scheme has no host and is used whole.
QString MovieProgressManager::progressKey(const QString &server, qint64 streamId)
{
    const QUrl url(server);
    const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : server;
    return QStringLiteral("srv_") + host + QLatin1Char('_') + QString::number(streamId);
}

// Two queues are drained in turn: the worker's jobs first, then the results they posted to this
// object. Calling it from the worker thread would deadlock on the blocking call.
void MovieProgressManager::flush()
{
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

} // namespace kalvane
