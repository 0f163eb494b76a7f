#pragma once

#include <QString>
#include <QStringList>

namespace kalvane::parental {

// Lower-cases (full mapping), composes (NFC) and keeps only letters, numbers
// and single spaces between words.
QString normalize(const QString &text);

// The built-in adult keyword table, in its stored order, and the entries that
// only match whole words.
const QStringList &defaultAdultKeywords();
const QStringList &exactMatchKeywords();

// The name looks like adult content by the built-in table.
bool isAdultContent(const QString &name);

// The name matches one of the user's keywords, already normalised.
bool matchesNormalizedKeyword(const QString &name, const QStringList &normalizedKeywords);
// Same, normalising the keywords first.
bool matchesBlockedKeyword(const QString &name, const QStringList &keywords);

// The category picker's looser test: any built-in entry as a plain substring
// of the lower-cased name.
bool pickerLooksAdult(const QString &name);

// `word` is one of the space-separated words of the normalised text `normalized`.
bool containsWord(const QString &normalized, const QString &word);

} // namespace kalvane::parental
