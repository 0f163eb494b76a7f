#include "ui/guide/GuideGridModel.h"

#include "app/SettingsStore.h"
#include "root/PosterCache.h"
#include "providers/xmltv/EPGService.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kalvane {

namespace {
const QString kShiftKey = QStringLiteral("epgTimeshiftMinutes");
}

GuideGridModel::GuideGridModel(EPGService *epg, SettingsStore *settings, GuideTime time, QObject *parent)
    : QAbstractListModel(parent), m_epg(epg), m_settings(settings), m_time(std::move(time))
{
    m_now = m_time.now();
    m_selectedDate = m_now;
    updateDay();
    m_cacheShift = timeshiftSeconds();
    // Each guide publication emits programsChanged first, with lastUpdate already
    // stamped and readiness following; listening to one of them rebuilds once.
    if (m_epg)
        connect(m_epg, &EPGService::programsChanged, this, &GuideGridModel::invalidate);
    if (m_settings) {
        connect(m_settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
            if (key == kShiftKey)
                invalidate();
        });
    }
    m_timer.setInterval(60000);
    connect(&m_timer, &QTimer::timeout, this, &GuideGridModel::tick);
    m_timer.start();
}

int GuideGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant GuideGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const Channel &c = m_channels.at(index.row());
    switch (role) {
    case NameRole:
        return c.name;
    case LogoRole:
        return (c.logoURL && isAllowedImageUrl(*c.logoURL)) ? *c.logoURL : QUrl();
    case InitialsRole:
        return c.name.left(2);
    case ChannelIdRole:
        return c.id.toString(QUuid::WithoutBraces);
    }
    return {};
}

QHash<int, QByteArray> GuideGridModel::roleNames() const
{
    return {{NameRole, "name"}, {LogoRole, "logo"}, {InitialsRole, "initials"},
            {ChannelIdRole, "channelId"}};
}

QVariantMap GuideGridModel::channelInfo(int row) const
{
    const QModelIndex i = index(row, 0);
    if (!i.isValid())
        return {};
    return {{"name", data(i, NameRole)}, {"logo", data(i, LogoRole)}, {"initials", data(i, InitialsRole)},
            {"channelId", data(i, ChannelIdRole)}};
}

void GuideGridModel::setChannels(const QList<Channel> &channels)
{
    beginResetModel();
    m_channels = channels;
    m_cache.clear();
    endResetModel();
    emit countChanged();
    ++m_revision;
    emit revisionChanged();
}

std::optional<Channel> GuideGridModel::channelAt(int row) const
{
    if (row < 0 || row >= m_channels.size())
        return std::nullopt;
    return m_channels.at(row);
}

std::optional<EPGProgram> GuideGridModel::programAt(int row, int index)
{
    if (row < 0 || row >= m_channels.size())
        return std::nullopt;
    const RowCache &cache = rowCache(row);
    if (index < 0 || index >= cache.programs.size())
        return std::nullopt;
    return cache.programs.at(index);
}

void GuideGridModel::setSelectedDate(const QDateTime &date)
{
    if (date == m_selectedDate)
        return;
    const QDateTime oldStart = m_dayStart;
    m_selectedDate = date;
    updateDay();
    if (m_dayStart != oldStart)
        invalidate();
    emit dayChanged();
    emit nowChanged();
}

void GuideGridModel::updateDay()
{
    m_dayStart = m_time.dayStart(m_selectedDate);
    m_dayEnd = m_time.dayEnd(m_selectedDate);
}

int GuideGridModel::dayHours() const
{
    return int(std::lround(double(m_dayStart.secsTo(m_dayEnd)) / 3600.0));
}

bool GuideGridModel::isToday() const
{
    return m_time.isSameDay(m_selectedDate, m_now);
}

double GuideGridModel::nowOffset() const
{
    if (!isToday())
        return 0;
    // Whole minutes since the start of the day; seconds do not count.
    const qint64 minutes = m_dayStart.secsTo(m_now) / 60;
    return double(minutes) / 60.0 * kHourWidth;
}

QVariantList GuideGridModel::hourLabels() const
{
    // The wall-clock hour at each elapsed hour of the day.
    QVariantList out;
    const QTimeZone zone = m_time.zone();
    const int hours = dayHours();
    for (int k = 0; k < hours; ++k) {
        const QDateTime at = m_dayStart.addSecs(qint64(k) * 3600).toTimeZone(zone);
        out.append(QVariantMap{{"x", k * kHourWidth},
                               {"text", QString::asprintf("%02d:00", at.time().hour())},
                               {"even", k % 2 == 0}});
    }
    return out;
}

qint64 GuideGridModel::timeshiftSeconds() const
{
    if (!m_settings)
        return 0;
    const qint64 minutes = m_settings->intValue(kShiftKey).value_or(0);
    // A shift beyond a day only hides the guide; keep it within a week.
    return std::clamp<qint64>(minutes, -7 * 24 * 60, 7 * 24 * 60) * 60;
}

double GuideGridModel::xOffset(const EPGProgram &p, const QDateTime &dayStart, qint64 shiftSecs, double hourWidth)
{
    const QDateTime shifted = p.start.addSecs(shiftSecs);
    const QDateTime clippedStart = std::max(dayStart, shifted);
    return double(dayStart.msecsTo(clippedStart)) / 1000.0 / 3600.0 * hourWidth;
}

