#pragma once

#include <QString>
#include <optional>

namespace kalvane {

// One step of progressive loading, handed from a provider client to the source loading.
struct LoadingProgress
{
    enum class ContentType { channels, movies, series };

    ContentType type = ContentType::channels;
    int loaded = 0;
    int total = 0;
    int currentPage = 0;
    int maxPages = 0;
    // Set when the load ended with a failure; the description of the error.
    std::optional<QString> error;
};

} // namespace kalvane
