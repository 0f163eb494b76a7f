#include "ui/guide/EPGTimelineViewModel.h"

#include "root/AppRoot.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>

namespace kalvane {

Q_LOGGING_CATEGORY(lcGuide, "kalvane.guide", QtWarningMsg)

EPGTimelineViewModel::EPGTimelineViewModel(SourceManager *sources, EPGService *epg, QObject *parent)
    : QObject(parent), m_sources(sources), m_epg(epg)
{
    if (m_sources) {
        connect(m_sources, &SourceManager::channelsChanged, this, &EPGTimelineViewModel::noteInputsChanged);
        connect(m_sources, &SourceManager::currentSourceChanged, this, &EPGTimelineViewModel::noteInputsChanged);
    }
    // The service stamps lastUpdate before it emits programsChanged, so one signal covers both.
    if (m_epg)
        connect(m_epg, &EPGService::programsChanged, this, &EPGTimelineViewModel::noteInputsChanged);
}

EPGTimelineViewModel *EPGTimelineViewModel::shared()
{
    static QPointer<EPGTimelineViewModel> instance;
    if (!instance) {
        AppRoot *root = AppRoot::instance();
        instance = new EPGTimelineViewModel(root ? root->sourceManager() : nullptr,
                                            root ? root->epgService() : EPGService::shared(), root);
    }
    return instance;
}

EPGTimelineViewModel *EPGTimelineViewModel::create(QQmlEngine *, QJSEngine *)
{
    EPGTimelineViewModel *vm = shared();
    QQmlEngine::setObjectOwnership(vm, QQmlEngine::CppOwnership);
    return vm;
}

void EPGTimelineViewModel::setSelectedCategory(const QString &category)
{
    if (category == m_selectedCategory)
        return;
    m_selectedCategory = category;
    refilter();
    emit selectedCategoryChanged();
    emit resultsChanged();
}

void EPGTimelineViewModel::setSnapshotSource(SnapshotSource source)
{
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
    if (m_snapshotSource)
        return m_snapshotSource();
    Snapshot s;
    if (m_sources) {
        if (const auto &source = m_sources->currentSource())
            s.sourceId = source->id;
        s.channels = m_sources->channels();
    }
    if (m_epg) {
        s.lastUpdate = m_epg->lastUpdateValue();
        const auto &programs = m_epg->programs();
        s.guideKeys.reserve(programs.size());
        for (auto it = programs.cbegin(); it != programs.cend(); ++it)
            s.guideKeys.insert(it.key());
        s.channelMapping = m_epg->channelMapping();
    }
    return s;
}

EPGTimelineViewModel::Tag EPGTimelineViewModel::currentTag() const
{
    Tag tag;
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
    return m_hasResults && m_resultTag == currentTag();
}

bool EPGTimelineViewModel::resultsFromCurrentSource() const
{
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
    if (m_selectedCategory == QLatin1String("All")) {
        m_filtered = m_channelsWithEPG.mid(0, maxChannelsForAll);
        return;
    }
    m_filtered.clear();
    for (const Channel &c : std::as_const(m_allChannels)) {
        if (c.category == m_selectedCategory)
            m_filtered.append(c);
    }
}

void EPGTimelineViewModel::computeChannels()
{
    if (m_computing) {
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
    m_runTag = currentTag();
    ++m_runsStarted;
    Snapshot snapshot = takeSnapshot();
    const Tag tag = m_runTag;
    QPointer<EPGTimelineViewModel> guard(this);
    QThreadPool *pool = m_pool ? m_pool : QThreadPool::globalInstance();
    pool->start([guard, tag, snapshot = std::move(snapshot)]() mutable {
        const auto index = guidematch::GuideIndex::build(snapshot.guideKeys, snapshot.channelMapping);
        QList<Channel> kept = guidematch::matchChannels(snapshot.channels, index);
        QList<Channel> all = std::move(snapshot.channels);
        QMetaObject::invokeMethod(
            qApp,
            [guard, tag, all = std::move(all), kept = std::move(kept)]() {
                if (guard)
                    guard->publish(tag, all, kept);
            },
            Qt::QueuedConnection);
    }, QThread::LowPriority);
}

void EPGTimelineViewModel::publish(const Tag &tag, const QList<Channel> &all, const QList<Channel> &kept)
{
    const Tag now = currentTag();
    if (m_rerunRequested && !(now == tag)) {
        // The inputs moved while this run worked: its results describe
        // another source, guide or list. Run once more on the new inputs.
        startRun();
        return;
    }
    m_allChannels = all;
    m_channelsWithEPG = kept;
    refilter();
    m_resultTag = tag;
    m_hasResults = true;
    m_computing = false;
    m_rerunRequested = false;
    emit resultsChanged();
    emit isComputingChannelsChanged();
    qCDebug(lcGuide) << "📺 EPG channels ready:" << kept.size() << "/" << all.size();
}

} // namespace kalvane
