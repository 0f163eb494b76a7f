/*
 * Flattens seasons into one episode list, sorting pointers to the seasons and then a copy of each
 * season's episodes, so the caller's lists keep their order.
 */
#include "model/EpisodeOrder.h"

#include <algorithm>

namespace kalvane {

QList<Episode> episodesInPlayOrder(const QList<Season> &seasons)
{
    // The pointers refer into seasons, so sorting them copies no season.
    QList<const Season *> ordered;
    ordered.reserve(seasons.size());
    for (const Season &s : seasons)
        ordered.append(&s);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Season *a, const Season *b) { return a->number < b->number; });
    QList<Episode> out;
    for (const Season *s : std::as_const(ordered)) {
        QList<Episode> episodes = s->episodes;
        std::stable_sort(episodes.begin(), episodes.end(),
                         [](const Episode &a, const Episode &b) { return a.number < b.number; });
        out.append(episodes);
    }
    return out;
}

} // namespace kalvane
