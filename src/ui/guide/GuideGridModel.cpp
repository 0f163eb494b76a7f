/*
 * Turns a channel list and one selected day into a grid of positioned programme cells, and follows
 * the clock for the now line and cell statuses. setChannels fills the rows; the first request for
 * a row's cells makes rowCache pick, sort and place that channel's programmes, and later requests
 * read the stored result. cellIndexes selects by horizontal range, cell formats one entry, and the
 * list and keyboard methods build on those two. Guide, time shift and day changes go through
 * invalidate, which drops the stored rows and raises the revision. Rows are stored by channel id,
 * not row number, so they survive rows being inserted or removed.
 */
#include "ui/guide/GuideGridModel.h"

#include "app/SettingsStore.h"
#include "ui/app/PosterCache.h"
#include "providers/xmltv/EPGService.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace kalvane {

namespace {
const QString kShiftKey = QStringLiteral("epgTimeshiftMinutes");
}

GuideGridModel::GuideGridModel(EPGService *epg, SettingsStore *settings, GuideTime time, QObject *parent)
    : QAbstractListModel(parent), m_epg(epg), m_settings(settings), m_time(std::move(time))
{
    // The clock is read before the day bounds are worked out, because updateDay derives them from
    // m_selectedDate, which starts as the same moment.
    m_now = m_time.now();
    m_selectedDate = m_now;
    updateDay();
    // rowCache and cell use this stored shift instead of reading the setting, so it has to be
    // filled before the first row is built.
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
    // One step a minute is enough for the now line, since nowOffset drops the seconds.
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
    // An index kept from before the list shrank can still be valid in itself, so the row is
    // checked against the current size.
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const Channel &c = m_channels.at(index.row());
    switch (role) {
    case NameRole:
        return c.name;
    case LogoRole: {
        // A missing or disallowed address gives an empty URL, so the role still returns a QUrl.
        const QUrl logo = c.logoURL ? c.logoURL->toUrl() : QUrl();
        return (c.logoURL && isAllowedImageUrl(logo)) ? logo : QUrl();
    }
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
    // index() returns an invalid index for a row outside the list, which covers negative and too
    // large rows alike.
    const QModelIndex i = index(row, 0);
    if (!i.isValid())
        return {};
    return {{"name", data(i, NameRole)}, {"logo", data(i, LogoRole)}, {"initials", data(i, InitialsRole)},
            {"channelId", data(i, ChannelIdRole)}};
}

namespace {
// A row's identity across lists: a reload gives channels new ids, but the
// same stream under the same name is the same row. Repeats are numbered.
QStringList rowKeys(const QList<Channel> &channels)
{
    QStringList out;
    out.reserve(channels.size());
    QHash<QString, int> seen;
    for (const Channel &c : channels) {
        const QString key = c.streamURL.toString() + QLatin1Char('\n') + c.name;
        // The count starts at 0 for a new key, so three equal channels get key, key#1 and key#2.
        // Numbering follows list order, so the first copy in the old list pairs with the first
        // copy in the new one.
        const int n = seen[key]++;
        out.append(n == 0 ? key : key + QLatin1Char('#') + QString::number(n));
    }
    return out;
}
} // namespace

// Compares the old and new lists by row key and either resets the model or edits it in three
// passes: remove rows that left, insert rows that came, then overwrite kept rows whose values
// differ. The order matters: each pass relies on the row positions left by the one before.
void GuideGridModel::setChannels(const QList<Channel> &channels)
{
    QStringList oldKeys = rowKeys(m_channels);
    const QStringList newKeys = rowKeys(channels);
    QHash<QString, int> newRow;
    newRow.reserve(newKeys.size());
    for (int i = 0; i < newKeys.size(); ++i)
        newRow.insert(newKeys.at(i), i);
    // Kept rows must keep their order for an update in place.
    bool inPlace = true;
    int kept = 0;
    int lastRow = -1;
    for (const QString &key : std::as_const(oldKeys)) {
        const auto it = newRow.constFind(key);
        if (it == newRow.cend())
            continue;
        // Walking the old rows, their new positions must keep rising. Old A B C against new A C B
        // gives 0, 2, 1, so the last step fails and the list is reset.
        inPlace = inPlace && *it > lastRow;
        lastRow = *it;
        ++kept;
    }
    // With no row in common there is no position to preserve, so a reset is used even though the
    // order test passed.
    if (!inPlace || kept == 0) {
        beginResetModel();
        m_channels = channels;
        m_cache.clear();
        endResetModel();
        emit countChanged();
        ++m_revision;
        emit revisionChanged();
        return;
    }

    const int oldCount = count();
    bool changed = false;
    // Rows that left, from the back, a run at a time.
    for (qsizetype end = m_channels.size(); end > 0;) {
        // Going from the back leaves the positions still to be visited unchanged by each removal.
        if (newRow.contains(oldKeys.at(end - 1))) {
            --end;
            continue;
        }
        qsizetype begin = end - 1;
        while (begin > 0 && !newRow.contains(oldKeys.at(begin - 1)))
            --begin;
        // Qt takes the last row as included, while end is one past it.
        beginRemoveRows({}, int(begin), int(end - 1));
        m_channels.remove(begin, end - begin);
        // The keys are cut together with the channels so that both lists keep matching position by
        // position.
        oldKeys.remove(begin, end - begin);
        endRemoveRows();
        changed = true;
        end = begin;
    }
    // Rows that came, each run at its place.
    const QSet<QString> have(oldKeys.cbegin(), oldKeys.cend());
    // Going forward, the rows before i already equal the new list's, so i is the final place of
    // the next new row. Old A B C to new A D E C first leaves A C, then inserts D and E as rows 1
    // and 2.
    for (qsizetype i = 0; i < channels.size();) {
        if (have.contains(newKeys.at(i))) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < channels.size() && !have.contains(newKeys.at(j)))
            ++j;
        beginInsertRows({}, int(i), int(j - 1));
        for (qsizetype k = i; k < j; ++k)
            m_channels.insert(k, channels.at(k));
        endInsertRows();
        changed = true;
        i = j;
    }
    // Kept rows take the new values (a new id, name or logo).
    QVariantMap renewed;
    int firstChanged = -1;
    int lastChanged = -1;
    for (int i = 0; i < channels.size(); ++i) {
        if (m_channels.at(i) == channels.at(i))
            continue;
        // The old id is noted before the row is overwritten, since it can't be recovered
        // afterwards.
        if (m_channels.at(i).id != channels.at(i).id)
            renewed.insert(m_channels.at(i).id.toString(QUuid::WithoutBraces),
                           channels.at(i).id.toString(QUuid::WithoutBraces));
        m_channels[i] = channels.at(i);
        firstChanged = firstChanged < 0 ? i : firstChanged;
        lastChanged = i;
    }
    if (firstChanged >= 0) {
        // One range spans the first to the last changed row, so unchanged rows between them are
        // reported too.
        emit dataChanged(index(firstChanged), index(lastChanged));
        changed = true;
    }
    // A list equal to the current one ends here without any signal or new revision.
    if (!changed)
        return;
    // Day lists of channels no longer shown go.
    QSet<QUuid> ids;
    for (const Channel &c : std::as_const(m_channels))
        ids.insert(c.id);
    // A kept row that was given a new id loses its stored day here as well, and rowCache builds it
    // again under the new id.
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = ids.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    if (count() != oldCount)
        emit countChanged();
    ++m_revision;
    emit revisionChanged();
    emit channelsUpdated(renewed);
}

