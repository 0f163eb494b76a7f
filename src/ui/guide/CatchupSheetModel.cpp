/*
 * Drives the catch-up sheet: a channel sets the number of day tiles, the chosen day filters the
 * guide, and a row leads to playback. setChannel() and selectDate() both end in rebuildPrograms(),
 * which also runs when the guide's programmes change. The two list models hold a count and a copy
 * of the programmes and ask the sheet for dates, texts and the clock when a view reads them. Dates
 * go through the shared GuideTime, so tiles, filter and labels use the same zone.
 */
#include "ui/guide/CatchupSheetModel.h"

#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "ui/app/PosterCache.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"
#include "ui/guide/GuidePlayer.h"

#include <QLocale>
#include <algorithm>

namespace kalvane {

// --- Day strip ---------------------------------------------------------------

CatchupDayList::CatchupDayList(CatchupSheetModel *sheet) : QAbstractListModel(sheet), m_sheet(sheet) {}

// The list is flat, so a valid parent has no children.
int CatchupDayList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant CatchupDayList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const QDateTime date = m_sheet->dateAt(index.row());
    switch (role) {
    case DateRole:
        return date;
    case DayLabelRole:
        return m_sheet->tileDayLabel(date);
    case DayNumberRole:
        return m_sheet->tileDayNumber(date);
    case MonthLabelRole:
        return m_sheet->tileMonthLabel(date);
    case SelectedRole:
        return m_sheet->isSelectedDay(date);
    case TodayRole:
        // Tile 0 is today, since dateAt() counts backwards from the current day.
        return index.row() == 0;
    }
    return {};
}

QHash<int, QByteArray> CatchupDayList::roleNames() const
{
    return {{DateRole, "date"}, {DayLabelRole, "dayLabel"}, {DayNumberRole, "dayNumber"},
            {MonthLabelRole, "monthLabel"}, {SelectedRole, "isSelected"}, {TodayRole, "isToday"}};
}

void CatchupDayList::reset(int count)
{
    beginResetModel();
    m_count = count;
    endResetModel();
}

// Labels are included because a language change calls this too. An empty strip has no first and
// last index to report.
void CatchupDayList::selectionChanged()
{
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1), {SelectedRole, DayLabelRole, MonthLabelRole});
}

// --- Programme list ------------------------------------------------------------

CatchupProgramList::CatchupProgramList(CatchupSheetModel *sheet) : QAbstractListModel(sheet), m_sheet(sheet) {}

int CatchupProgramList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_programs.size());
}

QVariant CatchupProgramList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_programs.size())
        return {};
    const EPGProgram &p = m_programs.at(index.row());
    // Read on each call, so a status is right when fetched; rows already shown stay as they are
    // until statusesChanged() makes the view ask again.
    const QDateTime now = m_sheet->time().now();
    const QTimeZone zone = m_sheet->time().zone();
    switch (role) {
    case TitleRole:
        return p.title;
    case DescriptionRole:
        return p.description;
    case StartRole:
        // The C locale keeps the digits and layout the same in every interface language.
        return QLocale::c().toString(p.start.toTimeZone(zone), QStringLiteral("HH:mm"));
    case EndRole:
        return QLocale::c().toString(p.end.toTimeZone(zone), QStringLiteral("HH:mm"));
    case StatusRole:
        // In the 2 s after its end a programme shows as live.
        return programIsLive(p, now) ? QStringLiteral("live")
                                     : (programIsPast(p, now) ? QStringLiteral("past") : QStringLiteral("upcoming"));
    case EnabledRole:
        // Past and live rows can be played; playRow() tests again, as time may have passed since
        // the view read this.
        return !programIsUpcoming(p, now);
    }
    return {};
}

QHash<int, QByteArray> CatchupProgramList::roleNames() const
{
    return {{TitleRole, "title"}, {DescriptionRole, "description"}, {StartRole, "startText"},
            {EndRole, "endText"}, {StatusRole, "status"}, {EnabledRole, "playable"}};
}

void CatchupProgramList::setPrograms(const QList<EPGProgram> &programs)
{
    beginResetModel();
    m_programs = programs;
    endResetModel();
}

// Only these two roles depend on the clock, so the other texts are not fetched again.
void CatchupProgramList::statusesChanged()
{
    if (!m_programs.isEmpty())
        emit dataChanged(index(0), index(int(m_programs.size()) - 1), {StatusRole, EnabledRole});
}

// --- Sheet -----------------------------------------------------------------------

