/*
 * Offers the category rows of the selected tab to QML as a list model, with counts, selection and
 * parental lock state. Signals from the sources update the counts or mark a list dirty, and
 * schedule() gathers them into one flush(), which recounts what is dirty and rebuilds the rows. A
 * changed tab or parental state flushes at once instead of waiting. The selected tab and category
 * live in NavigationState and are read from there, not stored here. applyRows() then turns the
 * difference between old and new rows into model signals.
 */
#include "ui/sidebar/SidebarModel.h"

#include "app/LanguageManager.h"
#include "parental/ContentLock.h"
#include "parental/ParentalControl.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "ui/main/NavigationState.h"

#include <QCoreApplication>
#include <algorithm>

namespace kalvane {

SidebarModel::SidebarModel(QObject *parent) : SidebarModel(SidebarDependencies::fromApp(), parent) {}

SidebarModel::SidebarModel(const SidebarDependencies &deps, QObject *parent)
    : QAbstractListModel(parent), m_deps(deps)
{
    // A single shot of 0 ms fires on a later turn of the event loop, so a burst of source signals
    // ends in one rebuild.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, &SidebarModel::flush);

    connectSources();
    if (m_deps.navigation) {
        connect(m_deps.navigation, &NavigationState::selectedTabChanged, this, &SidebarModel::onTabChanged);
        // The selection is not part of the rows, so a repaint of that one role is enough.
        connect(m_deps.navigation, &NavigationState::selectedCategoryChanged, this, [this] {
            if (!m_rows.isEmpty())
                emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
        });
    }
    if (m_deps.parental)
        connect(m_deps.parental, &ParentalControl::changed, this, &SidebarModel::onParentalChanged);
    if (m_deps.language)
        connect(m_deps.language, &LanguageManager::revisionChanged, this, &SidebarModel::schedule);
    if (m_deps.lock)
        connect(m_deps.lock, &ContentLock::changed, this, &SidebarModel::schedule);
    if (m_deps.servers) {
        connect(m_deps.servers, &ServerManager::serversChanged, this, &SidebarModel::updateServerName);
        connect(m_deps.servers, &ServerManager::hasConnectedServerChanged, this, &SidebarModel::updateServerName);
    }
    updateServerName();
    // Counted and built directly, so the model has its rows as soon as it is constructed.
    recountAll();
    rebuildRows();
}

void SidebarModel::connectSources()
{
    SourceManager *s = m_deps.sources;
    if (!s)
        return;
    m_seenSourceKey = s->favoritesSourceKey();
    // Appended rows are counted at once; anything else recounts that list
    // once, on the next turn.
    connect(s->channelsModel(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // With a recount pending, these rows are left to it: it starts from zero and reads the
        // whole list.
        if (!m_dirty.channels)
            m_counts.addChannels(lists(), first, last);
        schedule();
    });
    connect(s->channelsModel(), &QAbstractItemModel::modelReset, this, [this] {
        m_dirty.channels = true;
        schedule();
    });
    connect(s, &SourceManager::categoriesChanged, this, [this] {
        m_dirty.channelCategories = true;
        schedule();
    });
    connect(s->moviesModel(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (!m_dirty.movies)
            m_counts.addMovies(lists(), first, last);
        schedule();
    });
    connect(s->moviesModel(), &QAbstractItemModel::modelReset, this, [this] {
        m_dirty.movies = true;
        schedule();
    });
    connect(s->seriesModel(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (!m_dirty.seriesList)
            m_counts.addSeries(lists(), first, last);
        schedule();
    });
    connect(s->seriesModel(), &QAbstractItemModel::modelReset, this, [this] {
        m_dirty.seriesList = true;
        schedule();
    });
    // Movies and series are counted by category name whether or not the category is listed, so a
    // new category list needs new rows but no recount.
    connect(s, &SourceManager::vodCategoriesChanged, this, &SidebarModel::schedule);
    connect(s, &SourceManager::seriesCategoriesChanged, this, &SidebarModel::schedule);
    // Which kind's favourites changed is found in flush() by comparing the
    // published key sets: only that list is counted again.
    connect(s, &SourceManager::favoritesChanged, this, &SidebarModel::schedule);
    connect(s, &SourceManager::currentSourceChanged, this, &SidebarModel::schedule);
}

// Holds pointers into the source manager's own lists, so it is made afresh for each use and not
// stored. The key is the last one seen, not the current one, so that movies appended before the
// next flush() are matched under the same key as those already counted.
CatalogueLists SidebarModel::lists() const
{
    CatalogueLists l;
    if (SourceManager *s = m_deps.sources) {
        l.channels = &s->channels();
        l.movies = &s->movies();
        l.series = &s->series();
        l.categories = &s->categories();
        l.vodCategories = &s->vodCategories();
        l.seriesCategories = &s->seriesCategories();
        l.favoriteMovieKeys = &s->favoriteMovieKeys();
        l.favoritesSourceKey = m_seenSourceKey;
    }
    return l;
}

void SidebarModel::schedule()
{
    // A timer already running is not restarted, so a steady stream of signals cannot keep putting
    // the flush off.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void SidebarModel::recountAll()
{
    // Must come before lists(), which copies this key.
    if (m_deps.sources)
        m_seenSourceKey = m_deps.sources->favoritesSourceKey();
    const CatalogueLists l = lists();
    m_counts.recountChannels(l);
    m_counts.recountChannelCategories(l);
    m_counts.recountMovies(l);
    m_counts.recountSeries(l);
    // Remembers the sets these counts were made with, so the first flush() does not take them for
    // a change.
    if (m_deps.sources) {
        m_seenChannelFavorites = m_deps.sources->favoriteChannelKeys();
        m_seenMovieFavorites = m_deps.sources->favoriteMovieKeys();
        m_seenSeriesFavorites = m_deps.sources->favoriteSeriesKeys();
    }
    m_dirty = Dirty{};
}

void SidebarModel::flush()
{
    // flush() is also called directly; a run still pending is dropped because its work is done
    // here.
    m_flushTimer.stop();
    SourceManager *s = m_deps.sources;
    bool movieFavorites = false;
    if (s) {
        // Shared sets compare in constant time when nothing changed.
        if (s->favoriteChannelKeys() != m_seenChannelFavorites) {
            m_seenChannelFavorites = s->favoriteChannelKeys();
            // Channels and series carry their favourite flag themselves and their totals mix it
            // with other counts, so a changed set means counting the list again.
            m_dirty.channels = true;
        }
        if (s->favoriteSeriesKeys() != m_seenSeriesFavorites) {
            m_seenSeriesFavorites = s->favoriteSeriesKeys();
            m_dirty.seriesList = true;
        }
        const QString key = s->favoritesSourceKey();
        // The source key goes into each movie's favourite key, so a new one can change the matches
        // even when the set is the same.
        if (key != m_seenSourceKey || s->favoriteMovieKeys() != m_seenMovieFavorites) {
            m_seenSourceKey = key;
            m_seenMovieFavorites = s->favoriteMovieKeys();
            movieFavorites = true;
        }
    }
    // Taken after the checks above, since it carries the source key they may have renewed.
    const CatalogueLists l = lists();
    if (m_dirty.channels) {
        m_counts.recountChannels(l);
        ++m_fullRecounts;
    }
    if (m_dirty.channelCategories)
        m_counts.recountChannelCategories(l);
    // A full recount covers the favourites as well, so the lighter pass runs only when the movie
    // list itself is not dirty.
    if (m_dirty.movies) {
        m_counts.recountMovies(l);
        ++m_fullRecounts;
    } else if (movieFavorites) {
        m_counts.recountMovieFavorites(l);
    }
    if (m_dirty.seriesList) {
        m_counts.recountSeries(l);
        ++m_fullRecounts;
    }
    m_dirty = Dirty{};
    rebuildRows();
}

ContentTab SidebarModel::selectedTab() const
{
    return m_deps.navigation ? m_deps.navigation->selectedTab() : ContentTab::Live;
}

bool SidebarModel::isCategoryBlocked(const SidebarCategory &category) const
{
    ParentalControl *pc = m_deps.parental;
    // Nothing is blocked until parental control is on and a PIN is set; either one alone has no
    // effect.
    if (!pc || !pc->isEnabled() || !pc->isPINSet())
        return false;
    switch (selectedTab()) {
    case ContentTab::Live:
    case ContentTab::Catchup:
        // Live and catch-up categories are judged by name alone, while movies and series also pass
        // the key an unlock is stored under.
        return pc->isLiveCategoryBlocked(category.name);
    case ContentTab::Movies:
        return pc->isVODCategoryBlocked(category.unlockKey(), category.name);
    case ContentTab::Series:
        return pc->isSeriesCategoryBlocked(category.unlockKey(), category.name);
    }
    return false;
}

// Makes the rows from the current counts in three steps: the plain rows, then the open-item
// counts, then the lock flags. It counts no dirty list, so flush() calls it last.
void SidebarModel::rebuildRows()
{
    const QString favorites = m_deps.language ? m_deps.language->localized(QStringLiteral("sidebar.favorites"))
                                              : QStringLiteral("sidebar.favorites");
    const QString all = m_deps.language ? m_deps.language->localized(QStringLiteral("general.all"))
                                        : QStringLiteral("general.all");
    QList<SidebarCategory> categories = m_counts.rows(selectedTab(), lists(), favorites, all);
    countOpenItems(categories);
    QList<Row> rows;
    rows.reserve(categories.size());
    ParentalControl *pc = m_deps.parental;
    // Without parental control switched on and a PIN nothing is asked per row.
    const bool checking = pc && pc->isEnabled() && pc->isPINSet();
    for (const SidebarCategory &c : categories) {
        Row r{c, false, false};
        if (checking) {
            r.blocked = isCategoryBlocked(c);
            // Unlocking, for everything or for this key in the session, clears locked but leaves
            // blocked set. A row can thus be shown as restricted and still open on a click.
            r.locked = r.blocked && !pc->isUnlocked() && !pc->isSessionUnlocked(c.unlockKey());
        }
        rows.append(std::move(r));
    }
    applyRows(std::move(rows));
}

// Replaces the totals of the "all" and favourites rows by counts without locked items; the
// category rows keep theirs. It walks the tab's whole list at every rebuild while the lock is in
// use.
void SidebarModel::countOpenItems(QList<SidebarCategory> &rows) const
{
    ContentLock *lock = m_deps.lock;
    SourceManager *s = m_deps.sources;
    // With an idle lock the running totals already in the rows stand, and the walk is saved.
    if (!lock || !s || lock->isIdle())
        return;
    int all = 0;
    int favorites = 0;
    switch (selectedTab()) {
    case ContentTab::Live:
    case ContentTab::Catchup: {
        const bool catchup = selectedTab() == ContentTab::Catchup;
        for (const Channel &c : s->channels()) {
            // Catch-up shows the same channel list, narrowed to channels with an archive.
            if ((catchup && !c.catchupSupported) || lock->isChannelLocked(c))
                continue;
            ++all;
            favorites += c.isFavorite ? 1 : 0;
        }
        break;
    }
    case ContentTab::Movies: {
        const QString sourceKey = s->favoritesSourceKey();
        for (const Movie &m : s->movies()) {
            if (lock->isMovieLocked(m))
                continue;
            ++all;
            favorites += s->favoriteMovieKeys().contains(SourceManager::movieFavoriteKey(sourceKey, m)) ? 1 : 0;
        }
        break;
    }
    case ContentTab::Series:
        for (const Series &x : s->series()) {
            if (lock->isSeriesLocked(x))
                continue;
            ++all;
            favorites += x.isFavorite ? 1 : 0;
        }
        break;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].id) {
            rows[i].count = all;
        } else if (*rows[i].id == QLatin1String("favorites")) {
            if (favorites == 0) {
                // The next row moves into the freed place, so the index steps back before the loop
                // raises it. For row 0 it goes to -1 and back to 0, which needs a signed index.
                rows.removeAt(i--);
                continue;
            }
            rows[i].count = favorites;
        }
    }
}