std::optional<Channel> GuideGridModel::channelAt(int row) const
{
    if (row < 0 || row >= m_channels.size())
        return std::nullopt;
    return m_channels.at(row);
}

// Returns the whole programme, read from the guide table through the index stored in source,
// because the row's own list holds only outlines. The stored index belongs to one guide load,
// which is why a new publication must clear the cache first.
std::optional<EPGProgram> GuideGridModel::programAt(int row, int index)
{
    if (row < 0 || row >= m_channels.size())
        return std::nullopt;
    const RowCache &cache = rowCache(row);
    if (index < 0 || index >= cache.programs.size())
        return std::nullopt;
    if (m_epg && cache.guideChannel >= 0)
        return m_epg->programs().programme(cache.guideChannel, cache.source.at(index));
    return cache.programs.at(index);
}

void GuideGridModel::setSelectedDate(const QDateTime &date)
{
    if (date == m_selectedDate)
        return;
    const QDateTime oldStart = m_dayStart;
    m_selectedDate = date;
    updateDay();
    // A different time on the same day keeps the stored rows, as they depend only on the day
    // bounds, the guide and the shift.
    if (m_dayStart != oldStart)
        invalidate();
    emit dayChanged();
    // isToday and nowOffset depend on the selected date but notify through nowChanged, so it is
    // emitted here too.
    emit nowChanged();
}

