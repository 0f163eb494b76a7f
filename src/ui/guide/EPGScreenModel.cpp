/*
 * Turns the state of the guide service, the source manager and the timeline view model into what
 * the guide screen shows. Signals from the three end in syncGrid(), which hands matched channels
 * to the grid, and in noteStateChange(), after which views read contentState() and its companions
 * again. A new match goes through rematch(), which waits while the source's channels load; its
 * result comes back through the view model's signals. New runs are asked for while the screen is
 * visible, between appear() and disappear(). Old rows stay in the grid during a re-match of the
 * same source, and rematchInPlace() decides that for all the getters.
 */
#include "ui/guide/EPGScreenModel.h"

#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"
#include "ui/guide/EPGTimelineViewModel.h"
#include "ui/guide/GuideGridModel.h"
#include "ui/guide/ProgramDetailModel.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace kalvane {

namespace {
// Without an AppServices instance the source manager and settings store stay null while the shared
// objects are still used, which is why the code below checks m_epg, m_sources and m_vm before use.
EPGScreenModel::Deps rootDeps()
{
    EPGScreenModel::Deps d;
    AppServices *root = AppServices::instance();
    d.epg = root ? root->epgService() : EPGService::shared();
    d.sources = root ? root->sourceManager() : nullptr;
    d.vm = EPGTimelineViewModel::shared();
    d.settings = root ? root->settingsStore() : nullptr;
    d.language = LanguageManager::shared();
    d.player = GuidePlayer::shared();
    d.time = GuideTime(root ? root->clock() : nullptr);
    return d;
}
} // namespace

EPGScreenModel::EPGScreenModel(QObject *parent) : EPGScreenModel(rootDeps(), parent) {}

EPGScreenModel::EPGScreenModel(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_epg(m_deps.epg), m_sources(m_deps.sources), m_vm(m_deps.vm)
{
    // The text getters use the language manager without a null check, so a missing one is replaced
    // here.
    if (!m_deps.language)
        m_deps.language = LanguageManager::shared();
    m_selectedDate = m_deps.time.now();
    m_grid = new GuideGridModel(m_epg, m_deps.settings, m_deps.time, this);
    m_grid->setSelectedDate(m_selectedDate);
    m_detail = new ProgramDetailModel(m_deps.player, m_deps.time, this);
    // Comes last because wire() connects to m_detail and its handlers use m_grid.
    wire();
}

void EPGScreenModel::wire()
{
    connect(m_detail, &ProgramDetailModel::scheduleRequested, this, &EPGScreenModel::schedule);
    // Some translated texts notify through textsChanged and others, such as bannerText and
    // failureText, through stateChanged, so a language switch has to raise both.
    connect(m_deps.language, &LanguageManager::revisionChanged, this, [this] {
        emit textsChanged();
        noteStateChange();
    });
    if (m_epg) {
        connect(m_epg, &EPGService::isLoadingChanged, this, &EPGScreenModel::noteStateChange);
        connect(m_epg, &EPGService::errorChanged, this, &EPGScreenModel::noteStateChange);
        connect(m_epg, &EPGService::isReadyChanged, this, [this] {
            noteStateChange();
            // A hidden screen starts no match here; appear() does it later if it finds no rows.
            if (m_visible && m_epg->isReady() && m_vm)
                rematch();
        });
    }
    if (m_sources) {
        connect(m_sources, &SourceManager::loadingFlagsChanged, this, [this] {
            // The order of the operands matters: while channels load the waiting flag is left
            // alone, and once they are in it is cleared even if the screen is hidden. A request
            // dropped that way is made up for by appear().
            if (!channelsLoading() && std::exchange(m_rematchWaiting, false) && m_visible)
                rematch();
            syncGrid();
            noteStateChange();
        });
    }
    if (m_vm) {
        connect(m_vm, &EPGTimelineViewModel::isComputingChannelsChanged, this, [this] {
            // The preparing state asked for by a new day or group ends with the run, not with its
            // first results signal. A request for another run does not end it, as the view model
            // keeps computing across reruns.
            if (!m_vm->isComputingChannels())
                m_showPreparing = false;
            syncGrid();
            noteStateChange();
        });
        connect(m_vm, &EPGTimelineViewModel::resultsChanged, this, [this] {
            syncGrid();
            noteStateChange();
            // Results made from older inputs count as none: match again
            // while the guide is on screen (during a run this asks for one
            // more run on the new inputs). Asked once the emitting call is
            // over: a reload empties the channel list before it marks the
            // channels as loading.
            if (m_rematchQueued)
                return;
            // Further signals before the queued call runs add no second request.
            m_rematchQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_rematchQueued = false;
                    // Checked when the call runs, not when it was queued: by then the guide may be
                    // off screen or a newer run may have made the results current.
                    if (m_visible && m_epg && m_epg->isReady() && !m_vm->resultsAreCurrent())
                        rematch();
                },
                Qt::QueuedConnection);
        });
    }
}

