#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

// The four kinds of content the main window shows. QML reads them as
// ContentTab.Live, ContentTab.Catchup, ContentTab.Movies, ContentTab.Series.
namespace ContentTabs {
Q_NAMESPACE
QML_NAMED_ELEMENT(ContentTab)
enum Tab { Live, Catchup, Movies, Series };
Q_ENUM_NS(Tab)
} // namespace ContentTabs

using ContentTab = ContentTabs::Tab;

// "Live", "Catch-up", "Movies", "Series".
QString rawValue(ContentTab tab);
// Exactly the four raw values (case and hyphen included); anything else gives none.
std::optional<ContentTab> contentTabFromRaw(const QString &raw);
QList<ContentTab> allContentTabs();
QColor accentColor(ContentTab tab);
// Any int outside the enumeration reads as live.
ContentTab contentTabFromInt(int value);

// Layouts of the three browsers, stored as their raw texts.
enum class ChannelViewMode { tower, shelf, grid };
enum class MovieViewMode { carousel, grid };
enum class SeriesViewMode { carousel, grid };

QString rawValue(ChannelViewMode mode);
QString rawValue(MovieViewMode mode);
QString rawValue(SeriesViewMode mode);
std::optional<ChannelViewMode> channelViewModeFromRaw(const QString &raw);
std::optional<MovieViewMode> movieViewModeFromRaw(const QString &raw);
std::optional<SeriesViewMode> seriesViewModeFromRaw(const QString &raw);
QList<ChannelViewMode> allChannelViewModes();
QList<SeriesViewMode> allSeriesViewModes();

} // namespace kalvane
