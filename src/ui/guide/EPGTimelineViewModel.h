#pragma once

#include "model/Channel.h"
#include "providers/xmltv/GuideNameIndex.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;
class QThreadPool;

namespace kalvane {

class ContentLock;
class EPGService;
class SourceManager;

// Decides which channels the guide lists. Matching runs on a worker over
// snapshots, with the matcher the guide service answers every lookup with; results come back to the main thread tagged with the source,
// guide load and channel list they were made from. Results whose inputs have
// changed since count as none.
class EPGTimelineViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(bool isComputingChannels READ isComputingChannels NOTIFY isComputingChannelsChanged)
    Q_PROPERTY(int channelsWithEPGCount READ channelsWithEPGCount NOTIFY resultsChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY resultsChanged)
public:
    static constexpr int maxChannelsForAll = 50;

    // What one run works on, taken on the main thread.
    struct Snapshot
    {
        QUuid sourceId;
        QDateTime lastUpdate;
        QList<Channel> channels;
        // The guide service's own matcher for the published guide, so the
        // channels listed are the ones whose rows find programmes.
        std::shared_ptr<const GuideNameIndex> guideIndex;
        QHash<QString, QString> categoryNames; // live category id -> name
    };

    // The channels of `channels` that the index finds a guide channel for, in order.
    static QList<Channel> channelsWithGuide(const QList<Channel> &channels, const GuideNameIndex *index);
    using SnapshotSource = std::function<Snapshot()>;

    EPGTimelineViewModel(SourceManager *sources, EPGService *epg, QObject *parent = nullptr);
    // The process-wide instance, made on first use from the composition root's managers.
    static EPGTimelineViewModel *shared();
    static EPGTimelineViewModel *create(QQmlEngine *, QJSEngine *);

    // The group the guide lists: "All", "favorites", or a live category's
    // id (a category name is still understood).
    QString selectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(const QString &category);
    bool isComputingChannels() const { return m_computing; }

    // Empty while the results are stale.
    QList<Channel> channelsWithEPG() const;
    QList<Channel> filteredChannels() const;
    int channelsWithEPGCount() const { return resultsAreCurrent() ? int(m_channelsWithEPG.size()) : 0; }
    // The same from the last results, current or not.
    int lastChannelsWithEPGCount() const { return int(m_channelsWithEPG.size()); }
    int filteredCount() const { return resultsAreCurrent() ? int(m_filtered.size()) : 0; }
    bool resultsAreCurrent() const;
    // Whether the results, current or not, were made for the current source.
    bool resultsFromCurrentSource() const;

    // Requests a matching. During a run the request is remembered and the run
    // is repeated once when its inputs changed meanwhile.
    Q_INVOKABLE void computeChannels();

    // Channels this lock keeps out of reach are left out of every group.
    void setContentLock(ContentLock *lock);

    // Tests replace the managers' snapshot and say when its inputs changed.
    void setSnapshotSource(SnapshotSource source);
    void noteInputsChanged();
    void setThreadPool(QThreadPool *pool) { m_pool = pool; }
    int runsStarted() const { return m_runsStarted; }

signals:
    void selectedCategoryChanged();
    void isComputingChannelsChanged();
    void resultsChanged();

private:
    struct Tag
    {
        QUuid sourceId;
        QDateTime lastUpdate;
        quint64 inputsRevision = 0;
        bool operator==(const Tag &o) const
        { return sourceId == o.sourceId && lastUpdate == o.lastUpdate && inputsRevision == o.inputsRevision; }
    };

    Snapshot takeSnapshot() const;
    Tag currentTag() const;
    void startRun();
    void publish(const Tag &tag, const QList<Channel> &all, const QList<Channel> &kept,
                 const QHash<QString, QString> &categoryNames);
    void refilter();

    SourceManager *m_sources;
    EPGService *m_epg;
    QPointer<ContentLock> m_lock;
    SnapshotSource m_snapshotSource;
    QThreadPool *m_pool = nullptr;

    QString m_selectedCategory = QStringLiteral("All");
    bool m_computing = false;
    bool m_rerunRequested = false;
    Tag m_runTag;
    quint64 m_inputsRevision = 0;
    int m_runsStarted = 0;

    bool m_hasResults = false;
    Tag m_resultTag;
    QList<Channel> m_channelsWithEPG;
    QList<Channel> m_allChannels;
    QHash<QString, QString> m_categoryNames;
    // The category's channels, kept so counts and reads copy nothing.
    QList<Channel> m_filtered;
};

} // namespace kalvane
