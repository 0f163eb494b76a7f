/*
 * Runs server tests for the settings page and shows their progress, last result and cache time.
 * The display is three values, testing, progress and message, changed only through setDisplay(),
 * which emits once for the set. They are fed from two sides: the manager's signals during any run,
 * and the manual actions here, which set a first message, await the test and then emit
 * runFinished(). The awaited work can outlive this object, so the coroutines hold guarded pointers
 * and check them after resuming.
 */
#include "ServerTestingModel.h"

#include "app/LanguageManager.h"
#include "app/SettingsManager.h"
#include "ui/app/AppServices.h"
#include "sources/ServerManager.h"

#include <QCoroTask>
#include <QLocale>
#include <cmath>

namespace kalvane {

ServerTestingModel::ServerTestingModel(QObject *parent)
    : ServerTestingModel(AppServices::instance()->serverManager(), AppServices::instance()->settingsManager(),
                         AppServices::instance()->languageManager(), parent)
{
}

ServerTestingModel::ServerTestingModel(ServerManager *servers, SettingsManager *settings,
                                       LanguageManager *language, QObject *parent)
    : QObject(parent)
    , m_servers(servers)
    , m_settings(settings)
    , m_language(language ? language : LanguageManager::shared())
{
    connect(servers, &ServerManager::isLoadingTestsChanged, this, [this] {
        // The end of a run resets the whole display; the start only raises the testing flag and
        // keeps a message that a manual action may already have set.
        if (!m_servers->isLoadingTests())
            setDisplay(false, 0, {});
        else
            setDisplay(true, m_progress, m_message);
    });
    // The bar shows the share of servers done, after tested and skipped
    // servers alike, so it never moves backwards during a run.
    connect(servers, &ServerManager::testProgressChanged, this, [this] {
        const double p = m_servers->testProgress();
        // Written as a negated comparison so that NaN is refused along with zero. Progress
        // arriving outside a run is dropped, as it would put a message back on an idle display.
        if (!(p > 0) || !m_servers->isLoadingTests())
            return;
        const int total = m_servers->serverCount();
        // Rounding recovers the whole count from the fraction: 100 servers at 0.29 multiply to
        // just under 29, which truncation would turn into 28.
        const int done = int(std::lround(total * p));
        // Passes the current testing flag on, so progress alone never switches it.
        setDisplay(m_testing, p,
                   m_language->format(QStringLiteral("server.test_progress"), {done, total}));
    });
    connect(servers, &ServerManager::availableServersChanged, this, &ServerTestingModel::countsChanged);
    connect(servers, &ServerManager::serversChanged, this, &ServerTestingModel::countsChanged);
    connect(servers, &ServerManager::lastTestTimeChanged, this, &ServerTestingModel::countsChanged);
    if (settings)
        connect(settings, &SettingsManager::testCacheDurationChanged, this,
                &ServerTestingModel::settingsChanged);
    if (language)
        connect(language, &LanguageManager::revisionChanged, this, &ServerTestingModel::settingsChanged);
    // The last test's date is written in the interface language.
    connect(m_language, &LanguageManager::revisionChanged, this, &ServerTestingModel::countsChanged);
}

QStringList ServerTestingModel::cacheDurationLabels() const
{
    QStringList out;
    // Labels are built from the values, so both lists keep the same length and order.
    for (int seconds : cacheDurationValues())
        out << durationText(seconds);
    return out;
}

QString ServerTestingModel::durationText(int seconds) const
{
    // Below an hour the text is in minutes, so 900 gives "15 min"; 10800 goes on as a count of 3
    // to the translated hours text, which can vary with the number.
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" min");
    return m_language->formatCount(QStringLiteral("server.cache_hours"), seconds / 3600);
}

QList<int> ServerTestingModel::cacheDurationValues() { return {900, 3600, 10800, 21600, 43200, 86400}; }

QStringList ServerTestingModel::timeoutLabels()
{
    // Same order as timeoutValues(), in seconds.
    return {QStringLiteral("5s"), QStringLiteral("10s"), QStringLiteral("15s"), QStringLiteral("20s"),
            QStringLiteral("30s")};
}

QList<int> ServerTestingModel::timeoutValues() { return {5, 10, 15, 20, 30}; }

QVariantList ServerTestingModel::cacheDurationValueList()
{
    QVariantList out;
    for (int v : cacheDurationValues())
        out << v;
    return out;
}

