#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

namespace kalvane {

enum class ServerType { xtream, stalker, m3u };

// "Xtream Codes", "Stalker Portal", "M3U URL": the stored value and the display name.
QString serverTypeText(ServerType type);
std::optional<ServerType> serverTypeFromText(const QString &text);
QList<ServerType> allServerTypes();

// One provider account the user registered, with what we know about it.
struct Server
{
    QUuid id;
    QString name;
    ServerType type = ServerType::xtream;
    QString url;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> macAddress;
    std::optional<QString> portalURL;
    std::optional<QString> m3uURL;
    QDateTime lastConnected;
    bool isDefault = false;
    bool isConnected = false;
    std::optional<QDateTime> expiryDate;
    std::optional<QString> maxConnections;
    std::optional<QString> activeConnections;
    bool isTrial = false;
    bool isAvailable = false;
    double lastTested = 0; // seconds since 1970; 0 = never tested

    // A new record with a fresh id, lastConnected = now.
    static Server create(QString name, ServerType type, QString url, const QDateTime &now);

    // Dates as seconds since 1970. The password is written only when asked for
    // (the export needs it, the settings file must not hold it).
    QJsonObject toJson(bool withPassword) const;
    // Throws DecodingError. `now` stands in for an unreadable lastConnected.
    static Server fromJson(const QJsonObject &object, const QDateTime &now);
    // The same without exceptions: nothing for a bad record, with the reason in why.
    static std::optional<Server> tryFromJson(const QJsonObject &object, const QDateTime &now,
                                             QString *why = nullptr);

    // Whole calendar days from `now` to the expiry, truncated toward zero.
    std::optional<int> daysUntilExpiry(const QDateTime &now) const;
    // The expiry date in the user's short date format.
    std::optional<QString> formattedExpiryDate() const;
    // The badge text for the expiry, in the interface language.
    std::optional<QString> expiryText(const QDateTime &now) const;

    // For QML: every field plus typeText, expiryText and formattedExpiryDate.
    QVariantMap toVariantMap(const QDateTime &now) const;

    bool operator==(const Server &) const = default;
};

// A list of records in JSON; pretty-printed.
QByteArray serversToJson(const QList<Server> &servers, bool withPasswords);

} // namespace kalvane
