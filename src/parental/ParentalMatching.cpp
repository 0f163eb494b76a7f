/*
 * Decides whether a category name looks adult or contains one of the user's keywords. Names and
 * keywords are first reduced by normalize to lower-case words separated by single spaces, so
 * punctuation and case do not matter. isAdultContent compares the result with a table built once
 * from the built-in list, then looks for the age markers in the raw name, because normalising
 * would strip their plus sign. matchesNormalizedKeyword does the same job for user keywords that
 * the caller has normalised beforehand.
 */
#include "parental/ParentalMatching.h"

#include <QTextBoundaryFinder>

namespace kalvane::parental {

namespace {

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Appends `piece` (one kept character) or a word break, collapsing spaces.
struct Joiner
{
    QString out;
    bool pendingSpace = false;

    void keep(QStringView piece)
    {
        // The space is written only when another piece follows, so the result has no leading,
        // trailing or double spaces.
        if (pendingSpace && !out.isEmpty())
            out.append(QLatin1Char(' '));
        pendingSpace = false;
        out.append(piece);
    }
    void keep(QChar c)
    {
        if (pendingSpace && !out.isEmpty())
            out.append(QLatin1Char(' '));
        pendingSpace = false;
        out.append(c);
    }
    void space() { pendingSpace = true; }
};

bool keepsCluster(QStringView cluster)
{
    if (cluster.isEmpty())
        return false;
    // A letter outside the basic plane takes two UTF-16 units, which must be joined before its
    // class can be tested. Only the first code point counts; combining marks after it stay with
    // it.
    char32_t first = cluster.at(0).unicode();
    if (cluster.size() > 1 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
    return QChar::isLetter(first) || QChar::isNumber(first);
}

// Built-in entries split into the three kinds of match, normalised once.
struct AdultTable
{
    QStringList substrings; // anywhere in the name
    QStringList wholeWords; // one of the name's words
    QList<QStringList> phrases; // as a substring, or every word anywhere
    QStringList phraseTexts;
};

// "18+" and "+18" stand apart from the table: both normalise to "18", which
// would match every year and channel number.
bool isAgeMarker(const QString &entry)
{
    return entry == QLatin1String("18+") || entry == QLatin1String("+18");
}

const AdultTable &adultTable()
{
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe.
    static const AdultTable table = [] {
        AdultTable t;
        const QStringList &exact = exactMatchKeywords();
        for (const QString &entry : defaultAdultKeywords()) {
            if (isAgeMarker(entry))
                continue;
            const QString nk = normalize(entry);
            if (nk.isEmpty())
                continue;
            const QStringList parts = nk.split(QLatin1Char(' '));
            // One-word entries match anywhere unless exactMatchKeywords lists them. That list only
            // picks the kind of match: a word in it that is missing from defaultAdultKeywords has
            // no effect.
            if (parts.size() < 2) {
                if (exact.contains(nk))
                    t.wholeWords.append(nk);
                else
                    t.substrings.append(nk);
            } else {
                // Both lists grow together, because isAdultContent reads them by the same index.
                // Punctuation makes phrases too: "nc-17" becomes "nc 17".
                t.phrases.append(parts);
                t.phraseTexts.append(nk);
            }
        }
        return t;
    }();
    return table;
}

bool hasDigitAt(const QString &text, qsizetype index)
{
    return index >= 0 && index < text.size() && text.at(index).isDigit();
}

// "18+" or "+18" in the lower-cased name, with no digit joined to the 18.
bool hasAgeMarker(const QString &lowered)
{
    for (qsizetype i = lowered.indexOf(QLatin1String("18+")); i >= 0;
         i = lowered.indexOf(QLatin1String("18+"), i + 1)) {
        // Skips "2018+", where a 0 stands before the 18, and goes on to look for a later marker.
        if (!hasDigitAt(lowered, i - 1))
            return true;
    }
    for (qsizetype i = lowered.indexOf(QLatin1String("+18")); i >= 0;
         i = lowered.indexOf(QLatin1String("+18"), i + 1)) {
        // The index is the character after "+18", so "+180" is skipped.
        if (!hasDigitAt(lowered, i + 3))
            return true;
    }
    return false;
}

} // namespace

QString normalize(const QString &text)
{
    Joiner j;
    // ASCII text needs no Unicode composition or grapheme search, so it is handled per character:
    // "X-Rated (HD)" gives "x rated hd".
    if (isAscii(text)) {
        j.out.reserve(text.size());
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 'A' && u <= 'Z')
                j.keep(QChar(char16_t(u + 32)));
            else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
                j.keep(c);
            else
                j.space();
        }
        return j.out;
    }

    // Composing to form C makes a letter with a separate accent equal to its single-character
    // form.
    const QString lowered = text.toLower().normalized(QString::NormalizationForm_C);
    // Walks whole graphemes so that a combining mark is not taken for a word break. `lowered` must
    // stay unchanged, as the views below point into it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lowered);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(lowered).mid(start, end - start);
        if (keepsCluster(cluster))
            j.keep(cluster);
        else
            j.space();
        start = end;
    }
    return j.out;
}

