/*
 * Finds which channels of the current source have a guide and filters them for the selected group.
 * computeChannels() copies the inputs on the calling thread, matches them on a pool thread and
 * returns to the application's thread, where publish() stores the results. Each result carries a
 * tag of the inputs it was made from; when the inputs move on, the list getters return nothing
 * until a new run. Group and content lock changes need no run, as refilter() works on the stored
 * results.
 */
#include "ui/guide/EPGTimelineViewModel.h"

#include "model/UserSource.h"
#include "parental/ContentLock.h"
#include "ui/app/AppServices.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>

namespace kalvane {

// Debug messages are off by default, since the category starts at warnings; logging rules can turn
// them on.
Q_LOGGING_CATEGORY(lcGuide, "kalvane.guide", QtWarningMsg)

EPGTimelineViewModel::EPGTimelineViewModel(SourceManager *sources, EPGService *epg, QObject *parent)
    : QObject(parent), m_sources(sources), m_epg(epg)
{
    if (m_sources) {
        connect(m_sources, &SourceManager::channelsChanged, this, &EPGTimelineViewModel::noteInputsChanged);
        connect(m_sources, &SourceManager::currentSourceChanged, this, &EPGTimelineViewModel::noteInputsChanged);
        connect(m_sources, &SourceManager::categoriesChanged, this, &EPGTimelineViewModel::noteInputsChanged);
        // The favourites group lists what is flagged when it is matched.
        connect(m_sources, &SourceManager::favoritesChanged, this, [this] {
            // Other groups do not filter on the favourite flag, so their results stay current when
            // it changes.
            if (m_selectedCategory == QLatin1String("favorites"))
                noteInputsChanged();
        });
    }
    // The service stamps lastUpdate before it emits programsChanged, so one signal covers both.
    if (m_epg)
        connect(m_epg, &EPGService::programsChanged, this, &EPGTimelineViewModel::noteInputsChanged);
}

EPGTimelineViewModel *EPGTimelineViewModel::shared()
{
    static QPointer<EPGTimelineViewModel> instance;
    // Made again on the next call if its owner has destroyed it, as the QPointer then reads null.
    if (!instance) {
        AppServices *root = AppServices::instance();
        instance = new EPGTimelineViewModel(root ? root->sourceManager() : nullptr,
                                            root ? root->epgService() : EPGService::shared(),
                                            root ? root->owner() : nullptr);
        if (root)
            instance->setContentLock(root->contentLock());
    }
    return instance;
}

EPGTimelineViewModel *EPGTimelineViewModel::create(QQmlEngine *, QJSEngine *)
{
    EPGTimelineViewModel *vm = shared();
    // C++ code uses this same object, so the QML engine must not delete it when it shuts down.
    QQmlEngine::setObjectOwnership(vm, QQmlEngine::CppOwnership);
    return vm;
}

void EPGTimelineViewModel::setSelectedCategory(const QString &category)
{
    if (category == m_selectedCategory)
        return;
    m_selectedCategory = category;
    // The list is filtered before the signals go out, so slots already read the new group. The
    // group is not part of the tag, so the results stay current.
    refilter();
    emit selectedCategoryChanged();
    emit resultsChanged();
}

void EPGTimelineViewModel::setContentLock(ContentLock *lock)
{
    // The old lock must be let go first, or its changes would go on filtering the list.
    if (m_lock)
        disconnect(m_lock, nullptr, this, nullptr);
    m_lock = lock;
    if (lock) {
        connect(lock, &ContentLock::changed, this, [this] {
            refilter();
            if (m_hasResults)
                emit resultsChanged();
        });
    }
    refilter();
}

void EPGTimelineViewModel::setSnapshotSource(SnapshotSource source)
{
    // Replaces the live inputs for both the snapshots and the tags, so it counts as a change of
    // inputs.
    m_snapshotSource = std::move(source);
    noteInputsChanged();
}

void EPGTimelineViewModel::noteInputsChanged()
{
    // The guide service updates its time stamp before it signals, so whether
    // the results were current cannot be told here: say they may have changed.
    ++m_inputsRevision;
    if (m_hasResults)
        emit resultsChanged();
}

EPGTimelineViewModel::Snapshot EPGTimelineViewModel::takeSnapshot() const
{
    // A set source stands in for the managers completely; nothing is mixed in from them.
    if (m_snapshotSource)
        return m_snapshotSource();
    Snapshot s;
    if (m_sources) {
        if (const auto &source = m_sources->currentSource())
            s.sourceId = source->id;
        s.channels = m_sources->channels();
        // Keyed by the id's text, which is how refilter() turns a selected category into the name
        // the channels carry.
        for (const Category &c : m_sources->categories())
            s.categoryNames.insert(uuidText(c.id), c.name);
    }
    if (m_epg) {
        s.lastUpdate = m_epg->lastUpdateValue();
        s.guideIndex = m_epg->nameIndex();
    }
    return s;
}

EPGTimelineViewModel::Tag EPGTimelineViewModel::currentTag() const
{
    Tag tag;
    // The revision catches changes that leave source and time stamp alone, such as an edited
    // channel list.
    tag.inputsRevision = m_inputsRevision;
    if (m_snapshotSource) {
        const Snapshot s = m_snapshotSource();
        tag.sourceId = s.sourceId;
        tag.lastUpdate = s.lastUpdate;
        return tag;
    }
    if (m_sources && m_sources->currentSource())
        tag.sourceId = m_sources->currentSource()->id;
    if (m_epg)
        tag.lastUpdate = m_epg->lastUpdateValue();
    return tag;
}

bool EPGTimelineViewModel::resultsAreCurrent() const
{
    // Results tagged with revision 7 stop being current once an input signal raises the counter to
    // 8, even if source and guide stayed the same.
    return m_hasResults && m_resultTag == currentTag();
}

bool EPGTimelineViewModel::resultsFromCurrentSource() const
{
    // Compares the source alone, so outdated results of the same source still count. The guide
    // screen uses this to keep its rows during a re-match.
    return m_hasResults && m_resultTag.sourceId == currentTag().sourceId;
}

QList<Channel> EPGTimelineViewModel::channelsWithEPG() const
{
    return resultsAreCurrent() ? m_channelsWithEPG : QList<Channel>{};
}

QList<Channel> EPGTimelineViewModel::filteredChannels() const
{
    return resultsAreCurrent() ? m_filtered : QList<Channel>{};
}

void EPGTimelineViewModel::refilter()
{
    m_filtered.clear();
    // An idle or missing lock skips the check for each channel.
    const bool anyLocked = m_lock && !m_lock->isIdle();
    auto open = [&](const Channel &c) { return !anyLocked || !m_lock->isChannelLocked(c); };
    if (m_selectedCategory == QLatin1String("All")) {
        for (const Channel &c : std::as_const(m_channelsWithEPG)) {
            // Counts channels that were let through, so locked ones do not use up places under the
            // limit.
            if (m_filtered.size() >= maxChannelsForAll)
                break;
            if (open(c))
                m_filtered.append(c);
        }
        return;
    }
    if (m_selectedCategory == QLatin1String("favorites")) {
        // Favourites and single groups go through all channels, with or without a guide, and have
        // no limit; "All" above lists those with a guide.
        for (const Channel &c : std::as_const(m_allChannels)) {
            if (c.isFavorite && open(c))
                m_filtered.append(c);
        }
        return;
    }
    // The selection may be a category id or a name. An id is looked up; a text that is no known
    // id, such as "Sports", is itself taken as the name.
    const QString name = m_categoryNames.value(m_selectedCategory, m_selectedCategory);
    for (const Channel &c : std::as_const(m_allChannels)) {
        if (c.category == name && open(c))
            m_filtered.append(c);
    }
}

// Runs on a pool thread, so it is static and works on its arguments alone. Order is kept, and
// without an index no channel counts as having a guide.
QList<Channel> EPGTimelineViewModel::channelsWithGuide(const QList<Channel> &channels, const GuideNameIndex *index)
{
    QList<Channel> kept;
    if (!index)
        return kept;
    // Answers by name are kept per normalised name, as the service keeps them.
    QHash<QString, bool> byName;
    for (const Channel &c : channels) {
        // The guide id decides first; the name is tried when there is no id or the index does not
        // know it.
        bool found = c.epgId && index->byGuideId(*c.epgId) >= 0;
        if (!found) {
            const QString key = GuideNameIndex::normalizeChannelName(c.name);
            auto it = byName.constFind(key);
            // Three channels with the same normalised name cost one lookup, and a miss is
            // remembered like a hit.
            if (it == byName.constEnd())
                it = byName.insert(key, index->byName(c.name, key) >= 0);
            found = *it;
        }
        if (found)
            kept.append(c);
    }
    return kept;
}

void EPGTimelineViewModel::computeChannels()
{
    if (m_computing) {
        // One run at a time. Requests made meanwhile merge into one flag, which publish() acts on
        // if the inputs have really changed.
        m_rerunRequested = true;
        return;
    }
    m_computing = true;
    emit isComputingChannelsChanged();
    startRun();
}

void EPGTimelineViewModel::startRun()
{
    m_rerunRequested = false;
    // Tag and snapshot are taken in the same call on the same thread, so the tag describes exactly
    // what the worker gets.
    m_runTag = currentTag();
    ++m_runsStarted;
    Snapshot snapshot = takeSnapshot();
    const Tag tag = m_runTag;
    QPointer<EPGTimelineViewModel> guard(this);
    QThreadPool *pool = m_pool ? m_pool : QThreadPool::globalInstance();
    pool->start([guard, tag, snapshot = std::move(snapshot)]() mutable {
        QList<Channel> kept = channelsWithGuide(snapshot.channels, snapshot.guideIndex.get());
        QList<Channel> all = std::move(snapshot.channels);
        QHash<QString, QString> categoryNames = std::move(snapshot.categoryNames);
        // Posted to the application object because this one may be gone by then. The guard is
        // tested over there, on the thread where the model lives, and not on the worker.
        QMetaObject::invokeMethod(
            qApp,
            [guard, tag, all = std::move(all), kept = std::move(kept), categoryNames = std::move(categoryNames)]() {
                if (guard)
                    guard->publish(tag, all, kept, categoryNames);
            },
            Qt::QueuedConnection);
    }, QThread::LowPriority);
}

void EPGTimelineViewModel::publish(const Tag &tag, const QList<Channel> &all, const QList<Channel> &kept,
                                   const QHash<QString, QString> &categoryNames)
{
    // If the inputs moved but nobody asked for a rerun, the results are still stored under their
    // old tag: the getters then return nothing, and the signal lets the guide screen ask again.
    // During a rerun the computing flag stays set, so listeners see one long run.
    const Tag now = currentTag();
    if (m_rerunRequested && !(now == tag)) {
        // The inputs moved while this run worked: its results describe
        // another source, guide or list. Run once more on the new inputs.
        startRun();
        return;
    }
    m_allChannels = all;
    m_channelsWithEPG = kept;
    m_categoryNames = categoryNames;
    // Needs the three fields above, since it filters from them.
    refilter();
    m_resultTag = tag;
    m_hasResults = true;
    // Cleared before the first signal: the guide screen ignores results while a run is reported,
    // so its grid would not be filled on resultsChanged.
    m_computing = false;
    m_rerunRequested = false;
    emit resultsChanged();
    emit isComputingChannelsChanged();
    qCDebug(lcGuide) << "📺 EPG channels ready:" << kept.size() << "/" << all.size();
}

} // namespace kalvane
