#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace kalvane {

// The kind of a source with its connection data.
struct SourceType
{
    struct Xtream { QString username, password, serverURL; bool operator==(const Xtream &) const; };
    struct Stalker { QString macAddress, portalURL; bool operator==(const Stalker &) const; };
    struct M3U { QString url; bool operator==(const M3U &) const; };
    struct M3UFile { QString path; bool operator==(const M3UFile &) const; };

    std::variant<Xtream, Stalker, M3U, M3UFile> value;

    static SourceType xtream(QString username, QString password, QString serverURL)
    { return {Xtream{std::move(username), std::move(password), std::move(serverURL)}}; }
    static SourceType stalker(QString macAddress, QString portalURL)
    { return {Stalker{std::move(macAddress), std::move(portalURL)}}; }
    static SourceType m3u(QString url) { return {M3U{std::move(url)}}; }
    static SourceType m3uFile(QString path) { return {M3UFile{std::move(path)}}; }

    const Xtream *asXtream() const { return std::get_if<Xtream>(&value); }
    const Stalker *asStalker() const { return std::get_if<Stalker>(&value); }
    const M3U *asM3U() const { return std::get_if<M3U>(&value); }
    const M3UFile *asM3UFile() const { return std::get_if<M3UFile>(&value); }

    // "xtream", "stalker", "m3u" or "m3uFile".
    QString caseName() const;

    QJsonObject toJson() const;
    // Throws DecodingError.
    static SourceType fromJson(const QJsonObject &object);

    // Same case and canonically equal texts.
    bool operator==(const SourceType &) const = default;
};

// The content source the user has chosen.
struct UserSource
{
    QUuid id;
    QString name;
    SourceType type;
    QDateTime createdAt;
    QDateTime lastUpdated;

    // A new source with a fresh id, both dates read from now.
    static UserSource create(QString name, SourceType type, const QDateTime &now);

    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // Throws DecodingError when a key is missing or of the wrong type.
    static UserSource fromJson(const QJsonObject &object);
    static UserSource fromJsonBytes(const QByteArray &json);

    bool operator==(const UserSource &other) const;
};

// 36-character hyphenated, upper-case.
QString uuidText(const QUuid &id);
// Accepts either case; anything but the 36-character hyphenated form fails.
std::optional<QUuid> uuidFromText(const QString &text);

} // namespace kalvane