// Puts off stateChanged to the event loop and merges repeats. If loading ends, the guide turns
// ready and matching starts in one go, three calls here give one signal, and the getters then see
// the final values.
void EPGScreenModel::noteStateChange()
{
    if (m_statePending)
        return;
    m_statePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change caused by a slot queues another round instead
            // of being lost.
            m_statePending = false;
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

bool EPGScreenModel::channelsLoading() const
{
    return m_sources && m_sources->isLoadingChannels();
}

// True when the rows on screen may stand in for results still to come. With 40 rows shown, a
// channel reload makes the results outdated but leaves their source the same, so the 40 rows stay.
// After a switch to another source the ids differ and the answer is false.
bool EPGScreenModel::rematchInPlace() const
{
    if (!m_vm || m_showPreparing || m_grid->count() == 0)
        return false;
    const bool underway = m_vm->isComputingChannels() || !m_vm->resultsAreCurrent() || m_rematchWaiting
        || channelsLoading();
    return underway && m_vm->resultsFromCurrentSource();
}

void EPGScreenModel::rematch()
{
    if (!m_vm)
        return;
    if (channelsLoading()) {
        // The loadingFlagsChanged handler picks this up once the channels are in. Matching now
        // would work on an empty or partial list.
        m_rematchWaiting = true;
        noteStateChange();
        return;
    }
    m_rematchWaiting = false;
    m_vm->computeChannels();
}

void EPGScreenModel::rematchShowingPreparing()
{
    if (!m_vm)
        return;
    // Turns rematchInPlace() off, so the rows of the previous day or group do not pass for the new
    // one while the run lasts.
    m_showPreparing = true;
    rematch();
    noteStateChange();
}

void EPGScreenModel::syncGrid()
{
    // During a run the grid is left alone; the end of the run calls this again.
    if (!m_vm || m_vm->isComputingChannels())
        return;
    // Results of this source made from older inputs, or from a channel list
    // still loading: the rows shown stay until the new ones.
    if (rematchInPlace())
        return;
    // Results that are not current give an empty list here. After a source switch this empties the
    // grid, so the other source's channels do not linger.
    const QList<Channel> channels = m_vm->filteredChannels();
    // An equal list is not set again, which spares the grid an update when a signal brought
    // nothing new.
    if (channels != m_grid->channels())
        m_grid->setChannels(channels);
}

void EPGScreenModel::setGroupName(const QString &name)
{
    if (name == m_groupName)
        return;
    m_groupName = name;
    emit groupNameChanged();
    emit textsChanged();
    if (m_vm) {
        // The view model filters its existing results for the new group at once and signals,
        // before any new match. On a hidden screen that is all that happens.
        m_vm->setSelectedCategory(name);
        if (m_visible)
            rematchShowingPreparing();
    }
}

void EPGScreenModel::setGroupLabel(const QString &label)
{
    if (label == m_groupLabel)
        return;
    m_groupLabel = label;
    emit textsChanged();
}

QString EPGScreenModel::groupTitle() const
{
    // The "All" group takes its translated title even when a label was given. For another group, a
    // name that is an id shows the label if there is one, else the id itself.
    if (m_groupName == QLatin1String("All"))
        return m_deps.language->localized(QStringLiteral("epg.all_channels"));
    return m_groupLabel.isEmpty() ? m_groupName : m_groupLabel;
}

void EPGScreenModel::setSelectedDate(const QDateTime &date)
{
    // The comparison includes the time of day, so the same calendar day at another time counts as
    // a change and starts a match on a visible screen.
    if (!date.isValid() || date == m_selectedDate)
        return;
    m_selectedDate = date;
    m_grid->setSelectedDate(date);
    emit selectedDateChanged();
    emit textsChanged();
    if (m_visible)
        rematchShowingPreparing();
}

void EPGScreenModel::setShowDatePicker(bool show)
{
    if (show == m_showDatePicker)
        return;
    m_showDatePicker = show;
    emit showDatePickerChanged();
    if (show)
        emit textsChanged(); // the day list follows the clock
}

// The first check that fits wins, so the order is the rule. With a load running,
// channelsWithEPGCount() at 0 gives "loading"; at 120, with 30 in the group and no run underway,
// it gives "grid", and showBanner() is then true. A ready guide with no channels in the group
// gives "noData", or "failed" if the last load went wrong.
QString EPGScreenModel::contentState() const
{
    const bool loading = m_epg && m_epg->isLoading();
    const bool ready = m_epg && m_epg->isReady();
    // Has to precede the other checks: during an in-place re-match the view model's counts can be
    // zero, and the screen would flip to "loading" or "preparing" although rows are shown.
    if ((loading || ready) && rematchInPlace())
        return QStringLiteral("grid");
    if (loading && (!m_vm || m_vm->channelsWithEPGCount() == 0))
        return QStringLiteral("loading");
    if (!ready && !loading)
        return loadFailed() ? QStringLiteral("failed") : QStringLiteral("notLoaded");
    // The flag and the waiting request cover the time when a match is wanted but not running, such
    // as while channels load. Without them the screen would briefly show "noData".
    if (m_vm && (m_vm->isComputingChannels() || m_showPreparing || m_rematchWaiting))
        return QStringLiteral("preparing");
    if (m_vm && m_vm->filteredCount() > 0)
        return QStringLiteral("grid");
    // An older guide with nothing for this group: the failed load is what to tell.
    return loadFailed() ? QStringLiteral("failed") : QStringLiteral("noData");
}

bool EPGScreenModel::loadFailed() const
{
    // A running load hides the error of the one before, so a retry shows as loading and not as
    // failed.
    if (!m_epg || m_epg->isLoading() || !m_epg->error())
        return false;
    // Only a source with a guide of its own has a load that can fail.
    return !m_sources || (m_sources->currentSource() && m_sources->currentSource()->type.asXtream());
}

QString EPGScreenModel::failureText() const
{
    if (!loadFailed())
        return {};
    LanguageManager *lang = m_deps.language;
    using F = EPGService::LoadFailure;
    switch (m_epg->loadFailure()) {
    case F::httpStatus:
        return lang->format(QStringLiteral("epg.load_failed_http"), {m_epg->failureHttpStatus()});
    case F::refused: return lang->localized(QStringLiteral("epg.load_failed_refused"));
    case F::hostNotFound: return lang->localized(QStringLiteral("epg.load_failed_host"));
    case F::timedOut: return lang->localized(QStringLiteral("epg.load_failed_timeout"));
    case F::tooLarge: return lang->localized(QStringLiteral("epg.load_failed_too_large"));
    case F::incomplete: return lang->localized(QStringLiteral("epg.load_failed_incomplete"));
    case F::invalidData: return lang->localized(QStringLiteral("epg.load_failed_invalid"));
    case F::invalidAddress: return lang->localized(QStringLiteral("epg.load_failed_address"));
    case F::file: return lang->format(QStringLiteral("epg.load_failed_file"), {m_epg->errorText()});
    // Failures without a text of their own, including an error with no class set, share the
    // general network message and carry the service's error text.
    case F::network:
    case F::none:
        break;
    }
    return lang->format(QStringLiteral("epg.load_failed_network"), {m_epg->errorText()});
}

bool EPGScreenModel::showBanner() const
{
    return m_epg && m_epg->isLoading() && contentState() == QLatin1String("grid");
}

bool EPGScreenModel::isBusy() const
{
    return (m_epg && m_epg->isLoading()) || (m_vm && m_vm->isComputingChannels());
}

int EPGScreenModel::channelCount() const
{
    // Counts the rows on screen while they are kept, so the number agrees with the grid and not
    // with outdated results.
    if (rematchInPlace())
        return m_grid->count();
    return m_vm ? m_vm->filteredCount() : 0;
}

// Offsets -1, 0 and 1 become words; an offset of -3, for example, is written with the translated
// pattern and locale. patternKey is a translation key, not a pattern.
QString EPGScreenModel::dayLabel(const QDateTime &date, const QString &patternKey) const
{
    const qint64 offset = m_deps.time.dayOffsetFromToday(date);
    LanguageManager *lang = m_deps.language;
    if (offset == 0)
        return lang->localized(QStringLiteral("epg.today"));
    if (offset == -1)
        return lang->localized(QStringLiteral("epg.yesterday"));
    if (offset == 1)
        return lang->localized(QStringLiteral("epg.tomorrow"));
    const QLocale locale(lang->localized(QStringLiteral("epg.date_locale")));
    return m_deps.time.format(date, lang->localized(patternKey), locale);
}

QString EPGScreenModel::dateLabel() const
{
    return dayLabel(m_selectedDate, QStringLiteral("epg.date_format_short"));
}

QList<QDateTime> EPGScreenModel::days() const
{
    // Tomorrow first, then today and back to a week ago; each keeps the time of day.
    QList<QDateTime> out;
    const QDateTime now = m_deps.time.now();
    // Runs from 1 down to -7, so the list has nine days at most; one that gives no valid date is
    // left out.
    for (int offset = 1; offset >= -7; --offset) {
        const QDateTime d = m_deps.time.addDays(now, offset);
        if (d.isValid())
            out.append(d);
    }
    return out;
}

QVariantList EPGScreenModel::pickerDays() const
{
    QVariantList out;
    for (const QDateTime &d : days()) {
        out.append(QVariantMap{{"date", d},
                               {"label", dayLabel(d, QStringLiteral("epg.date_format_long"))},
                               {"selected", m_deps.time.isSameDay(d, m_selectedDate)}});
    }
    return out;
}

QString EPGScreenModel::bannerText() const
{
    // Uses the count of the last results while the old rows are kept, in step with channelCount().
    const int count = !m_vm ? 0 : (rematchInPlace() ? m_vm->lastChannelsWithEPGCount() : m_vm->channelsWithEPGCount());
    return m_deps.language->format(QStringLiteral("epg.loading_banner"), {count});
}

QString EPGScreenModel::noDataText() const
{
    return m_deps.language->format(QStringLiteral("epg.no_data_for_group"), {groupTitle()});
}

void EPGScreenModel::appear()
{
    m_visible = true;
    if (!m_vm)
        return;
    // The group may have changed while no view model call was made for it, so it is handed over
    // before the counts below are read.
    m_vm->setSelectedCategory(m_groupName);
    const bool hasGuide = m_epg && m_epg->isReady() && !m_epg->programs().isEmpty();
    if (hasGuide) {
        // Returning to a guide that already has rows reuses them; a new run is asked for when this
        // group has none.
        if (m_vm->filteredCount() == 0)
            rematch();
        else
            syncGrid();
    } else if (!m_epg || !m_epg->isLoading()) {
        load();
    }
    noteStateChange();
}

void EPGScreenModel::disappear()
{
    // Stops new runs from being asked for. A run already underway still finishes and updates the
    // grid.
    m_visible = false;
}

void EPGScreenModel::shiftDay(int days)
{
    const QDateTime d = m_deps.time.addDays(m_selectedDate, days);
    if (d.isValid())
        setSelectedDate(d);
}

void EPGScreenModel::pickDay(const QDateTime &date)
{
    setSelectedDate(date);
    setShowDatePicker(false);
}

void EPGScreenModel::jumpToNow()
{
    setSelectedDate(m_deps.time.now());
}

void EPGScreenModel::load()
{
    startLoad(false);
}

void EPGScreenModel::retry()
{
    startLoad(true);
}

void EPGScreenModel::startLoad(bool forceRefresh)
{
    // A load already running is left to finish, so load() and retry() do nothing during one. Nor
    // is there anything to load without a current source.
    if (!m_epg || m_epg->isLoading() || !m_sources || !m_sources->currentSource())
        return;
    const auto *xtream = m_sources->currentSource()->type.asXtream();
    if (!xtream)
        return; // portals and playlists bring no guide
    // The credentials go to the guide service only. Named copies: the
    // coroutine must not take temporaries.
    QPointer<EPGService> epg(m_epg);
    QString username = xtream->username;
    QString password = xtream->password;
    QString server = xtream->serverURL;
    // Everything the coroutine needs comes in as a parameter, which is copied into its frame;
    // captures would die with the temporary lambda at the end of this statement. The returned task
    // is dropped, and the outcome arrives through the service's signals connected in wire().
    [](QPointer<EPGService> epg, QString username, QString password, QString server,
       bool force) -> QCoro::Task<void> {
        if (epg)
            co_await epg->loadEPG(username, password, server, force);
    }(epg, username, password, server, forceRefresh);
}

void EPGScreenModel::openProgram(int row, int index)
{
    const auto channel = m_grid->channelAt(row);
    const auto program = m_grid->programAt(row, index);
    // A row or index for which the grid finds no channel or program opens nothing.
    if (!channel || !program)
        return;
    m_detail->open(*program, *channel);
}

void EPGScreenModel::closeDetail()
{
    m_detail->close();
}

void EPGScreenModel::schedule()
{
    // These are references into the detail model, so the request is copied out in full before
    // close() is called below.
    const auto &program = m_detail->program();
    const auto &channel = m_detail->channel();
    if (!program || !channel)
        return;
    QuickScheduleRequest request;
    request.channel = *channel;
    request.programTitle = program->title;
    request.suggestedStart = program->start;
    // In seconds: a program from 20:00 to 20:45 spans 2700000 ms and gives 2700.0.
    request.suggestedDuration = double(program->start.msecsTo(program->end)) / 1000.0;
    m_request = request;
    m_detail->close();
    emit scheduleChanged();
    // The newest call wins. If two calls fall within the delay, the first timer holds 1 while the
    // counter is at 2 and gives up, so one sheet request goes out, for the later program.
    const quint64 generation = ++m_scheduleGeneration;
    QPointer<EPGScreenModel> guard(this);
    QTimer::singleShot(m_scheduleDelayMs, this, [guard, generation] {
        if (!guard || guard->m_scheduleGeneration != generation)
            return;
        // The property is set before the signal. If the sheet is open already the setter stays
        // silent, but the signal still goes out for the new request.
        guard->setShowScheduleSheet(true);
        emit guard->scheduleSheetRequested();
    });
}

void EPGScreenModel::setShowScheduleSheet(bool show)
{
    if (show == m_showScheduleSheet)
        return;
    // Closing the sheet keeps the request, so scheduleRequestMap() still returns the last one.
    m_showScheduleSheet = show;
    emit scheduleChanged();
}

QVariantMap EPGScreenModel::scheduleRequestMap() const
{
    // Empty until the first program has been sent to scheduling.
    if (!m_request)
        return {};
    return {{"channelName", m_request->channel.name},
            {"channelId", m_request->channel.id.toString(QUuid::WithoutBraces)},
            {"channelURL", m_request->channel.streamURL.toString()},
            {"programTitle", m_request->programTitle},
            {"suggestedStart", m_request->suggestedStart},
            {"suggestedDuration", m_request->suggestedDuration}};
}

} // namespace kalvane
