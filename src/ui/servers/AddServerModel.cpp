/*
 * Backs the form that adds a server of one of three types. Setters store the raw input and emit
 * changed; validation happens on reading, through buildServer, which turns the fields into a
 * Server or nothing. Adding runs as a coroutine: it builds the server, hands it to the server
 * manager, then shows an error, a success banner that closes itself, or a warning that stays when
 * the server was added but did not answer.
 */
#include "ui/servers/AddServerModel.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "sources/ServerManager.h"
#include "ui/servers/ServerInput.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

namespace kalvane {

namespace {
int g_closeDelayMs = 1500;

// What the dialog's own screens import beyond the modules our screens do.
const QByteArray kFileDialogProbe = "import QtQuick\nimport QtQuick.Dialogs\nimport Qt.labs.folderlistmodel\nQtObject {}\n";

// The name a new server of `type` gets until the user types one.
QString defaultName(ServerType type)
{
    return LanguageManager::shared()->localized(type == ServerType::xtream    ? QStringLiteral("addserver.default_name.xtream")
                                                : type == ServerType::stalker ? QStringLiteral("addserver.default_name.stalker")
                                                                              : QStringLiteral("addserver.default_name.m3u"));
}
} // namespace

// Tests whether the file dialog's QML imports load by compiling a tiny component that uses them.
// On failure it also puts a message in the form. A model without an engine has nothing to test and
// answers true.
bool AddServerModel::canPickFiles()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return true;
    // Asked once per engine: an import that is missing stays missing.
    static QHash<QQmlEngine *, QString> problems;
    auto it = problems.find(engine);
    if (it == problems.end()) {
        QQmlComponent probe(engine);
        probe.setData(kFileDialogProbe, QUrl(QStringLiteral("qrc:/kalvane/FileDialogProbe.qml")));
        const QString problem = probe.isError() ? probe.errorString().trimmed() : QString();
        if (!problem.isEmpty())
            qWarning().noquote() << "file dialog cannot load:" << problem;
        it = problems.insert(engine, problem);
        // The cache is keyed by address, so the entry must go with its engine; a later engine at
        // the same address would otherwise inherit the old answer.
        QObject::connect(engine, &QObject::destroyed, [engine] { problems.remove(engine); });
    }
    if (it->isEmpty())
        return true;
    m_errorMessage = LanguageManager::shared()->localized(QStringLiteral("sources.file_picker_unavailable"));
    emit changed();
    return false;
}

void AddServerModel::setDefaultCloseDelayMs(int ms)
{
    g_closeDelayMs = ms;
}

AddServerModel::AddServerModel(QObject *parent)
    : AddServerModel(AppServices::instance() ? AppServices::instance()->serverManager() : nullptr,
                     AppServices::instance() ? AppServices::instance()->clock() : Clock::system(), parent)
{
}

AddServerModel::AddServerModel(ServerManager *servers, Clock *clock, QObject *parent)
    : ServerFormModel(parent), m_servers(servers), m_clock(clock ? clock : Clock::system())
{
    // showDefaultToggle depends on the manager's list, so a change there has to refresh the form
    // too.
    if (m_servers)
        connect(m_servers, &ServerManager::serversChanged, this, &AddServerModel::changed);
}

QString AddServerModel::serverType() const
{
    return typeName(m_type);
}

void AddServerModel::setServerType(const QString &type)
{
    // Any text other than "stalker" or "m3u" selects xtream.
    const ServerType next = type == QLatin1String("stalker") ? ServerType::stalker
                            : type == QLatin1String("m3u")   ? ServerType::m3u
                                                              : ServerType::xtream;
    if (next == m_type)
        return;
    // Input for one type does not carry over to another, so everything is cleared and even a typed
    // name gives way to the new default. Choosing the current type again returned above and keeps
    // the input.
    m_type = next;
    m_url.clear();
    m_username.clear();
    m_password.clear();
    m_mac.clear();
    m_portal.clear();
    m_localFile = false;
    m_errorMessage.clear();
    m_showSuccess = false;
    m_name = defaultName(next);
    emit changed();
}

void AddServerModel::setUrl(const QString &v)
{
    if (m_url != v) {
        m_url = v;
        // Typing replaces a picked file with a typed address.
        m_localFile = false;
        emit changed();
    }
}

void AddServerModel::setPortalURL(const QString &v)
{
    if (m_portal == v)
        return;
    m_portal = v;
    if (m_name.isEmpty() && !v.isEmpty())
        m_name = defaultName(ServerType::stalker);
    emit changed();
}

bool AddServerModel::showDefaultToggle() const
{
    return m_servers && !m_servers->servers().isEmpty();
}

void AddServerModel::chooseLocalFile(const QUrl &file)
{
    if (!file.isLocalFile() || m_type != ServerType::m3u)
        return;
    // Written directly because setUrl would clear the local file flag and emit an extra changed.
    m_url = file.toString(QUrl::FullyEncoded);
    m_localFile = true;
    // The file's name replaces only an empty or untouched default name; one the user typed stays.
    if (m_name.isEmpty() || m_name == defaultName(ServerType::m3u))
        m_name = file.fileName();
    emit changed();
}