void SidebarModel::applyRows(QList<Row> rows)
{
    // The rows in place take the new values and only the difference in
    // length is added or removed, also when the tab changes: the list keeps
    // its row items instead of making them all again.
    const qsizetype oldSize = m_rows.size();
    const qsizetype newSize = rows.size();
    // The changed rows are reported as one span. Going from 10 rows to 7 with rows 2 and 5 changed
    // removes 7 to 9 and then signals 2 to 5.
    int firstChanged = -1;
    int lastChanged = -1;
    for (qsizetype i = 0; i < std::min(oldSize, newSize); ++i) {
        const Row &a = m_rows[i];
        const Row &b = rows[i];
        if (!(a.category == b.category) || a.blocked != b.blocked || a.locked != b.locked) {
            if (firstChanged < 0)
                firstChanged = int(i);
            lastChanged = int(i);
        }
    }
    if (newSize < oldSize) {
        beginRemoveRows({}, int(newSize), int(oldSize) - 1);
        // Qt expects the row count to change between the begin and end calls. The rows that stay
        // still hold their old values here.
        m_rows.resize(newSize);
        endRemoveRows();
    } else if (newSize > oldSize) {
        beginInsertRows({}, int(oldSize), int(newSize) - 1);
        m_rows.append(rows.mid(oldSize));
        endInsertRows();
    }
    // The new values must be in place before dataChanged is emitted, because views read them back
    // in response.
    m_rows = std::move(rows);
    if (firstChanged >= 0)
        emit dataChanged(index(firstChanged), index(lastChanged));
    // Tells of a new length only; changed values are covered by dataChanged.
    if (newSize != oldSize)
        emit rowsChanged();
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case IdRole:
        // The "all" row has no id and gives an invalid variant, not an empty string.
        return r.category.id ? QVariant(*r.category.id) : QVariant();
    case Qt::DisplayRole:
    case NameRole:
        return r.category.name;
    case IconRole:
        return r.category.icon;
    case CountRole:
        return r.category.count;
    case SelectedRole: {
        const std::optional<QString> selected = m_deps.navigation ? m_deps.navigation->selectedCategory()
                                                                  : std::nullopt;
        // Two empty optionals are equal, so the "all" row is the selected one while no category is
        // chosen.
        return selected == r.category.id;
    }
    case LockedRole:
        return r.locked;
    case BlockedRole:
        return r.blocked;
    }
    return {};
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {{IdRole, "categoryId"},       {NameRole, "name"},         {IconRole, "symbol"},
            {CountRole, "itemCount"},     {SelectedRole, "isSelected"}, {LockedRole, "isLocked"},
            {BlockedRole, "isAdult"}};
}