void GuideGridModel::updateDay()
{
    m_dayStart = m_time.dayStart(m_selectedDate);
    m_dayEnd = m_time.dayEnd(m_selectedDate);
}

int GuideGridModel::dayHours() const
{
    // The length is measured in elapsed seconds: 82800 gives 23 hours and 90000 gives 25. Half
    // hours round up, so 24.5 becomes 25.
    return int(std::lround(double(m_dayStart.secsTo(m_dayEnd)) / 3600.0));
}

bool GuideGridModel::isToday() const
{
    // Compares with the stored m_now, so the answer can change only through tick or a new selected
    // date.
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
        // The hours are added as elapsed time and converted afterwards. When clocks jump from
        // 02:00 to 03:00 the labels read 00, 01, 03, while x still advances by 200 each.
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
    // An unset shift counts as 0 minutes.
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
    // Two units are taken off as a gap before the next cell, so one hour at 200 per hour is 198
    // wide. A 30-second programme would come out negative and is held at 2.
    const double w = double(clippedStart.msecsTo(clippedEnd)) / 1000.0 / 3600.0 * hourWidth - 2.0;
    return std::max(2.0, w);
}

GuideGridModel::Window GuideGridModel::window(double scrollY, double viewportHeight, double rowHeight, int count)
{
    Window w;
    if (rowHeight <= 0 || count <= 0)
        return w;
    // Two rows are added on each side of the view. With 52-high rows, scrollY 520 and a 520-high
    // viewport, rows is 10, first is 8 and span is 14, giving rows 8 to 21 when the list is long
    // enough.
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
        // Both comparisons are strict, so a programme ending exactly at the day's start, or
        // starting exactly at its end, is left out.
        if (p.start < dayEnd && p.end > dayStart)
            out.append(p);
    }
    sortProgramsByStart(out);
    return out;
}

// Returns the row's stored day, building it on first use. The reference points into m_cache, so
// don't hold it across a call for another row, which may insert, or across invalidate, which
// clears it.
const GuideGridModel::RowCache &GuideGridModel::rowCache(int row)
{
    // A row outside the list gets this shared empty entry, so the callers' index checks reject it
    // without a separate row test.
    static const RowCache empty;
    if (row < 0 || row >= m_channels.size())
        return empty;
    const Channel &channel = m_channels.at(row);
    auto it = m_cache.find(channel.id);
    if (it != m_cache.end())
        return *it;
    RowCache cache;
    // The programmes overlapping the day, chosen from the compact table by
    // their stored times; only those become programme values.
    const int guideChannel = m_epg ? m_epg->guideChannelIndex(channel) : -1;
    // A channel without guide data is still stored, with no programmes, so the lookup isn't
    // repeated until the entry is dropped.
    if (guideChannel >= 0) {
        const ProgramTable &table = m_epg->programs();
        const auto records = table.records(guideChannel);
        const qint64 from = m_dayStart.toMSecsSinceEpoch();
        const qint64 to = m_dayEnd.toMSecsSinceEpoch();
        QVector<qsizetype> kept;
        for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
            const ProgramRecord &r = records[size_t(i)];
            if (r.start < to && r.end > from)
                kept.append(i);
        }
        // Sorting positions instead of records leaves the table untouched, and the stable sort
        // keeps table order for programmes with equal starts.
        std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) {
            return records[size_t(a)].start < records[size_t(b)].start;
        });
        cache.guideChannel = guideChannel;
        // source and programs are filled from the same sorted positions, so entry i in one
        // describes entry i in the other; programAt depends on this.
        cache.source = kept;
        cache.programs.reserve(kept.size());
        for (const qsizetype i : std::as_const(kept))
            cache.programs.append(table.outline(guideChannel, i));
    }
    const qint64 shift = m_cacheShift;
    double reach = -1;
    cache.x.reserve(cache.programs.size());
    cache.width.reserve(cache.programs.size());
    cache.reach.reserve(cache.programs.size());
    for (const EPGProgram &p : std::as_const(cache.programs)) {
        const double x = xOffset(p, m_dayStart, shift, kHourWidth);
        const double w = cellWidth(p, m_dayStart, m_dayEnd, shift, kHourWidth);
        cache.x.append(x);
        cache.width.append(w);
        // A running maximum never falls, which makes it searchable even when programmes overlap.
        // Right edges 598 and then 398 give a reach of 598 for both.
        reach = std::max(reach, x + w);
        cache.reach.append(reach);
    }
    return *m_cache.insert(channel.id, std::move(cache));
}

