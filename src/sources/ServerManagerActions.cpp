/*
 * Turns requests from QML, which carry text ids and field maps, into calls on the manager's own
 * operations. Connecting, adding and updating go through one helper that starts a coroutine,
 * returns to the caller at its first real wait and reports the outcome later through
 * operationFinished. An id that doesn't parse or isn't in the list ends a connect or update at
 * once with a failed report and an empty error text. Removing, choosing the default, testing and
 * auto-connecting send no such report from here. Disconnecting edits the list in place, then saves
 * it and refreshes the connection state.
 */
#include "sources/ServerManager.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "app/SecretStore.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "providers/http/NetworkManager.h"
#include "providers/http/UrlHelpers.h"
#include "providers/xtream/XtreamAPI.h"
#include "sources/SourceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

Q_DECLARE_LOGGING_CATEGORY(lcServers)

namespace kalvane {

// --- QML -----------------------------------------------------------------------

namespace {

// Folds absent, null and blank values into "nothing", so a record never holds an empty string for
// these fields: "  bob " gives "bob", "   " gives nothing.
std::optional<QString> optionalField(const QVariantMap &m, const QString &key)
{
    const QVariant v = m.value(key);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// The lambda captures nothing and takes what it needs as by-value parameters, because those are
// copied into the coroutine frame and live until it ends. Captures would die with the temporary
// lambda at the end of this statement, while the coroutine may still be suspended.
void ServerManager::runOperation(const QString &name, const QString &id, std::function<QCoro::Task<bool>()> op)
{
    [](QPointer<ServerManager> self, QString name, QString id, std::function<QCoro::Task<bool>()> op)
        -> QCoro::Task<void> {
        bool ok = false;
        QString error;
        // Nobody awaits this coroutine, so a failure has to be turned into text here or it would
        // never reach QML; `ok` stays false when `op` throws.
        try {
            ok = co_await op();
        } catch (const Error &e) {
            error = e.description();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // The QPointer becomes null if the manager was destroyed during the wait, and then nothing
        // is emitted.
        if (self)
            emit self->operationFinished(name, id, ok, error);
    }(QPointer<ServerManager>(this), name, id, std::move(op));
}

void ServerManager::connectServer(const QString &id)
{
    const auto uuid = uuidFromText(id);
    const auto s = uuid ? server(*uuid) : std::nullopt;
    if (!s) {
        // Emitted before this call returns, unlike the report of an operation that has to wait, so
        // a caller must be listening beforehand.
        emit operationFinished(QStringLiteral("connect"), id, false, QString());
        return;
    }
    // Captures a copy of the record, so changes to the list can't invalidate what the operation
    // works on.
    runOperation(QStringLiteral("connect"), id, [this, s] { return connect(*s); });
}

void ServerManager::connectServerAnyway(const QString &id)
{
    const auto uuid = uuidFromText(id);
    const auto s = uuid ? server(*uuid) : std::nullopt;
    if (!s) {
        emit operationFinished(QStringLiteral("connectAnyway"), id, false, QString());
        return;
    }
    runOperation(QStringLiteral("connectAnyway"), id, [this, s] { return connectAnyway(*s); });
}

void ServerManager::addServerFromMap(const QVariantMap &fields)
{
    // A missing or non-numeric type converts to 0, and anything other than 1 or 2 falls back to
    // Xtream.
    const int typeIndex = fields.value(QStringLiteral("type")).toInt();
    const ServerType type = typeIndex == 1 ? ServerType::stalker : typeIndex == 2 ? ServerType::m3u : ServerType::xtream;
    Server s = Server::create(fields.value(QStringLiteral("name")).toString().trimmed(), type,
                              fields.value(QStringLiteral("url")).toString().trimmed(), now());
    s.username = optionalField(fields, QStringLiteral("username"));
    // Not passed through optionalField, because that trims: spaces may belong to a password, so
    // only an empty one counts as none.
    s.password = fields.contains(QStringLiteral("password")) && !fields.value("password").toString().isEmpty()
        ? std::optional<QString>(fields.value(QStringLiteral("password")).toString())
        : std::nullopt;
    s.macAddress = optionalField(fields, QStringLiteral("macAddress"));
    s.portalURL = optionalField(fields, QStringLiteral("portalURL"));
    s.m3uURL = optionalField(fields, QStringLiteral("m3uURL"));
    s.isDefault = fields.value(QStringLiteral("isDefault")).toBool();
    // Reports under the id of the record just built, which the caller could not know beforehand.
    runOperation(QStringLiteral("add"), uuidText(s.id), [this, s] { return addServer(s); });
}

void ServerManager::updateServerFromMap(const QVariantMap &fields)
{
    const QString id = fields.value(QStringLiteral("id")).toString();
    const auto uuid = uuidFromText(id);
    // A copy of the saved record: the edits below leave the list alone until updateServer gets the
    // result.
    auto s = uuid ? server(*uuid) : std::nullopt;
    if (!s) {
        emit operationFinished(QStringLiteral("update"), id, false, QString());
        return;
    }
    if (fields.contains(QStringLiteral("name")))
        s->name = fields.value(QStringLiteral("name")).toString().trimmed();
    if (fields.contains(QStringLiteral("url")))
        s->url = fields.value(QStringLiteral("url")).toString().trimmed();
    // For these optional fields an absent key keeps the saved value, while a key that is present
    // but blank clears it.
    for (const char *key : {"username", "macAddress", "portalURL", "m3uURL"}) {
        const QString k = QString::fromLatin1(key);
        if (!fields.contains(k))
            continue;
        auto value = optionalField(fields, k);
        if (k == QLatin1String("username")) s->username = value;
        else if (k == QLatin1String("macAddress")) s->macAddress = value;
        else if (k == QLatin1String("portalURL")) s->portalURL = value;
        else s->m3uURL = value;
    }
    // An empty password field means "unchanged": the form never shows the stored one.
    if (fields.contains(QStringLiteral("password")) && !fields.value(QStringLiteral("password")).toString().isEmpty())
        s->password = fields.value(QStringLiteral("password")).toString();
    if (fields.contains(QStringLiteral("isDefault")))
        s->isDefault = fields.value(QStringLiteral("isDefault")).toBool();
    runOperation(QStringLiteral("update"), id, [this, s] { return updateServer(*s); });
}

void ServerManager::removeServer(const QString &id)
{
    if (const auto uuid = uuidFromText(id))
        deleteServer(*uuid);
}

void ServerManager::makeDefault(const QString &id)
{
    if (const auto uuid = uuidFromText(id))
        setDefaultServer(*uuid);
}

void ServerManager::runTests(bool force)
{
    // The returned task is dropped; a QCoro task starts running when called and goes on without
    // its handle.
    testAllServers(force);
}

void ServerManager::startAutoConnect()
{
    [](QPointer<ServerManager> self) -> QCoro::Task<void> {
        if (self)
            co_await self->autoConnect();
    }(QPointer<ServerManager>(this));
}

QVariantMap ServerManager::serverMap(const QString &id) const
{
    const auto uuid = uuidFromText(id);
    const auto s = uuid ? server(*uuid) : std::nullopt;
    return s ? s->toVariantMap(now()) : QVariantMap();
}

void ServerManager::disconnectByUser()
{
    // Set before serversChanged is emitted, so handlers of that signal already see the disconnect
    // as the user's choice.
    setUserDidManualDisconnect(true);
    bool changed = false;
    for (Server &s : m_servers) {
        // Reads the flag before the next line clears it; one connected record is enough to make
        // the signal and the save below necessary.
        changed = changed || s.isConnected;
        s.isConnected = false;
    }
    if (changed) {
        emit serversChanged();
        saveServers();
    }
    updateConnectionStatus();
}

} // namespace kalvane
