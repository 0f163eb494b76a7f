#pragma once

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <optional>

class QNetworkAccessManager;

namespace kalvane {

class Clock;
class SettingsStore;

// The user's session with the online subtitle service: login, logout, the
// download quota, and the headers of every request. The token, user name and
// expiry live in the secret store (restored once, asynchronously, at
// creation) and in memory afterwards.
//
// The consumer key and the base address are settings whose defaults come
// with the build; without a key nothing is ever sent.
class OpenSubtitlesAuth : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(QString username READ username NOTIFY usernameChanged)
    Q_PROPERTY(int remainingDownloads READ remainingDownloadsValue NOTIFY remainingDownloadsChanged)
    Q_PROPERTY(bool quotaKnown READ quotaKnown NOTIFY remainingDownloadsChanged)
    Q_PROPERTY(bool isVIP READ isVIP NOTIFY isVIPChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY configurationChanged)
    Q_PROPERTY(bool secretStoreAvailable READ secretStoreAvailable NOTIFY secretStoreAvailableChanged)
    Q_PROPERTY(QUrl signUpUrl READ signUpUrl CONSTANT)

public:
    static constexpr double sessionSeconds = 86400;
    static constexpr int timeoutMs = 60000;
    static inline const QString kTokenKey = QStringLiteral("opensubtitles_jwt");
    static inline const QString kUsernameKey = QStringLiteral("opensubtitles_username");
    static inline const QString kExpiryKey = QStringLiteral("opensubtitles_expiry");
    static inline const QString kApiKeySetting = QStringLiteral("subtitleServiceApiKey");
    static inline const QString kBaseUrlSetting = QStringLiteral("subtitleServiceBaseURL");

    struct Options
    {
        SettingsStore *store = nullptr; // key and address settings
        Clock *clock = nullptr;         // default: the system clock
        QString appVersion;             // default: the application's version, else the build's
        bool restore = true;            // read the stored session at creation
    };

    explicit OpenSubtitlesAuth(Options options, QObject *parent = nullptr);
    ~OpenSubtitlesAuth() override;

    static OpenSubtitlesAuth *shared();
    static void setShared(OpenSubtitlesAuth *auth);

    // The build's defaults for the two settings.
    static QString defaultApiKey();
    static QString defaultBaseUrl();

    bool isLoggedIn() const { return m_isLoggedIn; }
    QString username() const { return m_username; }
    // Unknown until the service tells (user info or a download).
    std::optional<int> remainingDownloads() const { return m_remaining; }
    int remainingDownloadsValue() const { return m_remaining.value_or(-1); }
    bool quotaKnown() const { return m_remaining.has_value(); }
    void setRemainingDownloads(std::optional<int> value);
    bool isVIP() const { return m_isVIP; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_error; }
    QString errorMessageText() const { return m_error.value_or(QString()); }
    bool secretStoreAvailable() const { return m_secretStoreAvailable; }
    // A key is set and the address is https (or http to this machine).
    bool isConfigured() const;
    QString apiKey() const;
    QUrl baseUrl() const;
    QUrl signUpUrl() const;
    QString userAgent() const;
    QNetworkAccessManager *accessManager() const { return m_manager; }
    // The restore that runs at creation has finished.
    bool isRestored() const { return m_restored; }

    Q_INVOKABLE void login(const QString &username, const QString &password);
    QCoro::Task<> loginTask(QString username, QString password);
    Q_INVOKABLE void logout();
    QCoro::Task<> logoutTask();
    Q_INVOKABLE void refreshUserInfo();
    QCoro::Task<> refreshUserInfoTask();

    // The token while a session is active and not expired (an expired one is
    // forgotten here).
    std::optional<QString> validToken();
    void applyHeaders(QNetworkRequest &request, const std::optional<QString> &token) const;
    // base + path, with the service's time-out and redirect rule.
    QNetworkRequest serviceRequest(const QString &path) const;

signals:
    void isLoggedInChanged();
    void usernameChanged();
    void remainingDownloadsChanged();
    void isVIPChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void configurationChanged();
    void secretStoreAvailableChanged();
    void restored();

private:
    QCoro::Task<> restoreSession();
    void clearSession();
    bool expired(std::optional<double> expiry) const;
    void setLoggedIn(bool value, const QString &name);
    void setVIP(bool value);
    void setLoading(bool value);
    void setError(const std::optional<QString> &message);
    void noteSecretStoreFailure(bool unavailable);

    SettingsStore *m_store = nullptr;
    Clock *m_clock = nullptr;
    QString m_appVersion;
    QNetworkAccessManager *m_manager = nullptr;

    bool m_isLoggedIn = false;
    QString m_username;
    std::optional<int> m_remaining;
    bool m_isVIP = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    bool m_secretStoreAvailable = true;
    bool m_restored = false;

    std::optional<QString> m_token;
    std::optional<double> m_expiry;
};

} // namespace kalvane
