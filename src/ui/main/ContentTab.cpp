/*
 * Maps the tab and layout enums to their fixed texts and back, and gives each tab a colour. A
 * to-text function picks a literal per value. The matching from-text function mostly walks the
 * list of values and compares each one's text, so the two directions agree as long as the lists
 * and switches stay complete. There is no shared state.
 */
#include "ui/main/ContentTab.h"

namespace kalvane {

QString rawValue(ContentTab tab)
{
    switch (tab) {
    case ContentTab::Live: return QStringLiteral("Live");
    case ContentTab::Catchup: return QStringLiteral("Catch-up");
    case ContentTab::Movies: return QStringLiteral("Movies");
    case ContentTab::Series: return QStringLiteral("Series");
    }
    return QStringLiteral("Live");
}

// Tries each tab's own text, so a new tab must also be added to allContentTabs or its text is not
// found. "Catch-up" gives Catchup, while "Catchup" gives none.
std::optional<ContentTab> contentTabFromRaw(const QString &raw)
{
    for (ContentTab t : allContentTabs())
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

QList<ContentTab> allContentTabs()
{
    return {ContentTab::Live, ContentTab::Catchup, ContentTab::Movies, ContentTab::Series};
}

QColor accentColor(ContentTab tab)
{
    switch (tab) {
    case ContentTab::Live: return QColor::fromRgbF(0.3f, 0.6f, 1.0f);
    case ContentTab::Catchup: return QColor::fromRgbF(0.3f, 0.85f, 0.5f);
    case ContentTab::Movies: return QColor::fromRgbF(1.0f, 0.6f, 0.2f);
    case ContentTab::Series: return QColor::fromRgbF(0.8f, 0.4f, 1.0f);
    }
    return QColor::fromRgbF(0.3f, 0.6f, 1.0f);
}

// The range test relies on the enumerators running without gaps from Live (0) to Series (3): 2
// gives Movies, 4 or -1 gives Live.
ContentTab contentTabFromInt(int value)
{
    if (value < int(ContentTab::Live) || value > int(ContentTab::Series))
        return ContentTab::Live;
    return ContentTab(value);
}

QString rawValue(ChannelViewMode mode)
{
    switch (mode) {
    case ChannelViewMode::tower: return QStringLiteral("tower");
    case ChannelViewMode::shelf: return QStringLiteral("shelf");
    case ChannelViewMode::grid: return QStringLiteral("grid");
    }
    return QStringLiteral("tower");
}

QString rawValue(MovieViewMode mode)
{
    return mode == MovieViewMode::grid ? QStringLiteral("grid") : QStringLiteral("carousel");
}

QString rawValue(SeriesViewMode mode)
{
    return mode == SeriesViewMode::grid ? QStringLiteral("grid") : QStringLiteral("carousel");
}

std::optional<ChannelViewMode> channelViewModeFromRaw(const QString &raw)
{
    for (ChannelViewMode m : allChannelViewModes())
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

// Compares literals directly instead of walking a list, so they must be kept equal to those in
// rawValue(MovieViewMode).
std::optional<MovieViewMode> movieViewModeFromRaw(const QString &raw)
{
    if (raw == QLatin1String("carousel"))
        return MovieViewMode::carousel;
    if (raw == QLatin1String("grid"))
        return MovieViewMode::grid;
    return std::nullopt;
}

std::optional<SeriesViewMode> seriesViewModeFromRaw(const QString &raw)
{
    for (SeriesViewMode m : allSeriesViewModes())
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

// channelViewModeFromRaw knows only the modes listed here.
QList<ChannelViewMode> allChannelViewModes()
{
    return {ChannelViewMode::tower, ChannelViewMode::shelf, ChannelViewMode::grid};
}

QList<SeriesViewMode> allSeriesViewModes()
{
    return {SeriesViewMode::carousel, SeriesViewMode::grid};
}

} // namespace kalvane
