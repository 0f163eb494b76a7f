/*
 * Backs the channel toolbar by reading nearly everything from the main window model and its
 * services, and keeping only the alert and loading flags itself. setMainModel ties the signals of
 * those objects to the toolbar's own, so bindings refresh when a source value changes. The guide
 * button either opens the guide or raises the alert; accepting the alert starts a coroutine that
 * loads the guide, clears the loading flag and then opens it. The coroutine holds weak pointers,
 * because toolbar or window may go away while it waits.
 */
#include "ui/main/LiveTVToolbarModel.h"

#include "app/LanguageManager.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/ContentTab.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/ViewSettings.h"

#include <QCoro/QCoroTask>

namespace kalvane {

namespace {

// Runs apart from the toolbar: a toolbar gone meanwhile is left alone, and
// the guide opens only while the main window it belongs to still exists.
QCoro::Task<void> loadGuide(QPointer<LiveTVToolbarModel> toolbar, QPointer<MainWindowModel> main,
                            QPointer<EPGService> epg, UserSource source,
                            std::function<void(LiveTVToolbarModel *)> done)
{
    if (const auto *x = source.type.asXtream(); x && epg) {
        // The login texts are copied into the coroutine's own variables, so they last across the
        // wait below.
        QString username = x->username;
        QString password = x->password;
        QString serverURL = x->serverURL;
        co_await epg->loadEPG(username, password, serverURL, false);
    }
    // The loading flag is cleared before the guide opens, and also when there was nothing to load.
    if (toolbar)
        done(toolbar.data());
    // A load that ends after the user moved on to movies or series does not
    // bring the guide up over them.
    if (main && (main->selectedTab() == ContentTab::Live || main->selectedTab() == ContentTab::Catchup))
        main->setShowEPG(true);
}

} // namespace

LiveTVToolbarModel::LiveTVToolbarModel(QObject *parent) : QObject(parent) {}

LiveTVToolbarModel::LiveTVToolbarModel(MainWindowModel *main, QObject *parent) : QObject(parent)
{
    setMainModel(main);
}

LiveTVToolbarModel::~LiveTVToolbarModel() = default;

void LiveTVToolbarModel::setMainModel(MainWindowModel *main)
{
    if (main == m_main)
        return;
    // The connections to the former main model and its services are cut first; otherwise the
    // toolbar would go on signalling for a window it no longer shows.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_main = main;
    if (main) {
        const MainDependencies &d = main->dependencies();
        m_connections << connect(main, &MainWindowModel::channelSearchChanged, this,
                                 &LiveTVToolbarModel::searchTextChanged);
        m_connections << connect(main->contentArea(), &ContentAreaModel::groupTitleChanged, this,
                                 &LiveTVToolbarModel::guideHelpTextChanged);
        // Guide readiness decides the help text too, so one change sends both signals.
        if (d.epg) {
            m_connections << connect(d.epg, &EPGService::isReadyChanged, this, [this] {
                emit epgReadyChanged();
                emit guideHelpTextChanged();
            });
        }
        if (d.language)
            m_connections << connect(d.language, &LanguageManager::revisionChanged, this,
                                     &LiveTVToolbarModel::guideHelpTextChanged);
        if (d.viewSettings)
            m_connections << connect(d.viewSettings, &ViewSettings::channelViewModeChanged, this,
                                     &LiveTVToolbarModel::channelViewModeChanged);
    }
    // Every value read through the main model may differ now, so all are announced, also when the
    // new model is null. The alert and loading flags belong to the toolbar and are left alone.
    emit mainModelChanged();
    emit epgReadyChanged();
    emit guideHelpTextChanged();
    emit channelViewModeChanged();
    emit searchTextChanged();
}

void LiveTVToolbarModel::setShowEPGAlert(bool on)
{
    if (on == m_alert)
        return;
    m_alert = on;
    emit showEPGAlertChanged();
}

void LiveTVToolbarModel::setLoading(bool on)
{
    if (on == m_loading)
        return;
    m_loading = on;
    emit isLoadingEPGChanged();
}

bool LiveTVToolbarModel::epgReady() const
{
    return m_main && m_main->dependencies().epg && m_main->dependencies().epg->isReady();
}

QString LiveTVToolbarModel::guideHelpText() const
{
    const LanguageManager *lang = m_main ? m_main->dependencies().language : nullptr;
    if (!epgReady())
        return lang ? lang->localized(QStringLiteral("epg.not_loaded")) : QStringLiteral("epg.not_loaded");
    // epgReady is true only with a main model, so m_main needs no further check from here on.
    const QString group = m_main->contentArea()->groupTitle();
    return lang ? lang->format(QStringLiteral("epg.open_guide"), {group}) : QStringLiteral("epg.open_guide");
}

QString LiveTVToolbarModel::channelViewMode() const
{
    if (m_main && m_main->dependencies().viewSettings)
        return m_main->dependencies().viewSettings->channelLayout();
    return QStringLiteral("tower");
}

QString LiveTVToolbarModel::searchText() const
{
    return m_main ? m_main->channelSearch() : QString();
}

// No signal is sent here: the main model stores the text, and its channelSearchChanged comes back
// as searchTextChanged. An unchanged text stops in setChannelSearch and signals nothing.
void LiveTVToolbarModel::setSearchText(const QString &text)
{
    if (m_main)
        m_main->setChannelSearch(text);
}

// Without a main model the guide counts as not ready, so the alert is raised.
void LiveTVToolbarModel::openGuideOrAsk()
{
    if (epgReady()) {
        if (m_main)
            m_main->setShowEPG(true);
    } else {
        setShowEPGAlert(true);
    }
}

// The alert closes even when there is no current source; in that case nothing loads and the guide
// stays shut.
void LiveTVToolbarModel::loadGuideAndOpen()
{
    setShowEPGAlert(false);
    if (!m_main || !m_main->dependencies().sources || !m_main->dependencies().sources->currentSource())
        return;
    // A copy, because the current source may change while the load runs.
    const UserSource source = *m_main->dependencies().sources->currentSource();
    // Must precede loadGuide: with a source that is not Xtream the coroutine finishes within the
    // call, and setting the flag afterwards would leave it on.
    setLoading(true);
    QPointer<LiveTVToolbarModel> self(this);
    QPointer<MainWindowModel> main(m_main);
    QPointer<EPGService> epg(m_main->dependencies().epg);
    // loadGuide is a free function and cannot reach the private finishLoad, so it is handed this
    // callback.
    std::function<void(LiveTVToolbarModel *)> done = [](LiveTVToolbarModel *t) { t->finishLoad(); };
    loadGuide(self, main, epg, source, done);
}

void LiveTVToolbarModel::finishLoad()
{
    setLoading(false);
}

// The text is checked against the known layouts before it is stored, so "list" changes nothing.
void LiveTVToolbarModel::selectLayout(const QString &raw)
{
    if (!channelViewModeFromRaw(raw) || !m_main || !m_main->dependencies().viewSettings)
        return;
    m_main->dependencies().viewSettings->setChannelViewMode(raw);
}

} // namespace kalvane
