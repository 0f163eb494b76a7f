/*
 * Turns the manager's schedules into list rows and reports the recordings running now. refresh()
 * builds a snapshot in m_rows, and it runs at construction, on both of the manager's change
 * signals and when the language revision changes. data() formats from that snapshot, but asks the
 * manager at each call for the time zone, the clock and whether a recording is active.
 * toggleEnabled(), remove() and stop() act on the manager alone, so the rows stay as they are
 * until the next refresh().
 */
#include "ui/recording/ScheduledRecordingsListModel.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "recording/ScheduledRecordingManager.h"

#include <QLocale>

namespace kalvane {

// Without an AppServices instance the manager is null, and the model then works as an empty list.
ScheduledRecordingsListModel::ScheduledRecordingsListModel(QObject *parent)
    : ScheduledRecordingsListModel(AppServices::instance() ? AppServices::instance()->scheduledRecordingManager() : nullptr,
                                   LanguageManager::shared(), parent)
{
}

ScheduledRecordingsListModel::ScheduledRecordingsListModel(ScheduledRecordingManager *manager,
                                                           LanguageManager *language, QObject *parent)
    : QAbstractListModel(parent), m_manager(manager), m_language(language ? language : LanguageManager::shared())
{
    // The running time in the bars counts while recordings run. A tick of its
    // own, so the session list (and the bars built from it) stays as it is.
    m_elapsedTick.setInterval(1000);
    // The count carries no time itself: elapsedTextFor() reads the clock anew, so a late tick
    // cannot make the shown time drift.
    connect(&m_elapsedTick, &QTimer::timeout, this, [this] {
        ++m_elapsedTicks;
        emit elapsedTicked();
    });
    connectManager();
    connect(m_language, &LanguageManager::revisionChanged, this, &ScheduledRecordingsListModel::refresh);
    // The first fill also starts the tick when recordings are already running at construction.
    refresh();
}

void ScheduledRecordingsListModel::connectManager()
{
    if (!m_manager)
        return;
    connect(m_manager, &ScheduledRecordingManager::scheduledRecordingsChanged, this,
            &ScheduledRecordingsListModel::refresh);
    connect(m_manager, &ScheduledRecordingManager::activeRecordingsChanged, this,
            &ScheduledRecordingsListModel::refresh);
}

// Rebuilds everything rather than patching single rows, so a caller needs no knowledge of what
// changed. Views get a model reset and must drop any index they hold.
void ScheduledRecordingsListModel::refresh()
{
    QList<Row> rows;
    if (m_manager) {
        // Upcoming rows go in before disabled ones, which keeps each section in one unbroken run.
        // An enabled schedule that upcomingRecordings() leaves out gets no row, so the list can
        // have no rows while isEmpty() is false.
        for (const ScheduledRecording &r : m_manager->upcomingRecordings())
            rows.append({r, QStringLiteral("upcoming"), m_manager->nextOccurrence(r)});
        for (const ScheduledRecording &r : m_manager->scheduledRecordings())
            if (!r.isEnabled)
                rows.append({r, QStringLiteral("disabled"), m_manager->nextOccurrence(r)});
    }
    // The new rows are complete before the reset begins, so the manager is not called while the
    // model is between two states.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Starting a running QTimer restarts its interval, so a refresh during a recording puts the
    // next tick a full second away.
    if (activeCount() > 0)
        m_elapsedTick.start();
    else
        m_elapsedTick.stop();
    // Both signals go out even when the rows came out equal, because the properties behind them
    // read the manager directly and may have changed on their own.
    emit changed();
    emit activeChanged();
}

bool ScheduledRecordingsListModel::isEmpty() const
{
    return !m_manager || m_manager->scheduledRecordings().isEmpty();
}

int ScheduledRecordingsListModel::activeCount() const
{
    return m_manager ? m_manager->activeCount() : 0;
}

// Minutes run on past 59: 3725 seconds give "62:05".
QString ScheduledRecordingsListModel::elapsedText(qint64 seconds)
{
    // A start later than the clock's present time gives a negative span, which is shown as
    // "00:00".
    seconds = std::max<qint64>(0, seconds);
    return QString::asprintf("%02lld:%02lld", seconds / 60, seconds % 60);
}

// Picks the largest unit that fits and drops the rest: 5400 seconds count as 1 hour, 90000 as 1
// day, and 59 as 0 minutes. Exactly 3600 is already in hours and 86400 in days.
QString ScheduledRecordingsListModel::untilText(LanguageManager *language, qint64 t)
{
    if (t < 3600)
        return language->formatCount(QStringLiteral("sched.in_min"), t / 60);
    if (t < 86400)
        return language->formatCount(QStringLiteral("sched.in_hours"), t / 3600);
    return language->formatCount(QStringLiteral("sched.in_days"), t / 86400);
}

QVariantList ScheduledRecordingsListModel::activeSessions() const
{
    QVariantList out;
    if (!m_manager)
        return out;
    // One reading of the clock serves all sessions, so their times agree with each other.
    const QDateTime now = m_manager->clock()->now();
    for (const auto &s : m_manager->activeRecordings()) {
        out.append(QVariantMap{
            {QStringLiteral("id"), ScheduledRecording::idText(s.recording.id)},
            {QStringLiteral("title"), s.recording.title},
            {QStringLiteral("elapsedText"), elapsedText(s.startedAt.secsTo(now))},
        });
    }
    return out;
}

// Compares ids in the text form that activeSessions() hands out, so the id from there can be
// passed back unchanged.
QString ScheduledRecordingsListModel::elapsedTextFor(const QString &id) const
{
    if (!m_manager)
        return {};
    const QDateTime now = m_manager->clock()->now();
    for (const auto &s : m_manager->activeRecordings())
        if (ScheduledRecording::idText(s.recording.id) == id)
            return elapsedText(s.startedAt.secsTo(now));
    return {};
}

int ScheduledRecordingsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Gathers all roles of one row under their role names. For a row out of range index() is invalid,
// so the keys are there but their values are invalid.
QVariantMap ScheduledRecordingsListModel::row(int i) const
{
    QVariantMap m;
    const auto names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        m.insert(QString::fromLatin1(it.value()), data(index(i), it.key()));
    return m;
}

QVariant ScheduledRecordingsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const ScheduledRecording &r = row.record;
    // Rows can outlive the manager, which is held by a QPointer, so the system zone stands in once
    // it is gone.
    const QTimeZone zone = m_manager ? m_manager->zone() : QTimeZone::systemTimeZone();
    switch (role) {
    case IdRole: return ScheduledRecording::idText(r.id);
    case SectionRole: return row.section;
    // The section name doubles as the end of the message key, as in "sched.upcoming"; renaming a
    // section means renaming its key.
    case SectionTitleRole: return m_language->localized(QStringLiteral("sched.") + row.section);
    case TitleRole: return r.title;
    case ChannelNameRole: return r.channelName;
    case TimeTextRole: {
        // The locale's short time, without seconds.
        QString format = QLocale().timeFormat(QLocale::ShortFormat);
        // A pattern such as "h:mm:ss AP" becomes "h:mm AP".
        format.remove(QStringLiteral(":ss"));
        return QLocale().toString(r.startTime.toTimeZone(zone).time(), format);
    }
    case DurationTextRole: return r.durationText();
    case RepeatTextRole: return m_language->localized(ScheduledRecording::displayKey(r.repeatMode));
    case ShowRepeatRole: return r.repeatMode != ScheduledRecording::RepeatMode::once;
    case IsEnabledRole: return r.isEnabled;
    case IsActiveRole: return m_manager && m_manager->isActive(r.id);
    case HasNextRole: return row.next.has_value();
    case NextDateTextRole:
        return row.next ? QLocale().toString(row.next->toTimeZone(zone), QStringLiteral("ddd, MMM d")) : QString();
    case UntilTextRole: {
        if (!row.next || !m_manager)
            return QString();
        // The start was fixed at the last refresh, while the time left is measured from the clock
        // at this call.
        return untilText(m_language, m_manager->clock()->now().secsTo(*row.next));
    }
    default: return {};
    }
}

