// Public entry points. Arguments are handed to the coroutines as named values:
// the compiler we build with mishandles temporaries passed straight into a
// coroutine parameter (they are destroyed twice).

#include "providers/stalker/StalkerAPI.h"

namespace kalvane {

// A plain function, not a coroutine: with no co_await or co_return in its body it starts the Impl
// coroutine and hands back the very task that one made. Awaiting it therefore waits for the Impl
// directly, with no second coroutine frame in between. The other forwarders here work the same
// way.
QCoro::Task<QString> StalkerAPI::authenticate(QString mac, QString portalURL, bool forceRefresh)
{
    return authenticateImpl(mac, portalURL, forceRefresh);
}

QCoro::Task<QString> StalkerAPI::validToken(QString mac)
{
    return validTokenImpl(mac);
}

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::fetchGenres(QString mac)
{
    return fetchGenresImpl(mac);
}

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::fetchVODCategories(QString mac)
{
    return fetchVODCategoriesImpl(mac);
}

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::fetchSeriesCategories(QString mac)
{
    return fetchSeriesCategoriesImpl(mac);
}

QCoro::Task<QList<Series>> StalkerAPI::fetchSeries(QString categoryId, int page, int limit, QString mac)
{
    return fetchSeriesImpl(categoryId, page, limit, mac);
}

// The address comes before the mac here, while authenticate takes the mac first. All three texts
// are QString, so swapped arguments still compile.
QCoro::Task<QList<Movie>> StalkerAPI::fetchMovies(int page, int limit, QString portalURL, QString mac, QString token, CategoryMap categories)
{
    return fetchMoviesImpl(page, limit, portalURL, mac, token, categories);
}

// Five QString parameters in a row: the compiler can't catch a wrong order, so check each call
// against this signature.
QCoro::Task<int> StalkerAPI::fetchTotalItems(QString type, QString portalURL, QString apiPath, QString mac, QString token)
{
    return fetchTotalItemsImpl(type, portalURL, apiPath, mac, token);
}

// An empty portalURL is passed on as it is; no default is filled in at this level. The same holds
// for loadAllMoviesProgressively.
QCoro::Task<void> StalkerAPI::loadAllChannelsProgressively(QString mac, std::optional<QString> portalURL, ChannelPageHandler onPage)
{
    return loadAllChannelsProgressivelyImpl(mac, portalURL, onPage);
}

QCoro::Task<void> StalkerAPI::loadAllMoviesProgressively(QString mac, std::optional<QString> portalURL, MoviePageHandler onPage)
{
    return loadAllMoviesProgressivelyImpl(mac, portalURL, onPage);
}

QCoro::Task<QList<Season>> StalkerAPI::loadEpisodes(qint64 seriesId, QString mac, QString portalURL)
{
    return loadEpisodesImpl(seriesId, mac, portalURL);
}

QCoro::Task<QUrl> StalkerAPI::channelStreamURL(Channel channel, QString mac, QString portalURL)
{
    return channelStreamURLImpl(channel, mac, portalURL);
}

// Unlike its neighbours this one takes no mac.
QCoro::Task<QUrl> StalkerAPI::createLink(QString cmd, QString type)
{
    return createLinkImpl(cmd, type);
}

QCoro::Task<QUrl> StalkerAPI::vodStreamURL(QString movieId, QString mac)
{
    return vodStreamURLImpl(movieId, mac);
}

QCoro::Task<QUrl> StalkerAPI::episodeStreamURLDeprecated(QString episodeId, QString mac)
{
    return episodeStreamURLDeprecatedImpl(episodeId, mac);
}

// Takes the whole Episode, where the deprecated variant above takes just an id.
QCoro::Task<QUrl> StalkerAPI::episodeStreamURL(Episode episode, QString mac)
{
    return episodeStreamURLImpl(episode, mac);
}

} // namespace kalvane
