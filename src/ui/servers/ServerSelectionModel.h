/*
 * Declares the object that the start screen's QML binds to and calls into. Its properties share
 * one notify signal, and their getters either return values cached by the last refresh or compute
 * them from the registry, store and player. The invokable actions return at once; for the slow
 * ones the outcome arrives later through the same properties. Registry, store and clock are
 * borrowed, while the card model, status line and timer are members and live exactly as long as
 * this object.
 */
#pragma once

#include "sources/Server.h"
#include "ui/servers/ServerCardModel.h"
#include "ui/servers/StatusLine.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace kalvane {

class Clock;
class ServerManager;
class SettingsStore;

// The start screen's state and actions: the saved servers as cards, connect,
// test, delete, auto-connect on showing, test-all progress, the status line,
// the expiry banner, the welcome guide on first start and the diagnostics.
class ServerSelectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::ServerCardModel *cards READ cards CONSTANT)
    // "connecting", "list" or "empty"
    Q_PROPERTY(QString contentState READ contentState NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isAutoConnecting READ isAutoConnecting NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(QString connectingHeadline READ connectingHeadline NOTIFY changed)
    Q_PROPERTY(QString viewMode READ viewMode WRITE setViewMode NOTIFY changed)
    Q_PROPERTY(bool showOnlyAvailable READ showOnlyAvailable WRITE setShowOnlyAvailable NOTIFY changed)
    Q_PROPERTY(bool noAvailableVisible READ noAvailableVisible NOTIFY changed)
    Q_PROPERTY(bool showTestProgress READ showTestProgress NOTIFY changed)
    Q_PROPERTY(QString testProgressMessage READ testProgressMessage NOTIFY changed)
    Q_PROPERTY(double testProgress READ testProgress NOTIFY changed)
    Q_PROPERTY(bool isLoadingTests READ isLoadingTests NOTIFY changed)
    Q_PROPERTY(bool testAllEnabled READ testAllEnabled NOTIFY changed)
    // "testing", "result" or "" for the header's test badge
    Q_PROPERTY(QString testBadge READ testBadge NOTIFY changed)
    Q_PROPERTY(QString testBadgeText READ testBadgeText NOTIFY changed)
    Q_PROPERTY(int serverCount READ serverCount NOTIFY changed)
    Q_PROPERTY(int availableCount READ availableCount NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    Q_PROPERTY(QString bannerKind READ bannerKind NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool hasConnectedServer READ hasConnectedServer NOTIFY changed)
    Q_PROPERTY(QString nowPlayingText READ nowPlayingText NOTIFY changed)
    Q_PROPERTY(bool showWelcomeGuide READ showWelcomeGuide WRITE setShowWelcomeGuide NOTIFY changed)
    Q_PROPERTY(bool showingAddServer READ showingAddServer WRITE setShowingAddServer NOTIFY changed)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY changed)
    Q_PROPERTY(QString serverToEdit READ serverToEdit NOTIFY changed)
    Q_PROPERTY(bool showingTestAlert READ showingTestAlert WRITE setShowingTestAlert NOTIFY changed)
    Q_PROPERTY(QString testResultMessage READ testResultMessage NOTIFY changed)
    Q_PROPERTY(bool testResultOk READ testResultOk NOTIFY changed)
    Q_PROPERTY(bool showingDeleteAlert READ showingDeleteAlert NOTIFY changed)
    Q_PROPERTY(QString deleteConfirmText READ deleteConfirmText NOTIFY changed)
    // A connect whose load brought nothing: offer to connect anyway.
    Q_PROPERTY(bool showingConnectAnywayAlert READ showingConnectAnywayAlert NOTIFY changed)
    Q_PROPERTY(QString connectAnywayText READ connectAnywayText NOTIFY changed)
    Q_PROPERTY(QVariantList diagnosticLines READ diagnosticLines NOTIFY changed)
    Q_PROPERTY(bool showEnableAutoConnect READ showEnableAutoConnect NOTIFY changed)
public:
    // The constructor QML uses; it takes registry, store and clock from the running application
    // and delegates to the one below.
    explicit ServerSelectionModel(QObject *parent = nullptr);
    // For tests: an explicit registry, store and clock.
    ServerSelectionModel(ServerManager *servers, SettingsStore *store, Clock *clock, QObject *parent = nullptr);

    // Every delay of the screen (status clears, the guide's 0.5 s) is
    // multiplied by this; tests shorten them. Applies to models made later.
    static void setDefaultTimeScale(double scale);

    // Points at a member, so it stays the same for the model's whole life and must not be deleted
    // or kept beyond it.
    ServerCardModel *cards() { return &m_cards; }
    QString contentState() const;
    bool isLoading() const { return m_isLoading; }
    bool isAutoConnecting() const { return m_isAutoConnecting; }
    QString statusMessage() const { return m_status.text(); }
    QString connectingHeadline() const;
    QString viewMode() const;
    void setViewMode(const QString &mode);
    bool showOnlyAvailable() const { return m_showOnlyAvailable; }
    void setShowOnlyAvailable(bool on);
    // Goes by the rows of the last refresh(), which setShowOnlyAvailable() triggers before anyone
    // is notified.
    bool noAvailableVisible() const;
    bool showTestProgress() const { return m_showTestProgress; }
    QString testProgressMessage() const { return m_testProgressMessage; }
    double testProgress() const;
    bool isLoadingTests() const;
    bool testAllEnabled() const;
    QString testBadge() const;
    QString testBadgeText() const;
    int serverCount() const;
    int availableCount() const;
    QString countText() const;
    QString availableText() const;
    QString bannerKind() const { return m_bannerKind; }
    QString bannerText() const { return m_bannerText; }
    bool hasConnectedServer() const;
    // The back button's now-playing line: the channel, else the movie.
    QString nowPlayingText() const;
    bool showWelcomeGuide() const { return m_showWelcomeGuide; }
    void setShowWelcomeGuide(bool show);
    bool showingAddServer() const { return m_showingAddServer; }
    void setShowingAddServer(bool show);
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool show);
    // The id of the server whose edit sheet is open, empty when none is.
    QString serverToEdit() const;
    bool showingTestAlert() const { return m_showingTestAlert; }
    void setShowingTestAlert(bool show);
    QString testResultMessage() const { return m_testResultMessage; }
    bool testResultOk() const { return m_testResultOk; }
    // There is no separate flag: the alert is open exactly while a server is stored for deletion,
    // so the two cannot disagree.
    bool showingDeleteAlert() const { return m_serverToDelete.has_value(); }
    QString deleteConfirmText() const;
    bool showingConnectAnywayAlert() const;
    QString connectAnywayText() const;
    // Cached, because building the lines decodes the stored list, which would be too much work for
    // each read of a binding.
    QVariantList diagnosticLines() const { return m_diagnostics; }
    bool showEnableAutoConnect() const;

    // The on-appear sequence: load the list if empty, the auto-connect check,
    // and the welcome guide on first start.
    Q_INVOKABLE void appeared();
    // Ignored for an unknown id and while another connect is in progress.
    Q_INVOKABLE void connectToServer(const QString &serverId);
    Q_INVOKABLE void testServer(const QString &serverId);
    Q_INVOKABLE void editServer(const QString &serverId);
    // Has to be called when the edit sheet goes away, as serverToEdit has no setter and would keep
    // naming the server.
    Q_INVOKABLE void closeEdit();
    // First half of a deletion; confirmDelete() or cancelDelete() has to follow to close the
    // alert.
    Q_INVOKABLE void requestDelete(const QString &serverId);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void connectAnyway();
    Q_INVOKABLE void cancelConnectAnyway();
    // Does nothing while testAllEnabled is false.
    Q_INVOKABLE void testAll();
    Q_INVOKABLE void goBack();
    // Diagnostics panel.
    Q_INVOKABLE void enableAutoConnect();
    Q_INVOKABLE void reloadServers();
    // Output goes to the debug log only and no property changes.
    Q_INVOKABLE void dumpStoredServers();

    // Test hooks.
    QCoro::Task<void> connectTask(const QString &serverId);
    // The invokable counterparts start these tasks and drop the result, while a test can await
    // them to know when the work is done.
    QCoro::Task<void> connectAnywayTask();
    QCoro::Task<void> testTask(const QString &serverId);
    QCoro::Task<void> autoConnectTask();
    QCoro::Task<void> testAllTask();
    bool statusClearPending() const { return m_status.clearPending(); }
    int welcomeDelayMs() const;

