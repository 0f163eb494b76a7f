/*
 * Builds XMLTV input for guide tests and turns parse results into comparable text. A test
 * describes channels and programmes as plain structs, xmltv() writes them out as a document, and
 * seedCache() places that document where an EPGService looks for its cached guide, so a load can
 * be tested without a server. Setup failures end the run through qFatal, so they cannot pass for
 * an empty guide.
 */
#pragma once

#include "model/Channel.h"
#include "providers/xmltv/EPGService.h"
#include "providers/xmltv/XMLTVParser.h"
#include "support/TestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kalvane::test {

// A file below tests/data/xmltv.
inline QByteArray readGuideData(const QString &name)
{
    QFile f(dataPath(QStringLiteral("xmltv/") + name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// A parse result as sorted lines, everything but the random ids.
inline QStringList flatten(const XMLTVParseResult &r)
{
    // Sorting at the end makes the comparison independent of container order. A dash marks an
    // absent category or icon, which keeps it apart from one that is present but empty.
    QStringList lines;
    for (auto it = r.programs.cbegin(); it != r.programs.cend(); ++it)
        for (const EPGProgram &p : it.value())
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(p.channelId, p.title, p.description, p.start.toString(Qt::ISODate),
                              p.end.toString(Qt::ISODate), p.category.value_or(QStringLiteral("-")),
                              p.icon ? p.icon->toString() : QStringLiteral("-"));
    for (auto it = r.channelNames.cbegin(); it != r.channelNames.cend(); ++it)
        lines << it.key() + QStringLiteral("=") + it.value();
    lines.sort();
    return lines;
}

struct GuideProgramme
{
    QString title;
    QDateTime start;
    QDateTime end;
};

struct GuideChannel
{
    QString id;
    QString displayName; // empty: no channel element
    QList<GuideProgramme> programmes;
};

inline QByteArray xmlEscaped(const QString &text)
{
    // Covers &, <, > and the double quote, which is enough for element text and for the
    // double-quoted attributes written below.
    return text.toHtmlEscaped().toUtf8();
}

// A small XMLTV document with UTC times.
inline QByteArray xmltv(const QList<GuideChannel> &channels)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (const GuideChannel &c : channels)
        if (!c.displayName.isEmpty())
            doc += "<channel id=\"" + xmlEscaped(c.id) + "\"><display-name>" + xmlEscaped(c.displayName)
                 + "</display-name></channel>\n";
    // Converting to UTC first is what makes the fixed +0000 true: 13:00 at one hour ahead of UTC
    // is written as 120000 +0000.
    const auto time = [](const QDateTime &t) { return t.toUTC().toString("yyyyMMddHHmmss").toLatin1() + " +0000"; };
    // Programmes are written even for a channel without a name, which gives a guide id that no
    // channel element declares.
    for (const GuideChannel &c : channels)
        for (const GuideProgramme &p : c.programmes)
            doc += "<programme start=\"" + time(p.start) + "\" stop=\"" + time(p.end) + "\" channel=\""
                 + xmlEscaped(c.id) + "\"><title>" + xmlEscaped(p.title) + "</title></programme>\n";
    doc += "</tv>\n";
    return doc;
}

// `count` hour-long programmes from `from`.
inline QList<GuideProgramme> hours(const QString &title, const QDateTime &from, int count)
{
    QList<GuideProgramme> list;
    // Each programme ends exactly when the next begins: two hours of Film from 10:00 are Film 1
    // until 11:00 and Film 2 until 12:00.
    for (int i = 0; i < count; ++i)
        list.append({title + QStringLiteral(" %1").arg(i + 1), from.addSecs(3600 * i), from.addSecs(3600 * (i + 1))});
    return list;
}

// Puts a document into the service's disk cache as if it had been saved at `savedAt`.
inline void seedCache(const EPGService &service, const QString &serverURL, const QByteArray &xml,
                      const QDateTime &savedAt, std::optional<qint64> recordedSize = std::nullopt,
                      bool writeMeta = true)
{
    QDir().mkpath(service.cacheDirectory());
    QFile doc(service.cacheFilePath(serverURL, QStringLiteral(".xml")));
    if (!doc.open(QIODevice::WriteOnly | QIODevice::Truncate) || doc.write(xml) != xml.size())
        qFatal("cannot write the cached guide");
    // Closing flushes the document, so the service reads it complete.
    doc.close();
    // Old metadata goes first, so with writeMeta false the document really stands alone.
    QFile::remove(service.cacheFilePath(serverURL, QStringLiteral(".meta")));
    if (!writeMeta)
        return;
    QFile meta(service.cacheFilePath(serverURL, QStringLiteral(".meta")));
    if (!meta.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the cache metadata");
    // The time is stored in seconds with milliseconds as the fraction. Passing recordedSize makes
    // the metadata disagree with the real document length.
    const QJsonObject obj{{QStringLiteral("savedAt"), double(savedAt.toMSecsSinceEpoch()) / 1000.0},
                          {QStringLiteral("size"), double(recordedSize.value_or(xml.size()))}};
    meta.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

inline Channel channel(const QString &name, const std::optional<QString> &epgId = std::nullopt)
{
    Channel c;
    // A new random id per call, so two channels of the same name are still different channels.
    c.id = QUuid::createUuid();
    c.name = name;
    c.epgId = epgId;
    return c;
}

} // namespace kalvane::test
