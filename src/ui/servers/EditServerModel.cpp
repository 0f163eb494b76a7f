/*
 * Loads one saved server into the form fields, turns the edited fields back into a record, and
 * hands that record to the server manager to probe or to update. setServerId fills the fields;
 * buildServer checks and normalises them, and both testTask and saveTask start from its result.
 * The two tasks share m_isTesting, set before the wait and cleared after it, so neither can start
 * while the other runs. A successful save sets m_done and starts the close timer inherited from
 * the form base.
 */
#include "ui/servers/EditServerModel.h"

#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "sources/ServerManager.h"
#include "ui/servers/ServerInput.h"
#include "providers/http/UrlHelpers.h"

namespace kalvane {

namespace {
int g_closeDelayMs = 1500;

bool isLocalPlaylist(const Server &s)
{
    return s.type == ServerType::m3u && s.url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// A playlist address whose login was masked and not kept: saving it would
// store an address that cannot be opened.
bool isMaskedAddress(ServerType type, const QString &url)
{
    return type == ServerType::m3u && isRedacted(url) && !carriesCredentials(url);
}
} // namespace

void EditServerModel::setDefaultCloseDelayMs(int ms)
{
    g_closeDelayMs = ms;
}

// Without an AppServices instance the manager is null, and setServerId and both tasks then return
// without doing anything.
EditServerModel::EditServerModel(QObject *parent)
    : EditServerModel(AppServices::instance() ? AppServices::instance()->serverManager() : nullptr, parent)
{
}

EditServerModel::EditServerModel(ServerManager *servers, QObject *parent)
    : ServerFormModel(parent), m_servers(servers)
{
}

QString EditServerModel::serverId() const
{
    return m_server ? m_server->id.toString(QUuid::WithoutBraces) : QString();
}

void EditServerModel::setServerId(const QString &id)
{
    // Setting the same id again must not reload, or it would overwrite what the user has typed.
    // Before the first load serverId() is empty, so an empty id also stops here.
    if (!m_servers || id == serverId())
        return;
    m_server = m_servers->server(QUuid(id));
    if (m_server) {
        m_name = m_server->name;
        m_url = m_server->url;
        m_username = m_server->username.value_or(QString());
        m_password.clear();
        m_mac = m_server->macAddress.value_or(QString());
        m_portal = m_server->portalURL.value_or(QString());
        m_isDefault = m_server->isDefault;
    }
    emit changed();
}

QString EditServerModel::serverType() const
{
    return m_server ? typeName(m_server->type) : QString();
}

// The base class asks this before it checks the portal and the MAC; with no server loaded it gets
// no type and reports no error.
std::optional<ServerType> EditServerModel::formType() const
{
    if (!m_server)
        return std::nullopt;
    return m_server->type;
}

void EditServerModel::changePassword()
{
    if (!m_showPasswordField) {
        m_showPasswordField = true;
        emit changed();
    }
}

QString EditServerModel::urlError() const
{
    if (m_url.isEmpty())
        return QString();
    // Tested before normalisation so the user is told to enter the address again. Otherwise an
    // empty errorKey becomes an empty message.
    if (m_server && isMaskedAddress(m_server->type, m_url))
        return localized(QStringLiteral("editserver.url_enter_again"));
    return localized(serverinput::normalizeUrl(m_url, m_server && isLocalPlaylist(*m_server) && m_url == m_server->url).errorKey);
}

std::optional<Server> EditServerModel::buildServer() const
{
    if (!m_server)
        return std::nullopt;
    const QString name = serverinput::trimBlanks(m_name);
    // An unchanged local playlist keeps its file address.
    const bool keepFile = isLocalPlaylist(*m_server) && m_url == m_server->url;
    const auto url = serverinput::normalizeUrl(m_url, keepFile);
    // The main address must pass for every kind, Stalker included, whose portal is checked
    // separately below.
    if (name.isEmpty() || !url.ok() || isMaskedAddress(m_server->type, m_url))
        return std::nullopt;
    // Copying the stored record keeps the id, the type and whatever the form does not offer. The
    // kind-specific fields are cleared first, and the switch refills just those its kind uses: an
    // M3U record ends with m3uURL equal to url and no portal or MAC.
    Server s = *m_server;
    s.name = name;
    s.url = url.value;
    s.username = optionalText(m_username);
    s.macAddress = std::nullopt;
    s.portalURL = std::nullopt;
    s.m3uURL = std::nullopt;
    switch (s.type) {
    case ServerType::xtream:
        if (m_username.isEmpty())
            return std::nullopt;
        break;
    case ServerType::stalker: {
        const auto stalker = stalkerFields();
        if (!stalker)
            return std::nullopt;
        s.portalURL = stalker->first;
        s.macAddress = stalker->second;
        break;
    }
    case ServerType::m3u:
        s.m3uURL = url.value;
        break;
    }
    // Typed text counts only after changePassword has opened the field. If neither a typed nor a
    // stored password exists, optionalText leaves the record without one.
    const QString password = m_showPasswordField && !m_password.isEmpty() ? m_password : m_server->password.value_or(QString());
    s.password = optionalText(password);
    s.isDefault = m_isDefault;
    // Earlier probe results may not hold for the changed address or login, so they start over; a
    // lastTested of 0 reads as never tested on the card.
    s.expiryDate = std::nullopt;
    s.maxConnections = std::nullopt;
    s.activeConnections = std::nullopt;
    s.isTrial = false;
    s.isAvailable = true;
    s.lastTested = 0;
    return s;
}

void EditServerModel::setMessage(const QString &key, const QString &tone)
{
    m_message = localized(key);
    m_tone = key.isEmpty() ? QString() : tone;
}

void EditServerModel::testConnection()
{
    // A QCoro task starts at once and goes on after its handle is dropped, so the caller need not
    // keep it.
    testTask();
}

QCoro::Task<void> EditServerModel::testTask()
{
    // The record is copied before the wait, so typing during the probe does not change what is
    // tested.
    const std::optional<Server> record = buildServer();
    if (!record || m_isTesting || !m_servers)
        co_return;
    // The sheet can be destroyed while the probe runs. This pointer lives in the coroutine frame
    // and turns null then, so it must be checked after the wait before any member is touched.
    QPointer<EditServerModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    m_isTesting = true;
    setMessage(QString(), QString());
    emit changed();
    const ProbeResult result = co_await servers->probeServer(*record);
    if (!self)
        co_return;
    m_isTesting = false;
    const bool ok = result.ok();
    setMessage(ok ? QStringLiteral("editserver.test_ok") : QStringLiteral("editserver.test_fail"),
               ok ? QStringLiteral("success") : QStringLiteral("error"));
    // Says what came back, not only that the test failed.
    if (!ok)
        m_message += QLatin1Char(' ') + result.message();
    emit changed();
}

void EditServerModel::save()
{
    saveTask();
}

QCoro::Task<void> EditServerModel::saveTask()
{
    const std::optional<Server> record = buildServer();
    // saveEnabled also covers m_done, so a server already saved is not stored a second time while
    // the sheet waits to close.
    if (!record || !saveEnabled() || !m_servers)
        co_return;
    QPointer<EditServerModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    m_isTesting = true;
    setMessage(QString(), QString());
    emit changed();
    bool ok = false;
    QString error;
    // Three outcomes follow: an exception leaves its text in `error`, true means stored and
    // reachable, false means stored but unreachable.
    try {
        ok = co_await servers->updateServer(*record);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_isTesting = false;
    if (!error.isEmpty()) {
        m_message = error;
        m_tone = QStringLiteral("error");
    } else if (ok) {
        // m_done keeps Save off during the closing delay, 1500 ms unless it was changed.
        m_done = true;
        setMessage(QStringLiteral("editserver.saved"), QStringLiteral("success"));
        m_closeTimer.start(g_closeDelayMs);
    } else {
        // The update stores the record before it tests it: say so, and why.
        setMessage(QStringLiteral("editserver.saved_unreachable"), QStringLiteral("warning"));
        // m_done stays false and no timer starts here, so the sheet stays open and can save again.
        if (const auto probe = servers->lastProbe(record->id); probe && !probe->ok())
            m_message += QLatin1Char(' ') + probe->message();
    }
    emit changed();
}

} // namespace kalvane
