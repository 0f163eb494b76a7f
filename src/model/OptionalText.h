/*
 * Holds an optional text behind one reference-counted pointer, where null means no value. Building
 * one from a text allocates a block, and a copy only adds a reference. The block is const, so
 * holders can share it without detaching: a change means assigning a new OptionalText, which
 * leaves the other holders as they were. An empty string still counts as a value.
 */
#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <optional>
#include <type_traits>
#include <utility>

namespace kalvane {

// An optional text that takes one pointer, for members most records lack:
// a big list holds a hundred thousand records and pays for every empty
// std::optional<QString> in full. Reads like std::optional<QString>; a copy
// shares the text, so records that share a value (a category's country)
// hold it once.
class OptionalText
{
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}
    OptionalText(QString text) : d(new Data(std::move(text))) {}
    // Accepts other types a QString can be built from. The two exclusions leave QString and
    // OptionalText to the constructors made for them.
    template<typename U,
             std::enable_if_t<std::is_constructible_v<QString, U &&>
                                  && !std::is_same_v<std::remove_cvref_t<U>, QString>
                                  && !std::is_same_v<std::remove_cvref_t<U>, OptionalText>,
                              int> = 0>
    OptionalText(U &&text) : OptionalText(QString(std::forward<U>(text)))
    {
    }
    OptionalText(const std::optional<QString> &text)
    {
        // An absent text leaves d null, so nothing is allocated.
        if (text)
            d = new Data(*text);
    }
    OptionalText(std::optional<QString> &&text)
    {
        // The source optional still has a value afterwards, but its string has been moved from.
        if (text)
            d = new Data(std::move(*text));
    }

    bool has_value() const { return bool(d); }
    explicit operator bool() const { return bool(d); }
    // Needs a value, since d is null without one; value() is the form that checks and throws. The
    // reference lasts only while some OptionalText holds the block.
    const QString &operator*() const { return d->text; }
    const QString *operator->() const { return &d->text; }
    const QString &value() const
    {
        if (!d)
            throw std::bad_optional_access();
        return d->text;
    }
    template<typename U>
    QString value_or(U &&fallback) const
    {
        return d ? d->text : QString(std::forward<U>(fallback));
    }
    void reset() { d.reset(); }

    std::optional<QString> toOptional() const { return d ? std::optional<QString>(d->text) : std::nullopt; }
    operator std::optional<QString>() const { return toOptional(); }

    friend bool operator==(const OptionalText &a, const OptionalText &b)
    {
        // Holders of one block are equal without comparing characters, and two absent values match
        // as two null pointers. Unlike textEquals, this compares the texts exactly.
        return a.d == b.d || (a.d && b.d && a.d->text == b.d->text);
    }
    friend bool operator==(const OptionalText &a, const std::optional<QString> &b)
    {
        return a ? b && *a == *b : !b;
    }
    friend bool operator==(const OptionalText &a, std::nullopt_t) { return !a; }
    template<typename U,
             std::enable_if_t<std::is_constructible_v<QString, const U &>
                                  && !std::is_same_v<U, OptionalText>,
                              int> = 0>
    friend bool operator==(const OptionalText &a, const U &b)
    {
        // An absent value is unequal to an empty text too.
        return a && *a == b;
    }

private:
    struct Data : QSharedData
    {
        explicit Data(QString t) : text(std::move(t)) {}
        QString text;
    };
    QExplicitlySharedDataPointer<const Data> d;
};

} // namespace kalvane
