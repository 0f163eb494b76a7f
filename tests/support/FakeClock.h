/*
 * Holds a settable time, so code that takes a Clock can be tested without waiting.
 */
#pragma once

#include "app/Clock.h"

namespace kalvane::test {

// A clock that stands still until moved.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC))
        : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }
    // Fractions below a millisecond are cut: 1.5 moves 1500 ms, 0.0005 moves nothing.
    void advanceSeconds(double s) { m_now = m_now.addMSecs(qint64(s * 1000)); }

private:
    QDateTime m_now;
};

} // namespace kalvane::test