QVector<int> GuideGridModel::cellIndexes(int row, double x0, double x1)
{
    const RowCache &cache = rowCache(row);
    QVector<int> out;
    if (cache.programs.isEmpty())
        return out;
    const double dayWidth = contentWidth();
    // First cell whose right edge (or an earlier one's) reaches past x0; x is
    // sorted, so the cells from there until x passes x1 are the visible ones.
    const auto begin = std::upper_bound(cache.reach.cbegin(), cache.reach.cend(), x0);
    // Take cells at x 0, 200 and 400 with widths 598, 198 and 198, and ask for 450 to 500. The
    // search starts at cell 0, whose reach is 598; cells 0 and 2 are returned.
    for (auto i = int(begin - cache.reach.cbegin()); i < cache.programs.size(); ++i) {
        const double x = cache.x.at(i);
        if (x >= x1 || x >= dayWidth)
            break;
        // A long earlier cell can raise the reach of later ones that end before x0, such as cell 1
        // in that example, so each cell's own right edge is tested too.
        if (x + cache.width.at(i) > x0)
            out.append(i);
    }
    return out;
}

GuideGridModel::Cell GuideGridModel::cell(int row, int index, const QDateTime &now, const QTimeZone &zone)
{
    const RowCache &cache = rowCache(row);
    // For a bad index this default cell is returned, with index -1, which updateStatus then
    // refuses.
    Cell cell;
    if (index < 0 || index >= cache.programs.size())
        return cell;
    const EPGProgram &p = cache.programs.at(index);
    const double x = cache.x.at(index);
    cell.index = index;
    cell.x = x;
    // The minimum width can push a cell over the day's right edge: at x 4799 of 4800, a width of 2
    // is cut to 1.
    cell.width = std::min(cache.width.at(index), contentWidth() - x);
    cell.title = p.title;
    // The displayed start includes the same shift that placed the cell, so text and position
    // agree.
    const QTime start = p.start.addSecs(m_cacheShift).toTimeZone(zone).time();
    cell.startText = QString::number(start.hour()).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
        + QString::number(start.minute()).rightJustified(2, QLatin1Char('0'));
    updateStatus(cell, row, now);
    return cell;
}

bool GuideGridModel::updateStatus(Cell &cell, int row, const QDateTime &now)
{
    const RowCache &cache = rowCache(row);
    if (cell.index < 0 || cell.index >= cache.programs.size())
        return false;
    const EPGProgram &p = cache.programs.at(cell.index);
    const bool live = programIsLive(p, now);
    const bool past = programIsPast(p, now);
    const int status = live ? Live : (past ? Past : Upcoming);
    const double progress = live ? p.progress(now) : 0.0;
    // The new values are compared before anything is written. A live cell reports a change
    // whenever its progress differs at all, while upcoming and past cells stay at 0 and report
    // only a change of state.
    if (status == cell.status && past == cell.titleMuted && progress == cell.progress)
        return false;
    cell.status = status;
    cell.titleMuted = past;
    cell.progress = progress;
    return true;
}

QVector<GuideGridModel::Cell> GuideGridModel::cellList(int row, double x0, double x1)
{
    QVector<Cell> out;
    const QVector<int> indexes = cellIndexes(row, x0, x1);
    if (indexes.isEmpty())
        return out;
    // The clock is read once, so all cells of the batch are judged against the same moment.
    const QDateTime now = m_time.now();
    const QTimeZone zone = m_time.zone();
    out.reserve(indexes.size());
    for (const int i : indexes)
        out.append(cell(row, i, now, zone));
    return out;
}

