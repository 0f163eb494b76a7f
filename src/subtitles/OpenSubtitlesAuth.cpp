/*
 * Holds one login session with a web service: a token, a user name and an expiry, kept in memory
 * with a copy in the secret store. Restoring, logging in, refreshing and logging out are
 * coroutines that wait for a secret or a reply and then update the shared members, whose setters
 * signal real changes only. The object may be destroyed during such a wait, so each coroutine
 * tests a QPointer to it before using members again. clearSession() ends a session that has
 * expired, been refused with a 401 or been logged out. Requests need isConfigured() first, then
 * serviceRequest(), then applyHeaders().
 */
#include "subtitles/OpenSubtitlesAuth.h"

#include "app/Clock.h"
#include "app/KeychainManager.h"
#include "app/SettingsStore.h"
#include "subtitles/ServiceRequest.h"
#include "app/LanguageManager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <cmath>

Q_LOGGING_CATEGORY(lcSubtitleService, "kalvane.subtitles.service", QtWarningMsg)

namespace kalvane {

namespace {

// This pointer owns nothing: an instance made by shared() belongs to qApp, and one passed to
// setShared() stays with whoever passed it.
OpenSubtitlesAuth *g_shared = nullptr;

// A whole JSON number.
std::optional<int> integerMember(const QJsonObject &o, const QString &key)
{
    // A missing key yields an undefined value, which fails the number test below just as a string
    // such as "12" does.
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The bound of 2e9 lies below the largest 32-bit int, 2147483647, so the cast cannot overflow.
    // 12.0 gives 12, while 12.5 and 3e9 give nothing.
    if (d != std::floor(d) || std::abs(d) > 2e9)
        return std::nullopt;
    return int(d);
}

bool hasNoLineBreak(const QString &s)
{
    // A carriage return or line feed inside a header value would end that header early, so keys
    // and tokens are tested with this before use.
    return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'));
}

} // namespace

OpenSubtitlesAuth::OpenSubtitlesAuth(Options options, QObject *parent)
    : QObject(parent),
      m_store(options.store),
      m_clock(options.clock ? options.clock : Clock::system()),
      m_appVersion(options.appVersion),
      m_manager(subtitles::serviceAccessManager())
{
    if (m_appVersion.isEmpty())
        m_appVersion = QCoreApplication::applicationVersion();
    // The build's version, as the About section shows it.
    if (m_appVersion.isEmpty())
        m_appVersion = QStringLiteral(KALVANE_VERSION);
    if (m_store) {
        // Passing this as the context ends the connection with the object, so the lambda cannot
        // run on a destroyed one.
        connect(m_store, &SettingsStore::valueChanged, this, [this](const QString &key) {
            if (key == kApiKeySetting || key == kBaseUrlSetting)
                emit configurationChanged();
        });
    }
    if (options.restore) {
        // The coroutine runs at once up to its first real wait, and the constructor does not wait
        // for the rest. Code that needs the outcome should test isRestored() as well as connect to
        // restored().
        restoreSession();
    } else {
        // With nothing to restore the flag is set directly, and restored() is not emitted.
        m_restored = true;
    }
}

OpenSubtitlesAuth::~OpenSubtitlesAuth()
{
    // Clearing the pointer lets a later shared() build a new instance instead of returning a
    // dangling one. An instance that is not the shared one leaves it alone.
    if (g_shared == this)
        g_shared = nullptr;
}

OpenSubtitlesAuth *OpenSubtitlesAuth::shared()
{
    // Created on first use with default options, so it has no settings store and works with the
    // build's key and address. A caller that wants stored settings has to call setShared() before
    // this first use.
    if (!g_shared)
        g_shared = new OpenSubtitlesAuth(Options{}, qApp);
    return g_shared;
}

void OpenSubtitlesAuth::setShared(OpenSubtitlesAuth *auth) { g_shared = auth; }

QString OpenSubtitlesAuth::defaultApiKey() { return QStringLiteral(KALVANE_SUBTITLE_SERVICE_API_KEY); }
QString OpenSubtitlesAuth::defaultBaseUrl() { return QStringLiteral(KALVANE_SUBTITLE_SERVICE_BASE_URL); }

QString OpenSubtitlesAuth::apiKey() const
{
    // An empty stored value counts as not set, so clearing the setting brings the default back.
    const QString stored = m_store ? m_store->stringValue(kApiKeySetting).value_or(QString()) : QString();
    return stored.isEmpty() ? defaultApiKey() : stored;
}

QUrl OpenSubtitlesAuth::baseUrl() const
{
    const QString stored = m_store ? m_store->stringValue(kBaseUrlSetting).value_or(QString()) : QString();
    QString text = stored.isEmpty() ? defaultBaseUrl() : stored;
    // Paths are appended with their own leading slash. A base ending in "/v1//" becomes "/v1", and
    // "/login" then gives "/v1/login" with single slashes.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text);
}

bool OpenSubtitlesAuth::isConfigured() const
{
    // Key and address are read afresh at each call, so a changed setting takes effect with the
    // next request.
    const QString key = apiKey();
    return !key.isEmpty() && hasNoLineBreak(key) && subtitles::isAllowedServiceUrl(baseUrl());
}

QUrl OpenSubtitlesAuth::signUpUrl() const
{
    // The website is the API host without its "api." label.
    QUrl site;
    const QUrl base = baseUrl();
    // Only scheme, host and port are carried over; the path of the base address is dropped. port()
    // is -1 when the address names none, hence the test for a positive value.
    site.setScheme(base.scheme());
    QString host = base.host();
    if (host.startsWith(QLatin1String("api.")))
        host = host.mid(4);
    site.setHost(host);
    if (base.port() > 0)
        site.setPort(base.port());
    site.setPath(QStringLiteral("/newuser"));
    return site;
}

QString OpenSubtitlesAuth::userAgent() const
{
    return QStringLiteral("Kalvane v") + m_appVersion;
}

void OpenSubtitlesAuth::applyHeaders(QNetworkRequest &request, const std::optional<QString> &token) const
{
    request.setRawHeader("Content-Type", "application/json");
    // The key is not tested here. The callers check isConfigured() beforehand, which rejects an
    // empty key or one with a line break.
    request.setRawHeader("Api-Key", apiKey().toUtf8());
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    // A token with a line break is left out, and the request then goes out without an
    // Authorization header.
    if (token && hasNoLineBreak(*token))
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
}

QNetworkRequest OpenSubtitlesAuth::serviceRequest(const QString &path) const
{
    QUrl url = baseUrl();
    url.setPath(url.path() + path);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // The key and token go nowhere but the service itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

void OpenSubtitlesAuth::setRemainingDownloads(std::optional<int> value)
{
    // Comparing the optionals keeps "unknown" apart from 0: going from unknown to 0 is a change
    // and is signalled.
    if (m_remaining == value)
        return;
    m_remaining = value;
    emit remainingDownloadsChanged();
}

void OpenSubtitlesAuth::setLoggedIn(bool value, const QString &name)
{
    // The name is changed and signalled before the login flag, so a slot on isLoggedInChanged()
    // already reads the matching name.
    if (m_username != name) {
        m_username = name;
        emit usernameChanged();
    }
    if (m_isLoggedIn != value) {
        m_isLoggedIn = value;
        emit isLoggedInChanged();
    }
}

void OpenSubtitlesAuth::setVIP(bool value)
{
    if (m_isVIP == value)
        return;
    m_isVIP = value;
    emit isVIPChanged();
}

void OpenSubtitlesAuth::setLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void OpenSubtitlesAuth::setError(const std::optional<QString> &message)
{
    if (m_error == message)
        return;
    m_error = message;
    emit errorMessageChanged();
}

void OpenSubtitlesAuth::noteSecretStoreFailure(bool unavailable)
{
    // The flag only goes from true to false, so the signal is emitted at most once per object,
    // however many secrets fail.
    if (unavailable && m_secretStoreAvailable) {
        m_secretStoreAvailable = false;
        emit secretStoreAvailableChanged();
    }
}

bool OpenSubtitlesAuth::expired(std::optional<double> expiry) const
{
    // A session without an expiry does not run out by time. Otherwise it is valid up to and
    // including the expiry second, as the comparison is strict.
    if (!expiry)
        return false;
    const double now = double(m_clock->now().toMSecsSinceEpoch()) / 1000.0;
    return now > *expiry;
}

QCoro::Task<> OpenSubtitlesAuth::restoreSession()
{
    // The lambda holds the QPointer rather than this, so calling it after destruction does
    // nothing.
    QPointer<OpenSubtitlesAuth> self(this);
    auto done = [self] {
        if (self) {
            self->m_restored = true;
            emit self->restored();
        }
    };
    QString token, name;
    std::optional<double> expiry;
    try {
        const QString tokenKey = kTokenKey;
        // Without a token there is nothing to restore, so a failure here ends the restore. Only
        // this load reports an unavailable secret store.
        token = co_await KeychainManager::load(tokenKey);
    } catch (const KeychainError &e) {
        if (self)
            noteSecretStoreFailure(e.serviceUnavailable());
        done();
        co_return;
    }
    if (!self)
        co_return;
    try {
        const QString nameKey = kUsernameKey;
        // A token without its user name is not taken up either; the object stays logged out but
        // still counts as restored.
        name = co_await KeychainManager::load(nameKey);
    } catch (const KeychainError &) {
        if (self)
            done();
        co_return;
    }
    if (!self)
        co_return;
    try {
        const QString expiryKey = kExpiryKey;
        const QString text = co_await KeychainManager::load(expiryKey);
        bool ok = false;
        const double v = text.toDouble(&ok);
        // Text that is no finite number, such as "abc" or "inf", leaves the expiry unset, like a
        // missing entry.
        if (ok && std::isfinite(v))
            expiry = v;
    } catch (const KeychainError &) {
        // No expiry: the session does not run out by time.
    }
    if (!self)
        co_return;
    if (expired(expiry)) {
        clearSession();
        done();
        co_return;
    }
    // A login that finished meanwhile holds the newer session.
    if (!m_isLoggedIn) {
        m_token = token;
        m_expiry = expiry;
        setLoggedIn(true, name);
        done();
        // The session is announced before the user info is requested, so listeners to restored()
        // need not wait for the network.
        co_await refreshUserInfoTask();
        co_return;
    }
    done();
}

std::optional<QString> OpenSubtitlesAuth::validToken()
{
    if (!m_isLoggedIn)
        return std::nullopt;
    // Expiry is noticed when someone asks, not by a timer, so isLoggedIn() can stay true past the
    // expiry until this call clears the session.
    if (expired(m_expiry)) {
        clearSession();
        return std::nullopt;
    }
    return m_token;
}

void OpenSubtitlesAuth::clearSession()
{
    const QStringList keys{kTokenKey, kUsernameKey, kExpiryKey};
    KeychainManager::remove(keys);
    // The token goes before the signals below, so a slot they trigger no longer finds it.
    m_token.reset();
    m_expiry.reset();
    setLoggedIn(false, QString());
    setRemainingDownloads(std::nullopt);
    setVIP(false);
}

void OpenSubtitlesAuth::login(const QString &username, const QString &password)
{
    const QString u = username, p = password;
    // The returned task is dropped; callers follow the outcome through the loading, error and
    // login signals.
    loginTask(u, p);
}

QCoro::Task<> OpenSubtitlesAuth::loginTask(QString username, QString password)
{
    QPointer<OpenSubtitlesAuth> self(this);
    if (!isConfigured()) {
        setError(L(QStringLiteral("error.subtitle.not_configured")));
        co_return;
    }
    setLoading(true);
    setError(std::nullopt);

    QNetworkRequest request = serviceRequest(QStringLiteral("/login"));
    applyHeaders(request, std::nullopt);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("username"), username},
                                                      {QStringLiteral("password"), password}})
                                .toJson(QJsonDocument::Compact);
    const QByteArray verb = "POST";
    const qint64 limit = 1024 * 1024;
    // The strings were taken by value, so they live in the coroutine frame across this wait
    // whatever the caller does with its own.
    const subtitles::ServiceReply reply = co_await subtitles::sendRequest(m_manager, request, verb, body, limit);
    if (!self)
        co_return;

    bool success = false;
    QString token;
    bool vip = false;
    // The order matters: a status is looked at only once the transfer has succeeded and the reply
    // is HTTP. Any failure sets an error and leaves an existing session as it was.
    if (reply.transferFailed) {
        setError(L(QStringLiteral("error.network_error"), {reply.errorText}));
    } else if (!reply.isHttp) {
        setError(L(QStringLiteral("error.network_error"), {L(QStringLiteral("error.network.no_http_response"))}));
    } else if (reply.status == 401) {
        setError(L(QStringLiteral("error.subtitle.invalid_login")));
    } else if (reply.status == 200) {
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        const QJsonObject o = doc.object();
        const QJsonObject user = o.value(QStringLiteral("user")).toObject();
        const QJsonValue vipValue = user.value(QStringLiteral("vip"));
        // The shape is checked as a whole. "status" and "allowed_downloads" must be whole numbers
        // though their values are not used, and "vip" may be absent or null, which then reads as
        // false.
        if (!doc.isObject() || !o.value(QStringLiteral("token")).isString() || !integerMember(o, QStringLiteral("status"))
            || !o.value(QStringLiteral("user")).isObject() || !integerMember(user, QStringLiteral("allowed_downloads"))
            || !(vipValue.isUndefined() || vipValue.isNull() || vipValue.isBool())) {
            setError(L(QStringLiteral("error.invalid_server_response")));
        } else {
            token = o.value(QStringLiteral("token")).toString();
            vip = vipValue.toBool(false);
            // applyHeaders() would omit a token with a line break, so such a login is refused here
            // rather than producing a session that cannot authenticate.
            success = hasNoLineBreak(token) && !token.isEmpty();
            if (!success)
                setError(L(QStringLiteral("error.invalid_server_response")));
        }
    } else {
        setError(L(QStringLiteral("error.server_error"), {QString::number(reply.status)}));
    }

    if (success) {
        // Seconds since the epoch plus sessionSeconds: a login at 1700000000 expires at
        // 1700086400.
        const double expiry = double(m_clock->now().toMSecsSinceEpoch()) / 1000.0 + sessionSeconds;
        m_token = token;
        m_expiry = expiry;
        // The allowance of the login reply is not what is left today: the
        // quota stays unknown until the user info answers.
        setRemainingDownloads(std::nullopt);
        setVIP(vip);
        setLoggedIn(true, username);
        const QString tokenKey = kTokenKey, nameKey = kUsernameKey, expiryKey = kExpiryKey;
        // Seventeen significant digits are enough for a double to read back exactly as it was
        // written.
        const QString expiryText = QString::number(expiry, 'g', 17);
        const QList<std::pair<QString, QString>> items{{tokenKey, token}, {nameKey, username}, {expiryKey, expiryText}};
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Each item has its own try, so one failed save neither stops the others nor undoes
            // the login, which goes on in memory.
            try {
                const QString k = items.at(i).first, v = items.at(i).second;
                co_await KeychainManager::save(k, v);
            } catch (const KeychainError &e) {
                if (self)
                    noteSecretStoreFailure(e.serviceUnavailable());
            }
            if (!self)
                co_return;
        }
    }
    // Loading ends after the saves but before the user info request, so a slow quota reply does
    // not keep the login looking busy.
    setLoading(false);
    if (success)
        co_await refreshUserInfoTask();
}

