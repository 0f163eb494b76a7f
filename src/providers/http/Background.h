#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <exception>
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
    auto future = QtConcurrent::run([f = std::move(f)]() mutable {
        Outcome out;
        try {
            out.value.emplace(f());
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace kalvane
