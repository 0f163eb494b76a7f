/*
 * Equality helpers for the model types: texts by canonical equivalence, URLs by their encoded
 * text, lists element by element in order. The overloads for optional values treat two absent
 * values as equal and an absent and a present one as different, and hand two present ones to the
 * plain overload. Cheap checks run before texts are normalised or URLs parsed.
 */
#pragma once

#include "model/OptionalText.h"
#include "model/UrlText.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kalvane {

// Texts are equal when they are canonically equivalent (composed and
// decomposed accents compare equal).
inline bool textEquals(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    auto ascii = [](const QString &s) {
        for (QChar c : s)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    };
    // Normalising leaves ASCII unchanged, so two ASCII texts that differ stay different. One
    // non-ASCII side is enough to need the full comparison: the Kelvin sign U+212A decomposes to a
    // plain K.
    if (ascii(a) && ascii(b))
        return false;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

inline bool textEquals(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both are present or both absent here, so testing a alone makes the two dereferences valid.
    return !a || textEquals(*a, *b);
}

inline bool textEquals(const OptionalText &a, const OptionalText &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || textEquals(*a, *b);
}

inline bool textEquals(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!textEquals(a[i], b[i]))
            return false;
    return true;
}

// URLs are equal when their full text is equal.
inline bool urlEquals(const QUrl &a, const QUrl &b)
{
    return a.toString(QUrl::FullyEncoded) == b.toString(QUrl::FullyEncoded);
}

inline bool urlEquals(const UrlText &a, const UrlText &b)
{
    if (a.hasSameText(b))
        return true;
    // A false mayEqual settles the matter without parsing; true only means undecided, so the
    // parsed URLs decide.
    return a.mayEqual(b) && urlEquals(a.toUrl(), b.toUrl());
}

inline bool urlEquals(const std::optional<UrlText> &a, const std::optional<UrlText> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || urlEquals(*a, *b);
}

inline bool urlEquals(const std::optional<QUrl> &a, const std::optional<QUrl> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || urlEquals(*a, *b);
}

template<typename T>
bool listEquals(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

} // namespace kalvane
