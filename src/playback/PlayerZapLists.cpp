/*
 * Keeps three channel lists and steps through one of them for next and previous. A non-empty
 * filter wins over a non-empty category, which wins over the full list; each setter emits
 * zapListsChanged. Category and id filters are cut from the full list, so that one has to be set
 * first.
 */
#include "playback/PlayerViewModel.h"

#include "app/Clock.h"
#include "app/NotificationCenter.h"
#include "app/SettingsStore.h"
#include "model/Error.h"
#include "playback/ExternalPlayerService.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackSource.h"
#include "providers/http/UrlHelpers.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <exception>

#include "playback/PlayerViewModelDetail.h"

namespace kalvane {

using namespace player_detail;

// ---------------------------------------------------------------------------
// Zap lists

void PlayerViewModel::setZapAll(const QList<Channel> &channels)
{
    m_allChannels = channels;
    // The category list holds copies of channels, so it is cut again from the new full list.
    if (!m_browsingCategory.isEmpty())
        setBrowsingCategory(m_browsingCategory);
    emit zapListsChanged();
}

void PlayerViewModel::setFilteredChannels(const QList<Channel> &channels)
{
    m_filteredChannels = channels;
    emit zapListsChanged();
}

void PlayerViewModel::setFilteredChannelIds(const QStringList &ids)
{
    // Maps each id to its position, avoiding a scan per requested id. The result follows the order
    // of ids, and unknown ids are dropped.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < m_allChannels.size(); ++i)
        index.insert(uuidText(m_allChannels[i].id), i);
    QList<Channel> list;
    for (const QString &id : ids) {
        const auto it = index.constFind(id.toUpper());
        if (it != index.constEnd())
            list.append(m_allChannels[*it]);
    }
    setFilteredChannels(list);
}

void PlayerViewModel::setCurrentCategoryChannels(const std::optional<QList<Channel>> &channels)
{
    m_currentCategoryChannels = channels;
    emit zapListsChanged();
}

void PlayerViewModel::setBrowsingCategory(const QString &name)
{
    m_browsingCategory = name;
    if (name.isEmpty()) {
        setCurrentCategoryChannels(std::nullopt);
        return;
    }
    QList<Channel> list;
    for (const Channel &c : std::as_const(m_allChannels)) {
        if (c.category == name)
            list.append(c);
    }
    setCurrentCategoryChannels(list);
}

QList<Channel> PlayerViewModel::zapList() const
{
    // An empty filter counts as no filter, so a search without matches still leaves channels to
    // zap through.
    if (!m_filteredChannels.isEmpty())
        return m_filteredChannels;
    if (m_currentCategoryChannels && !m_currentCategoryChannels->isEmpty())
        return *m_currentCategoryChannels;
    return m_allChannels;
}

void PlayerViewModel::nextChannel()
{
    zap(+1);
}

void PlayerViewModel::previousChannel()
{
    zap(-1);
}

void PlayerViewModel::zap(int step)
{
    if (!m_currentChannel)
        return;
    // A local copy keeps list[i] valid even if playChannel causes the lists to be replaced.
    const QList<Channel> list = zapList();
    const qsizetype n = list.size();
    if (n == 0)
        return;
    // Matched by id, as the lists hold copies. The added n below handles C++'s negative remainder:
    // from index 0 of 5, step -1 gives (-1 + 5) % 5 = 4.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Channel &c) { return c.id == m_currentChannel->id; });
    // Off the list: start from its near end in the direction of travel.
    qsizetype i = it != list.end() ? ((it - list.begin() + step) % n + n) % n : (step > 0 ? 0 : n - 1);
    // A skipped channel is passed over in the same direction.
    const qsizetype onward = step > 0 ? 1 : n - 1;
    // Adding n - 1 moves back one without going negative. At most n tries end the loop when every
    // channel is skipped; a current channel on the list is tried last.
    for (qsizetype tries = 0; tries < n; ++tries, i = (i + onward) % n) {
        if (!m_zapSkip || !m_zapSkip(list[i])) {
            playChannel(list[i]);
            return;
        }
    }
}

} // namespace kalvane
