#pragma once

#include <QString>
#include <optional>

namespace kalvane {

// One row of the sidebar's category list. `id` is what the selection stores
// when the row is chosen: "favorites", none for all, else the category's id.
struct SidebarCategory
{
    std::optional<QString> id;
    QString name;
    QString icon;
    int count = 0;

    // The key a PIN unlock is remembered under: the id, else the name.
    QString unlockKey() const { return id.value_or(name); }
    bool operator==(const SidebarCategory &) const = default;
};

// The symbol for a category, from words in its lower-cased name (English and
// Croatian); "tv" when none matches.
QString categoryIcon(const QString &name);

} // namespace kalvane
