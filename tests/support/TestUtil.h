/*
 * Lets plain test functions wait for QCoro coroutines and locate test data. Each await overload
 * wraps the task in a runner coroutine that records the outcome in locals, while the caller pumps
 * the event loop until the runner is done or the time is up.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QtTest/QTest>
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

namespace kalvane::test {

// Runs a coroutine to completion on the event loop (with a time limit) and
// returns its value; rethrows what it threw.
template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = 20000)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // The runner refers to this frame's locals and must stay a named object, since the coroutine
    // reads its captures after it has been suspended.
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto t = runner();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Ending the process here keeps a suspended runner from writing to the locals of a frame that
    // has returned.
    if (!done)
        qFatal("await: task did not finish within %d ms", timeoutMs);
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// A separate overload, as an optional cannot hold void.
inline void await(QCoro::Task<void> task, int timeoutMs = 20000)
{
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto t = runner();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!done)
        qFatal("await: task did not finish within %d ms", timeoutMs);
    if (error)
        std::rethrow_exception(error);
}

// Path of a file under tests/data.
inline QString dataPath(const QString &relative)
{
    return qEnvironmentVariable("KALVANE_TEST_DATA") + QLatin1Char('/') + relative;
}

} // namespace kalvane::test
