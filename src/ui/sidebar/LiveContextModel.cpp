/*
 * Finds the programme on air and the one after it for the playing channel. A change of channel,
 * channel list or guide reloads the programmes, sorted by start; a clock tick only searches that
 * list again through refreshTime(). m_rowById maps channel ids to rows, grows with inserted rows
 * and is rebuilt at the next lookup after a reset.
 */
#include "ui/sidebar/LiveContextModel.h"

#include "app/Clock.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"

#include <algorithm>

namespace kalvane {

LiveContextModel::LiveContextModel(SourceManager *sources, EPGService *epg, Clock *clock, QObject *parent)
    : QObject(parent), m_sources(sources), m_epg(epg), m_clock(clock ? clock : Clock::system())
{
    if (m_sources) {
        connect(m_sources->channelsModel(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    // A stale index is rebuilt whole at the next lookup, so adding single rows to
                    // it is pointless.
                    if (m_indexStale)
                        return;
                    const auto &list = m_sources->channels();
                    // Adds only the new rows, which relies on them being appended: rows already
                    // indexed keep their numbers.
                    for (int i = first; i <= last && i < list.size(); ++i)
                        if (!m_rowById.contains(list[i].id))
                            m_rowById.insert(list[i].id, i); // the first row of an id wins
                    // The playing channel may just have arrived.
                    if (m_channelId && !m_channelFound && m_rowById.contains(*m_channelId))
                        reloadPrograms();
                });
        connect(m_sources->channelsModel(), &QAbstractItemModel::modelReset, this, [this] {
            m_indexStale = true;
            reloadPrograms();
        });
    }
    if (m_epg)
        connect(m_epg, &EPGService::programsChanged, this, &LiveContextModel::reloadPrograms);
}

void LiveContextModel::rebuildIndex()
{
    m_rowById.clear();
    if (m_sources) {
        const auto &list = m_sources->channels();
        m_rowById.reserve(list.size());
        for (int i = 0; i < list.size(); ++i)
            if (!m_rowById.contains(list[i].id))
                m_rowById.insert(list[i].id, i);
    }
    m_indexStale = false;
}

void LiveContextModel::setChannelId(const std::optional<QUuid> &id)
{
    if (id == m_channelId)
        return;
    m_channelId = id;
    reloadPrograms();
}

void LiveContextModel::reloadPrograms()
{
    m_programs.clear();
    m_channelFound = false;
    if (m_channelId && m_sources && m_epg) {
        if (m_indexStale)
            rebuildIndex();
        const auto it = m_rowById.constFind(*m_channelId);
        // The row is also checked against the current list, so an outdated entry counts as not
        // found and isn't used to read past the end.
        m_channelFound = it != m_rowById.constEnd() && *it < m_sources->channels().size();
        if (m_channelFound) {
            m_programs = m_epg->programs(m_sources->channels()[*it]);
            // Both searches in refreshTime() need this order; programmes with equal starts keep
            // the guide's order.
            std::stable_sort(m_programs.begin(), m_programs.end(),
                             [](const EPGProgram &a, const EPGProgram &b) { return a.start < b.start; });
        }
    }
    refreshTime();
}

void LiveContextModel::refreshTime()
{
    const QDateTime now = m_clock->now();
    std::optional<EPGProgram> current;
    std::optional<EPGProgram> next;
    for (const EPGProgram &p : std::as_const(m_programs)) {
        // Two seconds of grace at both ends.
        if (p.start.addSecs(-2) <= now && now < p.end.addSecs(2)) {
            current = p;
            break;
        }
    }
    if (current) {
        for (const EPGProgram &p : std::as_const(m_programs)) {
            // Programmes that overlap the current one are skipped. In a gap between programmes
            // there is no current one, and so no next one either.
            if (p.start >= current->end) {
                next = p;
                break;
            }
        }
    }
    const double progress = current ? current->progress(now) : 0.0;
    if (current != m_current || next != m_next) {
        m_current = current;
        m_next = next;
        emit changed();
    }
    // Progress has its own signal, so a tick that only moves the bar doesn't announce new
    // programmes.
    if (progress != m_progress) {
        m_progress = progress;
        emit progressChanged();
    }
}

QString LiveContextModel::clockText(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString LiveContextModel::currentEndText() const
{
    return m_current ? clockText(m_current->end) : QString();
}

QString LiveContextModel::nextStartText() const
{
    return m_next ? clockText(m_next->start) : QString();
}

} // namespace kalvane