double GuideGridModel::cellWidth(const EPGProgram &p, const QDateTime &dayStart, const QDateTime &dayEnd,
                                 qint64 shiftSecs, double hourWidth)
{
    const QDateTime clippedStart = std::max(dayStart, p.start.addSecs(shiftSecs));
    const QDateTime clippedEnd = std::min(dayEnd, p.end.addSecs(shiftSecs));
    const double w = double(clippedStart.msecsTo(clippedEnd)) / 1000.0 / 3600.0 * hourWidth - 2.0;
    return std::max(2.0, w);
}

GuideGridModel::Window GuideGridModel::window(double scrollY, double viewportHeight, double rowHeight, int count)
{
    Window w;
    if (rowHeight <= 0 || count <= 0)
        return w;
    const double rows = std::trunc(scrollY / rowHeight);
    const double first = std::max(0.0, rows - 2.0);
    const int span = int(std::ceil(std::max(0.0, viewportHeight) / rowHeight)) + 4;
    if (first >= count)
        return w; // the list shrank under an older position: nothing to build
    w.first = int(first);
    w.last = std::min(w.first + span, count);
    return w;
}

QList<EPGProgram> GuideGridModel::dayPrograms(const QList<EPGProgram> &all, const QDateTime &dayStart,
                                              const QDateTime &dayEnd)
{
    QList<EPGProgram> out;
    for (const EPGProgram &p : all) {
        if (p.start < dayEnd && p.end > dayStart)
            out.append(p);
    }
    sortProgramsByStart(out);
    return out;
}

const GuideGridModel::RowCache &GuideGridModel::rowCache(int row)
{
    static const RowCache empty;
    if (row < 0 || row >= m_channels.size())
        return empty;
    const Channel &channel = m_channels.at(row);
    auto it = m_cache.find(channel.id);
    if (it != m_cache.end())
        return *it;
    RowCache cache;
    if (m_epg)
        cache.programs = dayPrograms(m_epg->programs(channel), m_dayStart, m_dayEnd);
    const qint64 shift = m_cacheShift;
    double reach = -1;
    cache.x.reserve(cache.programs.size());
    for (const EPGProgram &p : std::as_const(cache.programs)) {
        const double x = xOffset(p, m_dayStart, shift, kHourWidth);
        const double w = cellWidth(p, m_dayStart, m_dayEnd, shift, kHourWidth);
        cache.x.append(x);
        cache.width.append(w);
        reach = std::max(reach, x + w);
        cache.reach.append(reach);
    }
    return *m_cache.insert(channel.id, std::move(cache));
}

QVariantList GuideGridModel::cells(int row, double x0, double x1)
{
    const RowCache &cache = rowCache(row);
    QVariantList out;
    if (cache.programs.isEmpty())
        return out;
    const double dayWidth = contentWidth();
    // First cell whose right edge (or an earlier one's) reaches past x0; x is
    // sorted, so the cells from there until x passes x1 are the visible ones.
    const auto begin = std::upper_bound(cache.reach.cbegin(), cache.reach.cend(), x0);
    const QDateTime now = m_time.now();
    const QTimeZone zone = m_time.zone();
    const QLocale c = QLocale::c();
    for (auto i = int(begin - cache.reach.cbegin()); i < cache.programs.size(); ++i) {
        const double x = cache.x.at(i);
        if (x >= x1 || x >= dayWidth)
            break;
        const double w = cache.width.at(i);
        if (x + w <= x0)
            continue;
        const EPGProgram &p = cache.programs.at(i);
        const bool live = programIsLive(p, now);
        const int status = live ? Live : (programIsPast(p, now) ? Past : Upcoming);
        out.append(QVariantMap{
            {"index", i},
            {"x", x},
            {"width", std::min(w, dayWidth - x)},
            {"title", p.title},
            {"startText", c.toString(p.start.addSecs(m_cacheShift).toTimeZone(zone), QStringLiteral("HH:mm"))},
            {"tooltip", p.title + QStringLiteral(" \u2022 ")
                            + c.toString(p.start.toTimeZone(zone), QStringLiteral("HH:mm")) + QStringLiteral(" - ")
                            + c.toString(p.end.toTimeZone(zone), QStringLiteral("HH:mm"))},
            {"status", status},
            {"titleMuted", programIsPast(p, now)},
            {"progress", live ? p.progress(now) : 0.0},
        });
    }
    return out;
}

QVariantMap GuideGridModel::columnWindow(double scrollY, double viewportHeight) const
{
    const Window w = window(scrollY, viewportHeight, kRowHeight, count());
    return {{"first", w.first}, {"last", w.last}};
}

bool GuideGridModel::markerVisible(double scrollX, double gridWidth) const
{
    if (!isToday())
        return false;
    const double x = kChannelColumnWidth + nowOffset() - scrollX;
    return x > kChannelColumnWidth && x < gridWidth;
}

void GuideGridModel::tick()
{
    const bool wasToday = isToday();
    m_now = m_time.now();
    emit nowChanged();
    ++m_revision; // statuses follow the clock
    emit revisionChanged();
    if (wasToday != isToday())
        emit dayChanged();
}

void GuideGridModel::invalidate()
{
    m_cache.clear();
    m_cacheShift = timeshiftSeconds();
    ++m_revision;
    emit revisionChanged();
}

} // namespace kalvane
