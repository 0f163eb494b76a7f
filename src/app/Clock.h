#pragma once

#include <QDateTime>

namespace kalvane {

// The source of "now". Tests pass a clock they can move.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The real clock (UTC).
    static Clock *system();
};

} // namespace kalvane