const QStringList &defaultAdultKeywords()
{
    static const QStringList list = {
        QStringLiteral("adult"), QStringLiteral("adults"), QStringLiteral("xxx"), QStringLiteral("18+"),
        QStringLiteral("+18"), QStringLiteral("erotic"), QStringLiteral("erotica"), QStringLiteral("porn"),
        QStringLiteral("porno"), QStringLiteral("sex"), QStringLiteral("sexy"), QStringLiteral("playboy"),
        QStringLiteral("hustler"), QStringLiteral("brazzers"), QStringLiteral("vivid"),
        QStringLiteral("penthouse"), QStringLiteral("redlight"), QStringLiteral("red light"),
        QStringLiteral("blue hustler"), QStringLiteral("dorcel"), QStringLiteral("private tv"),
        QStringLiteral("extasy"), QStringLiteral("lust"), QStringLiteral("desire tv"), QStringLiteral("mature"),
        QStringLiteral("x-rated"), QStringLiteral("xrated"), QStringLiteral("nc-17"), QStringLiteral("unrated"),
        QStringLiteral("naked"), QStringLiteral("nude"), QStringLiteral("striptease"), QStringLiteral("escort"),
        QStringLiteral("za odrasle"), QStringLiteral("erotika"), QStringLiteral("erotski"),
        QString::fromUtf8("f\xc3\xbcr erwachsene"), QStringLiteral("pour adultes"),
        QStringLiteral("para adultos"), QStringLiteral("for adults"),
    };
    return list;
}

const QStringList &exactMatchKeywords()
{
    static const QStringList list = {QStringLiteral("sex"), QStringLiteral("xxx"), QStringLiteral("nude"),
                                     QStringLiteral("lust")};
    return list;
}

bool containsWord(const QString &normalized, const QString &word)
{
    // An empty word matches only an empty text.
    if (normalized.isEmpty() || word.isEmpty())
        return normalized.isEmpty() && word.isEmpty();
    const qsizetype n = normalized.size();
    const qsizetype w = word.size();
    // Steps on by one after a rejected hit: in "essex sex" the hit at 2 fails because an s
    // precedes it, and the one at 6 succeeds. Only spaces count as borders, so both arguments must
    // already be normalised.
    for (qsizetype i = normalized.indexOf(word); i >= 0; i = normalized.indexOf(word, i + 1)) {
        const bool startOk = i == 0 || normalized.at(i - 1) == QLatin1Char(' ');
        const bool endOk = i + w == n || normalized.at(i + w) == QLatin1Char(' ');
        if (startOk && endOk)
            return true;
    }
    return false;
}

bool isAdultContent(const QString &name)
{
    const AdultTable &t = adultTable();
    const QString n = normalize(name);
    if (!n.isEmpty()) {
        for (const QString &k : t.substrings) {
            if (n.contains(k))
                return true;
        }
        // Whole words keep "sex" from matching "Essex News", and "lust" from matching
        // "Illustrated".
        for (const QString &k : t.wholeWords) {
            if (containsWord(n, k))
                return true;
        }
        for (qsizetype i = 0; i < t.phrases.size(); ++i) {
            // Either test is enough: "Infrared Lights" contains "red light" as text, while "Light
            // Red" matches only through its separate words.
            if (n.contains(t.phraseTexts.at(i)))
                return true;
            bool all = true;
            for (const QString &part : t.phrases.at(i)) {
                if (!containsWord(n, part)) {
                    all = false;
                    break;
                }
            }
            if (all)
                return true;
        }
    }
    // Reached even when the normalised name is empty. The cheap search for a plus sign avoids
    // lower-casing most names.
    return name.contains(QLatin1Char('+')) && hasAgeMarker(name.toLower());
}

bool matchesNormalizedKeyword(const QString &name, const QStringList &normalizedKeywords)
{
    if (normalizedKeywords.isEmpty())
        return false;
    const QString n = normalize(name);
    for (const QString &k : normalizedKeywords) {
        // User keywords match inside words, so "art" matches "Cartoon". The containsWord call adds
        // only the empty case: a keyword without letters or digits matches a name that has none
        // either.
        if ((!k.isEmpty() && n.contains(k)) || containsWord(n, k))
            return true;
    }
    return false;
}

bool matchesBlockedKeyword(const QString &name, const QStringList &keywords)
{
    // Normalises the keywords on every call; for many names, normalise once and call
    // matchesNormalizedKeyword.
    QStringList normalized;
    normalized.reserve(keywords.size());
    for (const QString &k : keywords)
        normalized.append(normalize(k));
    return matchesNormalizedKeyword(name, normalized);
}

bool pickerLooksAdult(const QString &name)
{
    const QString lowered = name.toLower();
    for (const QString &k : defaultAdultKeywords()) {
        if (isAgeMarker(k))
            continue;
        // Compares the raw lower-cased text without word borders, so "Essex" matches here through
        // "sex" although isAdultContent does not match it.
        if (lowered.contains(k))
            return true;
    }
    return hasAgeMarker(lowered);
}

} // namespace kalvane::parental