void SidebarModel::selectTab(ContentTab tab)
{
    if (m_deps.navigation)
        m_deps.navigation->setSelectedTab(tab);
}

// An open row is selected at once; a locked one asks for an unlock first and is selected from the
// callback. A row out of range is ignored.
void SidebarModel::selectCategory(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_deps.navigation)
        return;
    // A copy, so id and name stay valid even if m_rows is replaced during the calls below.
    const Row r = m_rows[row];
    if (!r.locked || !m_deps.parental) {
        m_deps.navigation->setSelectedCategory(r.category.id);
        return;
    }
    // The callback may run later, so it captures values and a guarded pointer rather than this
    // model, and does nothing once the navigation is gone.
    QPointer<NavigationState> nav(m_deps.navigation);
    const std::optional<QString> id = r.category.id;
    const ContentTab tab = selectedTab();
    m_deps.parental->requestUnlock(r.category.unlockKey(), r.category.name, [nav, id, tab] {
        // A tab changed meanwhile would make the id mean nothing there.
        if (nav && nav->selectedTab() == tab)
            nav->setSelectedCategory(id);
    });
}

int SidebarModel::selectedRow() const
{
    const std::optional<QString> selected = m_deps.navigation ? m_deps.navigation->selectedCategory()
                                                              : std::nullopt;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].category.id == selected)
            return i;
    // Reached when the selected category has no row, such as a catch-up category whose archive
    // channels are gone.
    return -1;
}

