#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace kalvane::bench {

// Objects released with deleteLater go when the app's event loop comes round;
// a bench spinning processEvents from main() has no such loop, so it frees
// them itself or they pile up (views release their delegates this way).
inline void deleteReleased()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `change` and returns its milliseconds: the model work and the QML
// bindings it sets off, which run synchronously. Then waits for the next
// frame (its polish and render show in a heartbeat's stall figure) and frees
// what the frame released.
inline double timedFrame(QQuickWindow *w, const std::function<void()> &change)
{
    bool swapped = false;
    auto c = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] { swapped = true; });
    QElapsedTimer t;
    t.start();
    change();
    const double ms = t.nsecsElapsed() / 1e6;
    w->update();
    while (!swapped && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(c);
    deleteReleased();
    return ms;
}

// Runs the event loop until `done` holds or `timeoutMs` pass; returns whether
// it holds. Unlike QTest::qWaitFor it never sleeps between rounds, so a reply
// or a worker's result is handled as soon as it comes, as the app's own loop
// would handle it.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QTimer wake; // checks the time limit while nothing else happens
    wake.start(50);
    while (!done()) {
        if (t.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Scrolls a flickable from top to bottom in at most 200 steps of at least
// half a page.
inline void scrollThrough(QQuickWindow *w, QQuickItem *view)
{
    const double end = view->property("contentHeight").toDouble() - view->height();
    const double step = std::max(view->height() / 2, end / 200);
    for (double y = 0; y <= end; y += step)
        timedFrame(w, [&] { view->setProperty("contentY", y); });
    timedFrame(w, [&] { view->setProperty("contentY", std::max(0.0, end)); });
}

// Delegates of a view: the visible children of its content item; -1 without one.
inline int delegatesOf(QQuickItem *view)
{
    auto *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return -1;
    int n = 0;
    for (QQuickItem *child : content->childItems())
        n += child->isVisible() ? 1 : 0;
    return n;
}

} // namespace kalvane::bench