void OpenSubtitlesAuth::refreshUserInfo() { refreshUserInfoTask(); }

QCoro::Task<> OpenSubtitlesAuth::refreshUserInfoTask()
{
    QPointer<OpenSubtitlesAuth> self(this);
    if (!m_token || !isConfigured())
        co_return;
    const QString token = *m_token;
    QNetworkRequest request = serviceRequest(QStringLiteral("/infos/user"));
    applyHeaders(request, token);
    const QByteArray verb = "GET";
    const QByteArray noBody;
    const qint64 limit = 1024 * 1024;
    const subtitles::ServiceReply reply = co_await subtitles::sendRequest(m_manager, request, verb, noBody, limit);
    // A logout or another login may have happened during the wait. Without the token comparison, a
    // late 401 for the old token would clear the new session.
    if (!self || m_token != token)
        co_return;
    if (reply.isHttp && reply.status == 401) {
        clearSession();
        co_return;
    }
    // Other failures are silent and keep the session and the last known quota.
    if (!reply.isHttp || reply.transferFailed || reply.status != 200)
        co_return;
    const QJsonObject data = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data")).toObject();
    const auto remaining = integerMember(data, QStringLiteral("remaining_downloads"));
    // The two extra counts serve only to confirm the reply's shape; if either is missing, the
    // quota and VIP flag stay unchanged.
    if (!remaining || !integerMember(data, QStringLiteral("allowed_downloads"))
        || !integerMember(data, QStringLiteral("downloads_count")))
        co_return;
    setRemainingDownloads(*remaining);
    setVIP(data.value(QStringLiteral("vip")).toBool(false));
}

void OpenSubtitlesAuth::logout() { logoutTask(); }

QCoro::Task<> OpenSubtitlesAuth::logoutTask()
{
    QPointer<OpenSubtitlesAuth> self(this);
    // With no token or no usable configuration there is nothing to tell the service, so only the
    // local session is cleared.
    if (!m_token || !isConfigured()) {
        clearSession();
        co_return;
    }
    QNetworkRequest request = serviceRequest(QStringLiteral("/logout"));
    applyHeaders(request, *m_token);
    const QByteArray verb = "DELETE";
    const QByteArray noBody;
    const qint64 limit = 1024 * 1024;
    // The reply is ignored: the user is logged out locally even when the service cannot be
    // reached. Until it arrives or times out, the session stays in place.
    co_await subtitles::sendRequest(m_manager, request, verb, noBody, limit);
    if (self)
        clearSession();
}

} // namespace kalvane
