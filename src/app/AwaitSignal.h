#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kalvane {

// Awaits one emission of a signal, or the sender's end, whichever comes first:
// `co_await signalOrGone(obj, &Obj::done)` gives the signal's arguments, or
// nothing when obj went first. A plain wait on a signal of an object that is
// deleted never resumes, and the waiting coroutine's frame is never freed.
// When it resumes for the end, QPointers to the sender already read null.
template<typename... Args>
class SignalOrGone
{
public:
    using Result = std::optional<std::tuple<std::decay_t<Args>...>>;

    template<typename Sender, typename Owner>
    SignalOrGone(Sender *sender, void (Owner::*signal)(Args...)) : m_state(std::make_shared<State>())
    {
        static_assert(std::is_base_of_v<Owner, Sender>);
        m_state->sender = sender;
        // The handlers hold the state, not the awaiter: the awaiter may be
        // moved, and may not live where the waiting frame does.
        m_state->connect = [sender, signal](const std::shared_ptr<State> &state) {
            state->fired = QObject::connect(sender, signal, sender, [state](Args... args) {
                state->result.emplace(args...);
                state->finish();
            });
            state->gone = QObject::connect(sender, &QObject::destroyed, [state] { state->finish(); });
        };
    }

    bool await_ready() const noexcept { return m_state->sender.isNull(); }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_state->handle = h;
        m_state->connect(m_state);
    }
    Result await_resume() { return std::move(m_state->result); }

private:
    struct State
    {
        QPointer<QObject> sender;
        std::function<void(const std::shared_ptr<State> &)> connect;
        QMetaObject::Connection fired;
        QMetaObject::Connection gone;
        Result result;
        std::coroutine_handle<> handle;

        void finish()
        {
            QObject::disconnect(fired);
            QObject::disconnect(gone);
            const auto h = std::exchange(handle, {});
            if (h)
                h.resume();
        }
    };
    std::shared_ptr<State> m_state;
};

template<typename Sender, typename Owner, typename... Args>
SignalOrGone<Args...> signalOrGone(Sender *sender, void (Owner::*signal)(Args...))
{
    return SignalOrGone<Args...>(sender, signal);
}

// Waits ms on the event loop, or until owner goes, whichever comes first:
// true when the time is up and owner is still there. The timer is owner's
// child, so a wait whose owner is deleted (or never gets its event loop back)
// does not keep its frame, and its callers', for ever.
inline QCoro::Task<bool> sleepOrGone(QObject *owner, int ms)
{
    const QPointer<QObject> alive(owner);
    if (!owner)
        co_return false;
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(ms);
    co_await signalOrGone(timer, &QObject::destroyed);
    co_return !alive.isNull();
}

} // namespace kalvane
