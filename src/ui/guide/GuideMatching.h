#pragma once

#include "model/Channel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kalvane {

// Decides which channels have guide data by id, by exact name and by a
// normalised form of the name. Pure functions over value snapshots, so a
// worker thread can run them.
namespace guidematch {

// Letters and digits of the ASCII part of `name`, lower-cased, with the
// quality and country tags removed. Accents are dropped, not the letters
// that carry them ("Č" -> "c").
QString normalizedEPGName(const QString &name);
// The normalised form cut before its first digit.
QString digitFreePrefix(const QString &name);
// The same cut on a form that is already normalised.
QString prefixOfForm(const QString &form);
// A normalised guide name without a leading "tv" and one trailing tag.
QString strippedEPGName(const QString &form);

const QStringList &epgNameSuffixes();

// Everything one run needs about the guide, built once per run.
struct GuideIndex
{
    QSet<QString> keys;             // guide channel ids with programmes
    QSet<QString> lookupForms;      // normalised and stripped forms of the keys
    QSet<QString> displayForms;     // normalised display names of the guide channels
    QHash<QString, int> prefixCount; // digit-free prefix of a lookup form -> forms sharing it

    static GuideIndex build(const QSet<QString> &keys, const QHash<QString, QString> &channelMapping);
};

bool hasEPG(const Channel &channel, const GuideIndex &index);

// The channels of `channels` that have guide data, in order.
QList<Channel> matchChannels(const QList<Channel> &channels, const GuideIndex &index);

} // namespace guidematch
} // namespace kalvane
