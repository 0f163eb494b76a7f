/*
 * Reduces benchmark samples to single figures and reads the process's memory counters from Linux's
 * proc filesystem. An empty list gives 0.
 */
#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>

namespace kalvane::bench {

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when unreadable.
inline double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline double peakRssMb()
{
    return statusMb("VmHWM:");
}

// Sorts its own copy, so the caller's samples keep their order.
inline double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    // An even count gives the upper middle sample: 4, 1, 3, 2 gives 3.
    return v[v.size() / 2];
}

inline double maximum(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace kalvane::bench
