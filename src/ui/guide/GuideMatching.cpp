/*
 * Compares channel names with guide ids by reducing both to the same plain form. GuideIndex::build
 * turns the guide's ids and display names into sets of forms once, and hasEPG then tests a channel
 * against them, from exact id and name down to a shared prefix. matchChannels applies that test to
 * a list. Stripping is done on the guide side only, so a channel's own form is looked up
 * unstripped.
 */
#include "ui/guide/GuideMatching.h"

namespace kalvane::guidematch {

const QStringList &epgNameSuffixes()
{
    static const QStringList suffixes = {"fhd", "uhd", "4k", "hd", "sd", "hr", "ba", "rs", "si",
                                         "sl",  "de",  "tr", "fr", "pt", "uk", "us", "at", "ch"};
    return suffixes;
}

QString normalizedEPGName(const QString &name)
{
    // Decompose first so an accented letter keeps its base letter whether it
    // was stored precomposed or not.
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString ascii;
    ascii.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Drops the combining marks split off above: "Č" leaves "c". A letter with no
        // decomposition, such as "đ", is lost whole.
        if (c.unicode() < 128)
            ascii += c;
    }
    ascii = ascii.toLower();
    // Most tags begin with a space, so they must go before the filter below removes spaces: "HRT 1
    // HD" becomes "hrt 1", then "hrt1".
    static const char *const tags[] = {" hd", " sd", " fhd", " 4k", " uhd", "(hd)", " hr", " ba", " rs", " si"};
    for (const char *tag : tags)
        ascii.remove(QLatin1String(tag));
    QString out;
    out.reserve(ascii.size());
    for (const QChar c : ascii) {
        if (c.isLetterOrNumber())
            out += c;
    }
    return out;
}

QString prefixOfForm(const QString &form)
{
    for (int i = 0; i < form.size(); ++i) {
        if (form.at(i).isDigit())
            return form.left(i);
    }
    return form;
}

QString digitFreePrefix(const QString &name)
{
    return prefixOfForm(normalizedEPGName(name));
}

QString strippedEPGName(const QString &form)
{
    QString s = form;
    // At least three characters must remain after "tv" is cut.
    if (s.startsWith(QLatin1String("tv")) && s.size() >= 5)
        s = s.mid(2);
    // The first hit ends the search, so "fhd" and "uhd" must stand before "hd". At least four
    // characters remain: "tvnovahd" becomes "novahd", then "nova".
    for (const QString &suffix : epgNameSuffixes()) {
        if (s.endsWith(suffix) && s.size() > suffix.size() + 3)
            return s.left(s.size() - suffix.size());
    }
    return s;
}

GuideIndex GuideIndex::build(const QSet<QString> &keys, const QHash<QString, QString> &channelMapping)
{
    GuideIndex index;
    index.keys = keys;
    for (const QString &key : keys) {
        const QString n = normalizedEPGName(key);
        index.lookupForms.insert(n);
        const QString s = strippedEPGName(n);
        if (s != n)
            index.lookupForms.insert(s);
    }
    for (auto it = channelMapping.cbegin(); it != channelMapping.cend(); ++it)
        index.displayForms.insert(normalizedEPGName(it.value()));
    // Counts distinct forms, not keys: "nova1hd" and its stripped "nova1" add two to "nova".
    for (const QString &form : std::as_const(index.lookupForms))
        ++index.prefixCount[prefixOfForm(form)];
    // An empty form stands for a name with nothing comparable in it; it never matches.
    index.lookupForms.remove(QString());
    index.displayForms.remove(QString());
    return index;
}

bool hasEPG(const Channel &channel, const GuideIndex &index)
{
    const bool hasId = channel.epgId && !channel.epgId->isEmpty();
    if (hasId && index.keys.contains(*channel.epgId))
        return true;
    if (!channel.name.isEmpty() && index.keys.contains(channel.name))
        return true;
    const QString name = normalizedEPGName(channel.name);
    if (!name.isEmpty() && index.lookupForms.contains(name))
        return true;
    if (hasId) {
        const QString id = normalizedEPGName(*channel.epgId);
        if (!id.isEmpty() && index.lookupForms.contains(id))
            return true;
    }
    if (!name.isEmpty() && index.displayForms.contains(name))
        return true;
    const QString prefix = prefixOfForm(name);
    if (prefix.size() < 4)
        return false;
    // A prefix decides only when a single form has it: "arena3" matches if "arena1" is the sole
    // "arena" form, but not if "arena2" exists too.
    return index.prefixCount.value(prefix) == 1;
}

QList<Channel> matchChannels(const QList<Channel> &channels, const GuideIndex &index)
{
    QList<Channel> kept;
    for (const Channel &c : channels) {
        if (hasEPG(c, index))
            kept.append(c);
    }
    return kept;
}

} // namespace kalvane::guidematch