QString AddServerModel::nameError() const
{
    // Only a name of blanks is worth a message; an empty one is plainly missing.
    if (!m_name.isEmpty() && serverinput::trimBlanks(m_name).isEmpty())
        return localized(QStringLiteral("addserver.error.name_empty"));
    return QString();
}

QString AddServerModel::urlError() const
{
    // The portal's server address is optional: checked only when typed.
    if (m_url.isEmpty() || (m_type == ServerType::stalker && serverinput::trimBlanks(m_url).isEmpty()))
        return QString();
    // Passes the same local file flag as buildServer does for m3u, so message and validity agree
    // on a picked file.
    return localized(serverinput::normalizeUrl(m_url, m_localFile).errorKey);
}

bool AddServerModel::isFormValid() const
{
    // Validity is defined as buildServer succeeding, so the form cannot be called valid and then
    // fail to build from the same input.
    return buildServer().has_value();
}

// Returns nothing as soon as a required field is missing or malformed. The id and the connection
// time are left to addTask, because this also runs for mere validity checks.
std::optional<Server> AddServerModel::buildServer() const
{
    const QString name = serverinput::trimBlanks(m_name);
    if (name.isEmpty())
        return std::nullopt;
    Server s;
    s.name = name;
    s.type = m_type;
    switch (m_type) {
    case ServerType::xtream: {
        const auto url = serverinput::normalizeUrl(m_url);
        if (!url.ok() || m_username.isEmpty() || m_password.isEmpty())
            return std::nullopt;
        s.url = url.value;
        break;
    }
    case ServerType::stalker: {
        const auto stalker = stalkerFields();
        if (!stalker)
            return std::nullopt;
        // The portal fills both addresses first; a typed server address then replaces only url. A
        // typed but malformed one rejects the form instead of being ignored.
        s.url = stalker->first;
        s.portalURL = stalker->first;
        s.macAddress = stalker->second;
        // The optional server address, when given, is the one the card shows
        // beside the portal; the portal is what connects.
        if (!serverinput::trimBlanks(m_url).isEmpty()) {
            const auto url = serverinput::normalizeUrl(m_url);
            if (!url.ok())
                return std::nullopt;
            s.url = url.value;
        }
        break;
    }
    case ServerType::m3u: {
        const auto url = serverinput::normalizeUrl(m_url, m_localFile);
        if (!url.ok())
            return std::nullopt;
        s.url = url.value;
        s.m3uURL = url.value;
        break;
    }
    }
    s.username = optionalText(m_username);
    s.password = optionalText(m_password);
    // The first server becomes the default whatever the toggle says, and the toggle is hidden in
    // that case.
    s.isDefault = m_isDefault || !m_servers || m_servers->servers().isEmpty();
    s.isConnected = false;
    s.isTrial = false;
    s.isAvailable = true;
    s.lastTested = 0;
    return s;
}

void AddServerModel::add()
{
    addTask();
}

QCoro::Task<void> AddServerModel::addTask()
{
    if (!addEnabled() || !m_servers)
        co_return;
    std::optional<Server> built = buildServer();
    if (!built)
        co_return;
    Server server = *built;
    // The id is set before the hand-over because the lookups after the await use it to find this
    // server.
    server.id = QUuid::createUuid();
    server.lastConnected = m_clock->now();

    // Either object can be destroyed during the await, so both are held weakly and checked before
    // further use.
    QPointer<AddServerModel> self(this);
    QPointer<ServerManager> servers(m_servers);
    m_isTesting = true;
    m_errorMessage.clear();
    emit changed();

    bool ok = false;
    QString error;
    try {
        ok = co_await servers->addServer(server);
    } catch (...) {
        // A thrown error leaves ok false, so the failure branch below is taken even if the error
        // text turns out empty.
        error = errorText(std::current_exception());
    }
    // The sheet may have been closed meanwhile; the server is added all the same.
    if (!self)
        co_return;
    m_isTesting = false;
    // A manager that vanished during the wait counts as a failure too, since the result can no
    // longer be looked up.
    if (!error.isEmpty() || !ok || !servers) {
        m_errorMessage = error.isEmpty() ? LanguageManager::shared()->localized(QStringLiteral("addserver.fail")) : error;
        emit changed();
        co_return;
    }
    m_addedId = server.id;
    // The local copy still says available, as buildServer set it; only the manager's entry tells
    // whether the server answered.
    const std::optional<Server> stored = servers->server(server.id);
    const bool answered = stored && stored->isAvailable;
    m_done = true; // no second add of the same form while the banner shows
    m_showSuccess = true;
    m_successTone = answered ? QStringLiteral("success") : QStringLiteral("warning");
    LanguageManager *lang = LanguageManager::shared();
    if (answered) {
        m_successMessage = lang->localized(QStringLiteral("addserver.success"));
    } else {
        // Says what came back; the sheet stays open until the user has read it.
        const auto probe = servers->lastProbe(server.id);
        // A failed probe supplies its own message; with no probe on record, or one that reports
        // ok, the general "no answer" text is used.
        const QString why = probe && !probe->ok() ? probe->message() : lang->localized(QStringLiteral("probe.no_answer"));
        m_successMessage = lang->format(QStringLiteral("addserver.added_problem"), {why});
    }
    emit changed();
    if (answered)
        m_closeTimer.start(g_closeDelayMs);
}

} // namespace kalvane