signals:
    // Stands for any property but cards. One emission makes all bindings read again, so getters
    // should stay cheap, and a method that alters several values should emit after the last one.
    void changed();

private:
    void attach();
    // Rebuilds rows, banner and diagnostics and emits changed(). Needed after each change to the
    // list, the filter or a probe result.
    void refresh();
    void onTestingChanged();
    // Updates the message without emitting, unlike onTestingChanged(); the caller has to announce
    // it.
    void onTestProgressChanged();
    std::optional<Server> find(const QString &serverId) const;
    // The delay is given unscaled, since the time scale is applied inside. Leaving it out sets no
    // delay.
    void showStatus(const QString &text, int clearAfterMs = -1);
    int scaled(int ms) const;
    QString L(const QString &key) const;
    QString format(const QString &key, const QVariantList &args) const;
    QVariantList computeDiagnostics() const;
    std::optional<int> storedServerCount() const;

    // Becomes null by itself when the registry is destroyed, so it is tested before each use and
    // again after a suspension.
    QPointer<ServerManager> m_servers;
    // Not owned and not guarded: the store, if there is one, has to outlive this model. The same
    // holds for the clock.
    SettingsStore *m_store = nullptr;
    // Set by the constructor, which falls back to the system clock for null, so it is used without
    // a check.
    Clock *m_clock = nullptr;
    ServerCardModel m_cards;
    StatusLine m_status;
    QTimer m_minuteTimer;
    // Copied from the default at construction and not changed afterwards.
    double m_timeScale = 1.0;

    // Set during a connect or connect-anyway attempt. Each path out of those tasks has to reset it
    // while the model lives, or contentState stays "connecting".
    bool m_isLoading = false;
    bool m_isAutoConnecting = false;
    bool m_showOnlyAvailable = false;
    bool m_showTestProgress = false;
    // Already translated text, which is why a language switch has to rebuild it.
    QString m_testProgressMessage;
    // Covers the time before the registry reports its run and after it ends, so a second testAll()
    // cannot slip in between.
    bool m_testAllRunning = false;
    bool m_showWelcomeGuide = false;
    bool m_showingAddServer = false;
    bool m_showSettings = false;
    // A snapshot taken when the sheet was opened; later changes in the registry do not reach it.
    std::optional<Server> m_serverToEdit;
    bool m_showingTestAlert = false;
    // Kept when the alert closes and overwritten by the next test, so it has meaning only together
    // with m_showingTestAlert.
    QString m_testResultMessage;
    bool m_testResultOk = false;
    std::optional<Server> m_serverToDelete;
    // Kind and text come from the same expiry check in refresh() and are set together, so they
    // belong to the same banner.
    QString m_bannerKind;
    QString m_bannerText;
    QVariantList m_diagnostics;
    bool m_lastLoadingTests = false;
};

} // namespace kalvane