QString GuideGridModel::tooltip(int row, int index)
{
    const RowCache &cache = rowCache(row);
    if (index < 0 || index >= cache.programs.size())
        return {};
    const EPGProgram &p = cache.programs.at(index);
    const QTimeZone zone = m_time.zone();
    // The C locale keeps the times in plain digits whatever the user's language.
    const QLocale c = QLocale::c();
    return p.title + QStringLiteral(" \u2022 ") + c.toString(p.start.toTimeZone(zone), QStringLiteral("HH:mm"))
        + QStringLiteral(" - ") + c.toString(p.end.toTimeZone(zone), QStringLiteral("HH:mm"));
}

QVariantList GuideGridModel::cells(int row, double x0, double x1)
{
    QVariantList out;
    for (const Cell &cell : cellList(row, x0, x1)) {
        out.append(QVariantMap{
            {"index", cell.index},
            {"x", cell.x},
            {"width", cell.width},
            {"title", cell.title},
            {"startText", cell.startText},
            {"tooltip", tooltip(row, cell.index)},
            {"status", cell.status},
            {"titleMuted", cell.titleMuted},
            {"progress", cell.progress},
        });
    }
    return out;
}

namespace {

QVariantMap keyCell(const GuideGridModel::Cell &cell)
{
    // A programme from the day before starts left of the grid.
    const double x = std::max(0.0, cell.x);
    // The width shrinks by what is cut off, so the right edge stays put: x -50 with width 200
    // becomes x 0 with width 150.
    return {{"index", cell.index}, {"x", x}, {"width", std::max(0.0, cell.width - (x - cell.x))}};
}

} // namespace

QVariantMap GuideGridModel::cellNear(int row, double x)
{
    if (row < 0 || row >= count())
        return {};
    const QVector<int> indexes = cellIndexes(row, 0, contentWidth());
    if (indexes.isEmpty())
        return {};
    const QDateTime now = m_time.now();
    const QTimeZone zone = m_time.zone();
    for (const int i : indexes) {
        const Cell c = cell(row, i, now, zone);
        // The cells come in start order, so the first one ending after x either contains x or
        // follows the gap x lies in. With cells at 0 to 198 and 400 to 598, x 250 gives the
        // second; x 700 passes both and falls through to the last.
        if (c.x + c.width > x)
            return keyCell(c);
    }
    return keyCell(cell(row, indexes.last(), now, zone));
}

QVariantMap GuideGridModel::cellBeside(int row, int index, int steps)
{
    if (row < 0 || row >= count())
        return {};
    const QVector<int> indexes = cellIndexes(row, 0, contentWidth());
    if (indexes.isEmpty())
        return {};
    // Steps are counted among the cells present in the grid, so the day-list index is first turned
    // into its position among them.
    const int at = int(indexes.indexOf(index));
    // An index not in the row goes to the first cell for negative steps and to the last otherwise.
    // A known one is clamped: position 2 of 5 moved by 5 ends at position 4.
    const int to = at < 0 ? (steps < 0 ? 0 : int(indexes.size()) - 1)
                          : std::clamp(at + steps, 0, int(indexes.size()) - 1);
    return keyCell(cell(row, indexes.at(to), m_time.now(), m_time.zone()));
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
    // With the now line at 300 and a scroll of 100, x is 160 + 300 - 100 = 360. Scrolled by 300 it
    // would sit exactly on the channel column's edge and counts as hidden.
    const double x = kChannelColumnWidth + nowOffset() - scrollX;
    return x > kChannelColumnWidth && x < gridWidth;
}

void GuideGridModel::tick()
{
    // Read before m_now moves on, so that passing midnight is noticed. The selected date stays
    // where it was, and isToday then turns false.
    const bool wasToday = isToday();
    m_now = m_time.now();
    emit nowChanged();
    if (wasToday != isToday())
        emit dayChanged();
}

void GuideGridModel::invalidate()
{
    m_cache.clear();
    // The shift is refreshed before revisionChanged goes out, because a directly connected
    // listener may ask for cells at once and rebuild rows with it.
    m_cacheShift = timeshiftSeconds();
    ++m_revision;
    emit revisionChanged();
}

} // namespace kalvane