QVariantList ServerTestingModel::timeoutValueList()
{
    QVariantList out;
    for (int v : timeoutValues())
        out << v;
    return out;
}

QString ServerTestingModel::text(const QString &key) const { return m_language->localized(key); }

QString ServerTestingModel::cacheDurationText() const
{
    // One hour is assumed when there is no settings manager.
    const int seconds = m_settings ? m_settings->testCacheDuration() : 3600;
    return durationText(seconds);
}

QString ServerTestingModel::availabilityColor(int available, int total)
{
    // Tested first so that no servers at all, 0 of 0, is green and not red.
    if (available == total)
        return QStringLiteral("green");
    // The half is an integer division: 2 of 5 is orange because 5 / 2 is 2. The check for more
    // than zero keeps 0 of 1 red, where the half is 0.
    if (available > 0 && available >= total / 2)
        return QStringLiteral("orange");
    return QStringLiteral("red");
}

QString ServerTestingModel::availabilityColor() const
{
    if (!m_servers)
        return QStringLiteral("green");
    return availabilityColor(m_servers->availableServers(), m_servers->serverCount());
}

void ServerTestingModel::setDisplay(bool testing, double progress, const QString &message)
{
    // Both the manager's signals and the manual actions may report the same state, so repeats stop
    // here without a signal.
    if (m_testing == testing && m_progress == progress && m_message == message)
        return;
    m_testing = testing;
    m_progress = progress;
    m_message = message;
    emit displayChanged();
}

void ServerTestingModel::runManualServerTest()
{
    // Set before the coroutine starts, so the page reacts at once and the bar begins at zero.
    setDisplay(true, 0, text(QStringLiteral("server.test_start")));
    QPointer<ServerTestingModel> self(this);
    QPointer<ServerManager> servers = m_servers;
    // Guarded pointers are passed as parameters because they live in the coroutine frame; captures
    // would die with the temporary lambda.
    [](QPointer<ServerTestingModel> self, QPointer<ServerManager> servers) -> QCoro::Task<void> {
        if (servers)
            co_await servers->testAllServers(true);
        // The model may have been destroyed during the await. Without a server manager the code
        // still gets here, so runFinished() is emitted in that case too.
        if (!self)
            co_return;
        self->setDisplay(false, self->m_progress, {});
        emit self->runFinished();
    }(self, servers);
}

void ServerTestingModel::clearTestCacheAndRetest()
{
    setDisplay(true, m_progress, text(QStringLiteral("server.cache_clearing")));
    QPointer<ServerTestingModel> self(this);
    QPointer<ServerManager> servers = m_servers;
    [](QPointer<ServerTestingModel> self, QPointer<ServerManager> servers) -> QCoro::Task<void> {
        if (servers) {
            // The cache is emptied before the test starts, so this order must stay.
            servers->clearTestCache();
            co_await servers->testAllServers(true);
        }
        if (!self)
            co_return;
        self->setDisplay(false, self->m_progress, {});
        emit self->runFinished();
    }(self, servers);
}

QString ServerTestingModel::formatTestTime(const QDateTime &time)
{
    // An invalid time gives an empty text instead of a stray comma.
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const LanguageManager *language = LanguageManager::shared();
    const QLocale locale = language->locale();
    // The date pattern is itself a translated text, while the time uses the locale's short form.
    // Being static, this uses the shared language manager, not m_language.
    return locale.toString(local.date(), language->localized(QStringLiteral("date.medium_format")))
        + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}

QString ServerTestingModel::lastTestText() const
{
    if (!m_servers || !m_servers->lastTestTime())
        return {};
    return formatTestTime(*m_servers->lastTestTime());
}

void ServerTestingModel::setAutoTestServers(bool on)
{
    // An unchanged value stops here, so setting the switch to its current state starts no test.
    if (!m_settings || m_settings->autoTestServers() == on)
        return;
    m_settings->setAutoTestServers(on);
    // Switching on tests at once if servers exist; switching off only stores the setting. This run
    // passes false where the manual ones pass true, and emits no runFinished().
    if (on && m_servers && m_servers->serverCount() > 0) {
        QPointer<ServerManager> servers = m_servers;
        [](QPointer<ServerManager> servers) -> QCoro::Task<void> {
            if (servers)
                co_await servers->testAllServers(false);
        }(servers);
    }
}

void ServerTestingModel::clearManualDisconnectFlag()
{
    if (m_servers)
        m_servers->setUserDidManualDisconnect(false);
}

} // namespace kalvane
