/*
 * Gives C++ and QML one shared object holding the timings, and signals when they are replaced.
 */
#include "ui/live/LiveTimings.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace kalvane {

LiveTimings *LiveTimings::shared()
{
    static LiveTimings *instance = new LiveTimings();
    return instance;
}

LiveTimings *LiveTimings::create(QQmlEngine *, QJSEngine *)
{
    LiveTimings *t = shared();
    // Without this the QML engine could delete the instance that C++ keeps using.
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

void LiveTimings::setTimings(const BrowserTimings &t)
{
    m_timings = t;
    emit changed();
}

} // namespace kalvane
