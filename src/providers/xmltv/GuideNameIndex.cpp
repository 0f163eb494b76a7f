/*
 * Turns guide ids and display names into a lookup from name to guide channel, then answers channel
 * queries from it. Building runs every name through the same normalisation that queries use, so
 * both sides compare equal forms. A query tries cheap hash lookups first and scans the list of
 * names only when those fail. Guide channels without programmes are never answered, and among
 * several candidates the number of programmes weighs in the choice.
 */
#include "providers/xmltv/GuideNameIndex.h"

#include <QStringList>
#include <utility>

namespace kalvane {

GuideNameIndex::GuideNameIndex(const ProgramTable &programs, const QHash<QString, QString> &channelMapping)
    : m_programs(programs)
{
    // A guide is found by its id and display name as given and in their
    // normalised forms.
    const auto indexUnder = [this](const QString &name, int guideChannel) {
        const QString normalized = normalizeChannelName(name);
        // A raw name shared by several guide channels is listed once for the fuzzy scans, but the
        // lookups below still run each time so that a fuller guide can take the name over.
        if (!m_allNames.contains(name)) {
            m_allNames.insert(name);
            m_names.append({name, normalized, significantWords(name)});
        }
        add(name, guideChannel);
        add(normalized, guideChannel);
    };
    for (int i = 0; i < int(m_programs.size()); ++i) {
        const QString &id = m_programs.channelId(i);
        indexUnder(id, i);
        const auto display = channelMapping.constFind(id);
        if (display != channelMapping.constEnd())
            indexUnder(*display, i);
    }
}

void GuideNameIndex::add(const QString &name, int guideChannel)
{
    // Ties keep the earlier guide channel: with 40, 40 and 55 programmes under one name, the first
    // holds it until the third replaces it. A guide without programmes may hold a name too, which
    // is why readers go through nonEmpty().
    const auto it = m_byName.constFind(name);
    if (it != m_byName.constEnd() && length(*it) >= length(guideChannel))
        return;
    m_byName.insert(name, guideChannel);
}

int GuideNameIndex::nonEmpty(const QString &name) const
{
    const auto it = m_byName.constFind(name);
    return it != m_byName.constEnd() && length(*it) > 0 ? *it : -1;
}

int GuideNameIndex::byGuideId(const QString &epgId) const
{
    if (epgId.isEmpty())
        return -1;
    // An id that is unknown or has no programmes gets a second chance as a name, since it may
    // equal a display name or a normalised form.
    if (const int i = m_programs.indexOf(epgId); i >= 0 && length(i) > 0)
        return i;
    return nonEmpty(epgId);
}

int GuideNameIndex::byName(const QString &name, const QString &key) const
{
    if (const int i = nonEmpty(name); i >= 0)
        return i;
    if (const int i = nonEmpty(key); i >= 0)
        return i;

    // First fuzzy pass: normalised containment, exact matches preferred.
    int best = -1;
    qsizetype bestScore = -1;
    for (const IndexedName &e : m_names) {
        const bool exact = e.normalized == key;
        // The contained side needs at least 5 characters, or short names would match nearly
        // everything: "rtl" is accepted here only when equal, while "arenasport" also finds
        // "arenasport1".
        const bool candidate = exact || (key.size() >= 5 && e.normalized.contains(key))
            || (e.normalized.size() >= 5 && key.contains(e.normalized));
        if (!candidate)
            continue;
        const int i = nonEmpty(e.raw);
        if (i < 0)
            continue;
        // Being exact is worth ten programmes: an exact match with 5 scores 150 and loses to a
        // contained one with 20, which scores 200. Equal scores keep the earlier name.
        const qsizetype score = 10 * length(i) + (exact ? 100 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best >= 0)
        return best;

    // Second pass: shared significant words.
    const QSet<QString> words = significantWords(name);
    if (words.isEmpty())
        return -1;
    for (const IndexedName &e : m_names) {
        qsizetype common = 0;
        for (const QString &w : e.words)
            if (words.contains(w))
                ++common;
        // One shared word is enough only when it is the sole significant word asked for and has 6
        // or more letters. "Discovery Channel" reduces to "discovery" and qualifies with one,
        // while "Arena Sport" needs both words.
        const bool qualifies = common >= 2 || (common == 1 && words.size() == 1 && words.cbegin()->size() >= 6);
        if (!qualifies)
            continue;
        const int i = nonEmpty(e.raw);
        if (i < 0)
            continue;
        const qsizetype score = length(i) * common;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

int GuideNameIndex::match(const Channel &channel) const
{
    if (channel.epgId)
        if (const int i = byGuideId(*channel.epgId); i >= 0)
            return i;
    return byName(channel.name, normalizeChannelName(channel.name));
}

QString GuideNameIndex::normalizeChannelName(const QString &name)
{
    // The order matters: the FHD sign ends in the HD sign, so replacing HD first would split it.
    // The leading space lets the noise list remove the result.
    static const std::pair<QString, QString> superscripts[] = {
        {QStringLiteral("ᶠᴴᴰ"), QStringLiteral(" fhd")}, {QStringLiteral("ᴴᴰ"), QStringLiteral(" hd")},
        {QStringLiteral("ᴱᴿᴬ"), QStringLiteral(" era")}, {QStringLiteral("⁴ᴷ"), QStringLiteral(" 4k")},
        {QStringLiteral("ˢᴰ"), QStringLiteral(" sd")},
    };
    static const QStringList noise = {
        QStringLiteral(" fhd"),      QStringLiteral(" hd"),        QStringLiteral(" sd"),
        QStringLiteral(" 4k"),       QStringLiteral(" uhd"),       QStringLiteral(" uhd4k"),
        QStringLiteral("(hd)"),      QStringLiteral("(sd)"),       QStringLiteral("(fhd)"),
        QStringLiteral("(uhd)"),     QStringLiteral(" plus"),      QStringLiteral(" +"),
        QStringLiteral(" tv"),       QStringLiteral(" bosnia"),    QStringLiteral(" croatia"),
        QStringLiteral(" serbia"),   QStringLiteral(" herzegovina"), QStringLiteral(" ba"),
        QStringLiteral(" hr"),       QStringLiteral(" rs"),        QStringLiteral(" bih"),
        QStringLiteral(" cro"),      QStringLiteral(" srb"),       QStringLiteral(" hrv"),
        QStringLiteral(" hrvatska"),
    };

    QString s = name;
    for (const auto &[tag, word] : superscripts)
        s.replace(tag, word);

    // Canonical decomposition splits an accented letter into base and mark, so dropping the marks
    // turns "Č" into "c" instead of losing the letter to the ASCII filter below.
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto cat = c.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining && cat != QChar::Mark_Enclosing)
            plain.append(c);
    }
    s = plain.toLower().trimmed();

    for (const QString &n : noise)
        s.remove(n);

    QString out;
    out.reserve(s.size());
    for (const QChar c : std::as_const(s)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            out.append(c);
    }
    // A name wholly in another script, such as Cyrillic, has nothing left here. Its lower-case
    // form is used so that such names do not all share an empty key.
    if (!out.isEmpty())
        return out;
    return name.toLower().trimmed();
}

QSet<QString> GuideNameIndex::significantWords(const QString &name)
{
    static const QSet<QString> stopWords = {
        QStringLiteral("hd"),  QStringLiteral("sd"),   QStringLiteral("fhd"),
        QStringLiteral("uhd"), QStringLiteral("the"),  QStringLiteral("and"),
        QStringLiteral("tv"),  QStringLiteral("plus"), QStringLiteral("channel"),
    };
    QSet<QString> words;
    const QString lower = name.toLower();
    qsizetype start = -1;
    // The loop runs one position past the end so that a word reaching the end of the name is
    // closed as well.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        const bool word = i < lower.size() && lower.at(i).isLetterOrNumber();
        if (word && start < 0) {
            start = i;
        } else if (!word && start >= 0) {
            const QString w = lower.mid(start, i - start);
            if (w.size() >= 4 && !stopWords.contains(w))
                words.insert(w);
            start = -1;
        }
    }
    return words;
}


} // namespace kalvane