namespace {
// Without AppServices the guide comes from the shared service, there is no channel source and
// GuideTime gets a null clock.
CatchupSheetModel::Deps rootDeps()
{
    CatchupSheetModel::Deps d;
    AppServices *root = AppServices::instance();
    d.epg = root ? root->epgService() : EPGService::shared();
    d.sources = root ? root->sourceManager() : nullptr;
    d.language = LanguageManager::shared();
    d.player = GuidePlayer::shared();
    d.time = GuideTime(root ? root->clock() : nullptr);
    return d;
}
} // namespace

CatchupSheetModel::CatchupSheetModel(QObject *parent) : CatchupSheetModel(rootDeps(), parent) {}

CatchupSheetModel::CatchupSheetModel(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_days(new CatchupDayList(this)),
      m_programs(new CatchupProgramList(this))
{
    // The language manager is used without null checks below, so it is filled in here; the guide,
    // sources and player may stay null and are tested where used.
    if (!m_deps.language)
        m_deps.language = LanguageManager::shared();
    m_selectedDate = m_deps.time.now();
    if (m_deps.epg) {
        connect(m_deps.epg, &EPGService::programsChanged, this, &CatchupSheetModel::rebuildPrograms);
        connect(m_deps.epg, &EPGService::isLoadingChanged, this, &CatchupSheetModel::updateLoadingDate);
    }
    // The tile labels are translated as well, and textsChanged() does not reach the rows of the
    // strip.
    connect(m_deps.language, &LanguageManager::revisionChanged, this, [this] {
        emit textsChanged();
        m_days->selectionChanged();
    });
}

// The channel and date are set before the strip is reset, because a view may read tiles during the
// reset. A new channel starts on today, and rebuildPrograms() comes last to announce the texts.
void CatchupSheetModel::setChannel(const Channel &channel)
{
    m_channel = channel;
    m_selectedDate = m_deps.time.now();
    const qint64 n = archiveDays(channel);
    // Clamped before narrowing to int: -3 gives no tiles and 4000 gives 365.
    m_days->reset(int(std::clamp<qint64>(n, 0, maxTiles)));
    emit channelChanged();
    emit selectedDateChanged();
    rebuildPrograms();
}

QString CatchupSheetModel::channelId() const
{
    return m_channel ? m_channel->id.toString(QUuid::WithoutBraces) : QString();
}

// An id that matches no channel leaves the current channel and day in place.
void CatchupSheetModel::setChannelId(const QString &id)
{
    if (!m_deps.sources)
        return;
    const QUuid uuid(id);
    for (const Channel &c : m_deps.sources->channels()) {
        if (c.id == uuid) {
            setChannel(c);
            return;
        }
    }
}

QString CatchupSheetModel::initials() const
{
    return m_channel ? m_channel->name.left(2).toUpper() : QString();
}

QUrl CatchupSheetModel::logo() const
{
    if (!m_channel || !m_channel->logoURL)
        return {};
    const QUrl logo = m_channel->logoURL->toUrl();
    // A logo that fails the check yields an empty URL, the same as a channel without one.
    return isAllowedImageUrl(logo) ? logo : QUrl();
}

QString CatchupSheetModel::daysText() const
{
    // The provider's number as given, even where the strip is bounded.
    const qint64 n = m_channel ? archiveDays(*m_channel) : 7;
    return m_deps.language->format(QStringLiteral("catchup.days"), {n});
}

QList<QDateTime> CatchupSheetModel::availableDates() const
{
    QList<QDateTime> out;
    for (int i = 0; i < m_days->rowCount(); ++i)
        out.append(dateAt(i));
    return out;
}

QDateTime CatchupSheetModel::dateAt(int tile) const
{
    const QDateTime today = m_deps.time.dayStart(m_deps.time.now());
    // Steps back from around noon, so an hour gained or lost at a clock change cannot land on the
    // wrong day, then returns to the day's start. On 10 May, tile 2 gives the start of 8 May.
    return m_deps.time.dayStart(m_deps.time.addDays(today.addSecs(12 * 3600), -tile));
}

QList<EPGProgram> CatchupSheetModel::programsForSelectedDate() const
{
    if (!m_channel || !m_deps.epg)
        return {};
    const QDateTime dayStart = m_deps.time.dayStart(m_selectedDate);
    const QDateTime dayEnd = m_deps.time.dayEnd(m_selectedDate);
    QList<EPGProgram> out;
    for (const EPGProgram &p : m_deps.epg->programs(*m_channel)) {
        // A programme belongs to the day it starts on: one from 23:30 to 00:30 is listed on the
        // first day only, and a start equal to dayEnd is left out.
        if (p.start >= dayStart && p.start < dayEnd)
            out.append(p);
    }
    sortProgramsByStart(out);
    return out;
}

QString CatchupSheetModel::localeFormat(const QDateTime &date, const QString &pattern) const
{
    // The translation itself supplies the locale name, so day and month names follow the chosen
    // language and not the system's.
    const QLocale locale(m_deps.language->localized(QStringLiteral("catchup.date_format")));
    return capitalizeWords(m_deps.time.format(date, pattern, locale));
}

QString CatchupSheetModel::selectedDayTitle() const
{
    // Past days have negative offsets, so -1 is yesterday.
    const qint64 offset = m_deps.time.dayOffsetFromToday(m_selectedDate);
    if (offset == 0)
        return m_deps.language->localized(QStringLiteral("catchup.today"));
    if (offset == -1)
        return m_deps.language->localized(QStringLiteral("catchup.yesterday"));
    return localeFormat(m_selectedDate, QStringLiteral("dddd, d. MMMM"));
}

QString CatchupSheetModel::tileDayLabel(const QDateTime &date) const
{
    const qint64 offset = m_deps.time.dayOffsetFromToday(date);
    if (offset == 0)
        return m_deps.language->localized(QStringLiteral("catchup.today"));
    if (offset == -1)
        return m_deps.language->localized(QStringLiteral("catchup.yesterday"));
    return localeFormat(date, QStringLiteral("ddd"));
}

QString CatchupSheetModel::tileMonthLabel(const QDateTime &date) const
{
    return localeFormat(date, QStringLiteral("MMM"));
}

QString CatchupSheetModel::tileDayNumber(const QDateTime &date) const
{
    // The zone decides the number: 22:30 UTC on 9 May is already the 10th at UTC+2.
    return QString::number(date.toTimeZone(m_deps.time.zone()).date().day());
}

bool CatchupSheetModel::isSelectedDay(const QDateTime &date) const
{
    return m_deps.time.isSameDay(date, m_selectedDate);
}

QString CatchupSheetModel::programCountText() const
{
    return m_deps.language->format(QStringLiteral("catchup.program_count"), {m_programs->rowCount()});
}

void CatchupSheetModel::selectDay(int tile)
{
    if (tile < 0 || tile >= m_days->rowCount())
        return;
    selectDate(dateAt(tile));
}

// Takes any valid date, even outside the strip, and rebuilds when the same day is chosen again. An
// invalid date changes nothing.
void CatchupSheetModel::selectDate(const QDateTime &date)
{
    if (!date.isValid())
        return;
    m_selectedDate = date;
    emit selectedDateChanged();
    m_days->selectionChanged();
    rebuildPrograms();
}

// The list is replaced first, because the loading flag and the count text both read its row count.
void CatchupSheetModel::rebuildPrograms()
{
    m_programs->setPrograms(programsForSelectedDate());
    updateLoadingDate();
    emit textsChanged();
}

void CatchupSheetModel::updateLoadingDate()
{
    // Raised while the guide loads and the chosen day has nothing yet.
    const bool loading = m_deps.epg && m_deps.epg->isLoading() && m_programs->rowCount() == 0;
    // Signals only a real change, as this runs after each rebuild and each loading change.
    if (loading != m_loadingDate) {
        m_loadingDate = loading;
        emit loadingDateChanged();
    }
}

bool CatchupSheetModel::playRow(int row)
{
    const auto &list = m_programs->programs();
    if (!m_channel || row < 0 || row >= list.size())
        return false;
    // A copy stays valid even if the list is replaced while the player is being called.
    const EPGProgram program = list.at(row);
    const QDateTime now = m_deps.time.now();
    // Upcoming programmes are refused here as well, whatever the view showed.
    if (!programIsPast(program, now) && !programIsLive(program, now))
        return false;
    if (m_deps.player)
        m_deps.player->playCatchup(*m_channel, program);
    emit dismissed();
    return true;
}

void CatchupSheetModel::playLive()
{
    if (m_channel && m_deps.player)
        m_deps.player->playChannel(*m_channel);
    // Sent even when there was no channel or player to start.
    emit dismissed();
}

void CatchupSheetModel::close()
{
    emit dismissed();
}

void CatchupSheetModel::refresh()
{
    m_programs->statusesChanged();
}

} // namespace kalvane
