#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kalvane {

// Runs f on the global thread pool and resumes the awaiting coroutine on its
// own thread with f's result; what f throws is rethrown there.
template<typename F>
QCoro::Task<std::invoke_result_t<F>> runInBackground(F f)
{
    using T = std::invoke_result_t<F>;
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    // The result travels beside the future, not through it: a future keeps
    // its own copy of a result until its watcher is gone, and a shared big
    // list would be copied whole by the first change made to it.
    auto outcome = std::make_shared<Outcome>();
    auto future = QtConcurrent::run([f = std::move(f), outcome]() mutable {
        try {
            outcome->value.emplace(f());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace kalvane