void SidebarModel::showServers()
{
    if (m_deps.servers)
        m_deps.servers->setShowingServerSelection(true);
}

void SidebarModel::quit()
{
    QCoreApplication::quit();
}

// Takes the first connected server in list order; with none connected the name becomes empty.
void SidebarModel::updateServerName()
{
    QString name;
    if (m_deps.servers) {
        for (const Server &s : m_deps.servers->servers()) {
            if (s.isConnected) {
                name = s.name;
                break;
            }
        }
    }
    if (name == m_serverName)
        return;
    m_serverName = name;
    emit serverNameChanged();
}

void SidebarModel::onTabChanged()
{
    // Emitted while the rows are still those of the old tab, although the navigation already names
    // the new one.
    emit tabChanging();
    // Whoever changed the tab, the category belonged to the old one.
    if (m_deps.navigation)
        m_deps.navigation->setSelectedCategory(std::nullopt);
    emit selectedTabChanged();
    // Rebuilds now rather than on the next turn, so the old tab's rows do not linger under the new
    // tab.
    flush();
}

void SidebarModel::onParentalChanged()
{
    // The rows must be rebuilt first, because clearLockedSelection() reads their locked flags.
    flush();
    clearLockedSelection();
}

// When the selected category has become locked, the selection returns to all items, so its content
// does not stay open after locking. A selection without a matching row is left as it is.
void SidebarModel::clearLockedSelection()
{
    if (!m_deps.navigation)
        return;
    const std::optional<QString> selected = m_deps.navigation->selectedCategory();
    if (!selected)
        return;
    for (const Row &r : std::as_const(m_rows)) {
        if (r.category.id == selected) {
            if (r.locked)
                m_deps.navigation->setSelectedCategory(std::nullopt);
            return;
        }
    }
}

} // namespace kalvane
