#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class LanguageManager;
class ServerManager;
class SettingsManager;

// The server-testing section: the display of a test run, the manual test,
// clearing the cache and the manual-disconnect flag.
class ServerTestingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isTestingAllServers READ isTestingAllServers NOTIFY displayChanged)
    // Share of the servers done, 0 to 1.
    Q_PROPERTY(double testProgress READ testProgress NOTIFY displayChanged)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY displayChanged)
    Q_PROPERTY(QString cacheDurationText READ cacheDurationText NOTIFY settingsChanged)
    Q_PROPERTY(QString availabilityColor READ availabilityColor NOTIFY countsChanged)
    // When the last run ended, abbreviated date and short time; empty before.
    Q_PROPERTY(QString lastTestText READ lastTestText NOTIFY countsChanged)
    Q_PROPERTY(QStringList cacheDurationLabels READ cacheDurationLabels NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList cacheDurationValues READ cacheDurationValueList CONSTANT)
    Q_PROPERTY(QStringList timeoutLabels READ timeoutLabels CONSTANT)
    Q_PROPERTY(QVariantList timeoutValues READ timeoutValueList CONSTANT)

public:
    // The app's shared instances (made from QML, one per shown screen).
    explicit ServerTestingModel(QObject *parent = nullptr);
    ServerTestingModel(ServerManager *servers, SettingsManager *settings,
                       LanguageManager *language = nullptr, QObject *parent = nullptr);

    bool isTestingAllServers() const { return m_testing; }
    double testProgress() const { return m_progress; }
    QString testMessage() const { return m_message; }

    // In the current language; relabelled on a language change.
    QStringList cacheDurationLabels() const;
    static QList<int> cacheDurationValues();
    static QStringList timeoutLabels();
    static QList<int> timeoutValues();
    static QVariantList cacheDurationValueList();
    static QVariantList timeoutValueList();

    // The picker's own label for the stored duration; whole hours otherwise.
    QString cacheDurationText() const;
    // "green", "orange" or "red".
    QString availabilityColor() const;
    static QString availabilityColor(int available, int total);

    QString lastTestText() const;
    static QString formatTestTime(const QDateTime &time);

    // The switch of automatic tests: turning it on with servers present
    // starts an unforced run at once.
    Q_INVOKABLE void setAutoTestServers(bool on);
    // A forced run; the run's own notification is the only one posted.
    Q_INVOKABLE void runManualServerTest();
    Q_INVOKABLE void clearTestCacheAndRetest();
    Q_INVOKABLE void clearManualDisconnectFlag();

signals:
    void displayChanged();
    void settingsChanged();
    void countsChanged();
    // Emitted once a manual or cache-clearing run has returned.
    void runFinished();

private:
    QString durationText(int seconds) const;
    void setDisplay(bool testing, double progress, const QString &message);
    QString text(const QString &key) const;

    QPointer<ServerManager> m_servers;
    SettingsManager *m_settings;
    LanguageManager *m_language;
    bool m_testing = false;
    double m_progress = 0;
    QString m_message;
};

} // namespace kalvane