QHash<int, QByteArray> ScheduledRecordingsListModel::roleNames() const
{
    return {{IdRole, "recordingId"}, {SectionRole, "section"}, {SectionTitleRole, "sectionTitle"},
            {TitleRole, "title"}, {ChannelNameRole, "channelName"}, {TimeTextRole, "timeText"},
            {DurationTextRole, "durationText"}, {RepeatTextRole, "repeatText"}, {ShowRepeatRole, "showRepeat"},
            {IsEnabledRole, "isEnabled"}, {IsActiveRole, "isActive"}, {NextDateTextRole, "nextDateText"},
            {UntilTextRole, "untilText"}, {HasNextRole, "hasNext"}};
}

void ScheduledRecordingsListModel::toggleEnabled(const QString &id)
{
    if (!m_manager)
        return;
    // The stored value is inverted, whatever the switch reports.
    if (auto r = m_manager->recording(QUuid::fromString(id))) {
        // Only the flag differs in the record written back; the switch changes through the refresh
        // that the manager's signal brings.
        r->isEnabled = !r->isEnabled;
        m_manager->updateRecording(*r);
    }
}

void ScheduledRecordingsListModel::remove(const QString &id)
{
    if (m_manager)
        m_manager->deleteRecording(QUuid::fromString(id));
}

void ScheduledRecordingsListModel::stop(const QString &id)
{
    if (m_manager)
        m_manager->stopRecording(QUuid::fromString(id));
}

} // namespace kalvane
