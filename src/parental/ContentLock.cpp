/*
 * Decides whether a channel, movie or series lies in a locked category, and sends the opening of a
 * locked one through the PIN request. A question first passes the idle check, then a memo per
 * category, and only then is the category resolved to a key and name and put to the parental
 * control. The memos are dropped when the control or the category lists signal a change. The idle
 * check has to come first, because the methods that ask the control use its pointer without
 * testing it.
 */
#include "parental/ContentLock.h"

#include "parental/ParentalControl.h"
#include "sources/SourceManager.h"

namespace kalvane {

ContentLock::ContentLock(ParentalControl *parental, SourceManager *sources, QObject *parent)
    : QObject(parent), m_parental(parental), m_sources(sources)
{
    if (parental) {
        connect(parental, &ParentalControl::changed, this, [this] {
            // The memos go before the signal, so that a listener asking again at once gets fresh
            // answers. The signal is sent even when idle, as the change may be the very one that
            // unlocked everything.
            forget();
            emit changed();
        });
    }
    if (sources) {
        // Keys and names come from the category lists: new lists, new answers.
        auto listsChanged = [this] {
            // While idle nothing is locked whatever the lists say, so new lists change no answer
            // and the signal is spared.
            forget();
            if (!isIdle())
                emit changed();
        };
        connect(sources, &SourceManager::categoriesChanged, this, listsChanged);
        connect(sources, &SourceManager::vodCategoriesChanged, this, listsChanged);
        connect(sources, &SourceManager::seriesCategoriesChanged, this, listsChanged);
    }
}

bool ContentLock::isIdle() const
{
    // A control that has been destroyed leaves the QPointer null and counts as idle.
    return !m_parental || !m_parental->isEnabled() || !m_parental->isPINSet() || m_parental->isUnlocked();
}

void ContentLock::forget()
{
    m_live.clear();
    m_vod.clear();
    m_series.clear();
}

// --- Categories ----------------------------------------------------------------

ContentLock::Target ContentLock::liveTarget(const QString &categoryName) const
{
    // The sidebar remembers a live category opened by PIN under its id.
    if (m_sources) {
        // The first category with this name gives the key. Without a match the name serves as key
        // too.
        for (const Category &c : m_sources->categories())
            if (c.name == categoryName)
                return {uuidText(c.id), categoryName};
    }
    return {categoryName, categoryName};
}

namespace {

// A non-empty id decides the match, and the list then only supplies a name that was not given. The
// name is searched for only when there is no id. With a category "12" called "Action", either one
// alone gives {"12", "Action"}. Without a match the given values come back, with empty text for a
// missing one.
template<typename C>
std::pair<QString, QString> findCategory(const QList<C> &list, const std::optional<QString> &id,
                                         const std::optional<QString> &name)
{
    QString foundId = id.value_or(QString());
    QString foundName = name.value_or(QString());
    for (const C &c : list) {
        if (id && !id->isEmpty() && c.id == *id) {
            if (foundName.isEmpty())
                foundName = c.name;
            break;
        }
        if ((!id || id->isEmpty()) && name && c.name == *name) {
            foundId = c.id;
            break;
        }
    }
    return {foundId, foundName};
}

} // namespace

ContentLock::Target ContentLock::vodTarget(const std::optional<QString> &id, const std::optional<QString> &name) const
{
    const auto [key, text] = m_sources ? findCategory(m_sources->vodCategories(), id, name)
                                       : std::pair(id.value_or(QString()), name.value_or(QString()));
    // Without an id the name stands in as key, so that the unlock can still be remembered under
    // something.
    return {key.isEmpty() ? text : key, text};
}

ContentLock::Target ContentLock::seriesTarget(const std::optional<QString> &id,
                                              const std::optional<QString> &name) const
{
    const auto [key, text] = m_sources ? findCategory(m_sources->seriesCategories(), id, name)
                                       : std::pair(id.value_or(QString()), name.value_or(QString()));
    return {key.isEmpty() ? text : key, text};
}

bool ContentLock::liveLocked(const Target &t) const
{
    // Live categories are blocked by name, but opened for the session by key. A session unlock
    // lifts the lock without touching the block itself.
    return m_parental->isLiveCategoryBlocked(t.name) && !m_parental->isSessionUnlocked(t.key);
}

bool ContentLock::vodLocked(const Target &t) const
{
    return m_parental->isVODCategoryBlocked(t.key, t.name) && !m_parental->isSessionUnlocked(t.key);
}

bool ContentLock::seriesLocked(const Target &t) const
{
    return m_parental->isSeriesCategoryBlocked(t.key, t.name) && !m_parental->isSessionUnlocked(t.key);
}

// --- Items -----------------------------------------------------------------------

bool ContentLock::isChannelLocked(const Channel &channel) const
{
    if (isIdle())
        return false;
    const auto it = m_live.constFind(channel.category);
    // The memo holds "not locked" answers as well, so the list of categories is walked once per
    // name rather than once per channel.
    if (it != m_live.constEnd())
        return *it;
    const bool locked = liveLocked(liveTarget(channel.category));
    m_live.insert(channel.category, locked);
    return locked;
}

bool ContentLock::isMovieLocked(const Movie &movie) const
{
    // An item without any category has nothing that could be blocked.
    if (isIdle() || (!movie.categoryId && !movie.categoryName))
        return false;
    // The separator keeps different pairs apart: id "1" with name "23" would otherwise share an
    // entry with id "12" and name "3".
    const QString memo = movie.categoryId.value_or(QString()) + QChar(0x1f) + movie.categoryName.value_or(QString());
    const auto it = m_vod.constFind(memo);
    if (it != m_vod.constEnd())
        return *it;
    const bool locked = vodLocked(vodTarget(movie.categoryId, movie.categoryName));
    m_vod.insert(memo, locked);
    return locked;
}

bool ContentLock::isSeriesLocked(const Series &series) const
{
    if (isIdle() || (!series.categoryId && !series.categoryName))
        return false;
    const QString memo = series.categoryId.value_or(QString()) + QChar(0x1f) + series.categoryName.value_or(QString());
    const auto it = m_series.constFind(memo);
    if (it != m_series.constEnd())
        return *it;
    const bool locked = seriesLocked(seriesTarget(series.categoryId, series.categoryName));
    m_series.insert(memo, locked);
    return locked;
}

bool ContentLock::isCategoryLocked(const QString &kind, const QString &id, const QString &name) const
{
    // Empty text becomes no value, so a category with neither id nor name is answered as not
    // locked.
    const std::optional<QString> i = id.isEmpty() ? std::nullopt : std::optional(id);
    const std::optional<QString> n = name.isEmpty() ? std::nullopt : std::optional(name);
    if (kind == QLatin1String("series")) {
        Series s;
        s.categoryId = i;
        s.categoryName = n;
        return isSeriesLocked(s);
    }
    // Any kind other than "series" is treated as a movie. The temporary item carries just the
    // category fields, so the answer shares the memo with real items.
    Movie m;
    m.categoryId = i;
    m.categoryName = n;
    return isMovieLocked(m);
}

// --- Opening -----------------------------------------------------------------------

void ContentLock::open(bool locked, const Target &t, std::function<void()> action)
{
    // An open item runs its action before this returns; an empty action is allowed.
    if (!locked || !m_parental) {
        if (action)
            action();
        return;
    }
    // This is the same key that the lock checks pass to isSessionUnlocked, so a right PIN opens
    // the category that was asked about.
    m_parental->requestUnlock(t.key, t.name, std::move(action));
}

void ContentLock::openChannel(const Channel &channel, std::function<void()> action)
{
    const bool locked = isChannelLocked(channel);
    // The target is looked up only for a locked item, since open() ignores it otherwise.
    open(locked, locked ? liveTarget(channel.category) : Target{}, std::move(action));
}

void ContentLock::openMovie(const Movie &movie, std::function<void()> action)
{
    const bool locked = isMovieLocked(movie);
    open(locked, locked ? vodTarget(movie.categoryId, movie.categoryName) : Target{}, std::move(action));
}

void ContentLock::openSeries(const Series &series, std::function<void()> action)
{
    const bool locked = isSeriesLocked(series);
    open(locked, locked ? seriesTarget(series.categoryId, series.categoryName) : Target{}, std::move(action));
}

} // namespace kalvane
