/*
 * Picks a symbol for a category by looking for known words in its name, with "tv" as the fallback.
 */
#include "ui/sidebar/SidebarCategory.h"

#include <QList>
#include <QStringList>

namespace kalvane {

// The table is built once, on the first call, and tried from top to bottom. "4K Movies" gets
// "film" because that rule stands before the one with "4k", so the place of a new rule decides
// which names it can still reach.
QString categoryIcon(const QString &name)
{
    struct Rule
    {
        // These must be written in lower case, because they are compared with the lower-cased
        // name.
        QStringList words;
        QString symbol;
    };
    // First rule with a word the name contains wins: the order matters
    // ("Movies Action" is a film, "Sport News" is sport).
    static const QList<Rule> rules = {
        {{QStringLiteral("sport")}, QStringLiteral("sportscourt")},
        {{QStringLiteral("news"), QStringLiteral("vijesti")}, QStringLiteral("newspaper")},
        {{QStringLiteral("music"), QStringLiteral("muzik")}, QStringLiteral("music.note")},
        {{QStringLiteral("kids"), QStringLiteral("dječj"), QStringLiteral("crtani")}, QStringLiteral("figure.child")},
        {{QStringLiteral("document"), QStringLiteral("dokument")}, QStringLiteral("doc.text")},
        {{QStringLiteral("film"), QStringLiteral("movie")}, QStringLiteral("film")},
        {{QStringLiteral("serij"), QStringLiteral("series")}, QStringLiteral("play.tv")},
        {{QStringLiteral("adult"), QStringLiteral("xxx")}, QStringLiteral("lock.shield")},
        {{QStringLiteral("4k"), QStringLiteral("uhd")}, QStringLiteral("4k.tv")},
        {{QStringLiteral("radio")}, QStringLiteral("radio")},
        {{QStringLiteral("edu")}, QStringLiteral("graduationcap")},
        {{QStringLiteral("travel"), QStringLiteral("puto")}, QStringLiteral("airplane")},
        {{QStringLiteral("cook"), QStringLiteral("food")}, QStringLiteral("fork.knife")},
        {{QStringLiteral("action")}, QStringLiteral("flame")},
        {{QStringLiteral("comedy"), QStringLiteral("komedij")}, QStringLiteral("face.smiling")},
        {{QStringLiteral("drama")}, QStringLiteral("theatermasks")},
        {{QStringLiteral("horror")}, QStringLiteral("eye.trianglebadge.exclamationmark")},
        {{QStringLiteral("romance"), QStringLiteral("ljubav")}, QStringLiteral("heart")},
    };
    const QString lower = name.toLower();
    for (const Rule &rule : rules) {
        // A word counts wherever it stands in the name, also inside a longer one: "Documentaries"
        // is found by "document". The words of one rule are equal, so their order has no effect.
        for (const QString &word : rule.words) {
            if (lower.contains(word))
                return rule.symbol;
        }
    }
    return QStringLiteral("tv");
}

} // namespace kalvane
