/*
 * Offers channels as a searchable list from which one can be chosen. They pass through three
 * stages: m_given as handed in, m_channels without the locked ones, and m_visible with the indexes
 * of those matching the search. New channels or a lock change rerun unlockedOnly() and then
 * filter(); a new search text reruns only filter().
 */
#include "ui/recording/ChannelPickerModel.h"

#include "ui/app/AppServices.h"
#include "ui/app/PosterCache.h"
#include "parental/ContentLock.h"
#include "playback/PlayerViewModel.h"
#include "recording/ScheduledRecording.h"

namespace kalvane {

namespace {
PlayerViewModel *rootPlayer()
{
    AppServices *root = AppServices::instance();
    return root ? root->playerViewModel() : nullptr;
}
ContentLock *rootLock()
{
    AppServices *root = AppServices::instance();
    return root ? root->contentLock() : nullptr;
}
} // namespace

ChannelPickerModel::ChannelPickerModel(QObject *parent) : ChannelPickerModel(rootPlayer(), rootLock(), parent) {}

ChannelPickerModel::ChannelPickerModel(PlayerViewModel *player, ContentLock *lock, QObject *parent)
    : QAbstractListModel(parent), m_player(player), m_lock(lock)
{
    if (m_lock) {
        connect(m_lock, &ContentLock::changed, this, [this] {
            unlockedOnly();
            filter();
        });
    }
    if (m_player) {
        setChannels(m_player->allChannels());
        connect(m_player, &PlayerViewModel::zapListsChanged, this, [this] {
            if (m_player)
                setChannels(m_player->allChannels());
        });
    }
}

void ChannelPickerModel::setChannels(QList<Channel> channels)
{
    m_given = std::move(channels);
    unlockedOnly();
    filter();
}

// Afterwards m_visible still holds indexes into the previous list, so filter() must follow before
// a view reads a row.
void ChannelPickerModel::unlockedOnly()
{
    if (!m_lock || m_lock->isIdle()) {
        m_channels = m_given;
    } else {
        m_channels.clear();
        for (const Channel &c : std::as_const(m_given))
            if (!m_lock->isChannelLocked(c))
                m_channels.append(c);
    }
    // Runs parallel to m_channels, index for index. Folding the names once here leaves only the
    // search text to fold on each search.
    m_folded.clear();
    m_folded.reserve(size_t(m_channels.size()));
    for (const Channel &c : std::as_const(m_channels))
        m_folded.push_back(c.name.toCaseFolded());
}

void ChannelPickerModel::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchTextChanged();
    filter();
}

void ChannelPickerModel::setSelectedChannelName(const QString &name)
{
    if (name == m_selectedName)
        return;
    m_selectedName = name;
    emit selectedChannelNameChanged();
    // The selection is kept by name, not by row, so every visible row is told to check again. An
    // empty list has no first or last index to report.
    if (!m_visible.empty())
        emit dataChanged(index(0), index(int(m_visible.size()) - 1), {IsSelectedRole});
}

// With Alpha, Beta and Gamma, searching "ET" folds to "et" and gives m_visible = {1}, so row 0
// shows Beta. An empty search maps each row to itself.
void ChannelPickerModel::filter()
{
    std::vector<int> visible;
    if (m_search.isEmpty()) {
        visible.resize(size_t(m_channels.size()));
        for (size_t i = 0; i < visible.size(); ++i)
            visible[i] = int(i);
    } else {
        const QString needle = m_search.toCaseFolded();
        // Only a starting size: 800 channels reserve 116 places, and more matches make the vector
        // grow.
        visible.reserve(m_folded.size() / 8 + 16);
        for (size_t i = 0; i < m_folded.size(); ++i)
            if (m_folded[i].contains(needle))
                visible.push_back(int(i));
    }
    beginResetModel();
    m_visible = std::move(visible);
    endResetModel();
    emit countChanged();
}

QStringList ChannelPickerModel::visibleNames() const
{
    QStringList out;
    for (int i : m_visible)
        out.append(m_channels.at(i).name);
    return out;
}

int ChannelPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ChannelPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_visible.size())
        return {};
    const Channel &c = m_channels.at(m_visible[size_t(index.row())]);
    switch (role) {
    case NameRole: return c.name;
    case LogoRole: {
        const QUrl logo = c.logoURL ? c.logoURL->toUrl() : QUrl();
        // A logo address that fails the check is given out as an empty URL.
        return c.logoURL && isAllowedImageUrl(logo) ? logo : QUrl();
    }
    case IsSelectedRole: return c.name == m_selectedName;
    case IdRole: return ScheduledRecording::idText(c.id);
    default: return {};
    }
}

QHash<int, QByteArray> ChannelPickerModel::roleNames() const
{
    return {{NameRole, "name"}, {LogoRole, "logo"}, {IsSelectedRole, "isSelected"}, {IdRole, "channelId"}};
}

// The row counts within the filtered list, so it goes through m_visible; a row out of range
// chooses nothing.
void ChannelPickerModel::select(int row)
{
    if (row < 0 || size_t(row) >= m_visible.size())
        return;
    const Channel &c = m_channels.at(m_visible[size_t(row)]);
    emit chosen(c.name, c.streamURL.toString(QUrl::FullyEncoded), ScheduledRecording::idText(c.id));
}

} // namespace kalvane
