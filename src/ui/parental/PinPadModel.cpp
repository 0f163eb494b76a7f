/*
 * Runs a four-digit PIN pad as a state machine over m_mode and m_step. Digits go into the buffer
 * of the current step, and the fourth one starts a short timer that leads through submit() to
 * run(), a coroutine that asks ParentalControlManager to check or store the PIN. The outcome is
 * the next step, succeeded() or registerFailure(). While a request is in progress m_busy blocks
 * input, and a lockout, which the manager keeps, blocks new digits.
 */
#include "ui/parental/PinPadModel.h"

#include "app/LanguageManager.h"
#include "parental/ParentalControlManager.h"

#include <QCoro/QCoroTask>

namespace kalvane {

PinPadModel::PinPadModel(QObject *parent) : QObject(parent)
{
    // Leaves the fourth digit on show for a moment before the entry is processed.
    m_submitTimer.setSingleShot(true);
    m_submitTimer.setInterval(200);
    connect(&m_submitTimer, &QTimer::timeout, this, &PinPadModel::submit);
    m_shakeTimer.setSingleShot(true);
    m_shakeTimer.setInterval(500);
    connect(&m_shakeTimer, &QTimer::timeout, this, [this] {
        m_shaking = false;
        emit stateChanged();
    });
    // Unlike the other two this timer repeats: every tick has the countdown read again and checks
    // whether the lockout is over.
    m_lockTicker.setInterval(1000);
    connect(&m_lockTicker, &QTimer::timeout, this, &PinPadModel::updateLockTicker);
}

void PinPadModel::setTimings(int submitMs, int shakeMs, int tickMs)
{
    m_submitTimer.setInterval(submitMs);
    m_shakeTimer.setInterval(shakeMs);
    m_lockTicker.setInterval(tickMs);
}

void PinPadModel::setParental(ParentalControlManager *parental)
{
    if (m_parental == parental)
        return;
    if (m_parental)
        disconnect(m_parental, nullptr, this, nullptr);
    m_parental = parental;
    if (m_parental)
        connect(m_parental, &ParentalControlManager::lockoutChanged, this, &PinPadModel::updateLockTicker);
    // Picks up a lockout that is already running in the new manager.
    updateLockTicker();
    emit parentalChanged();
    emit stateChanged();
}

void PinPadModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // Must follow the assignment, because the first step depends on the mode. It also keeps digits
    // typed for one mode out of the next.
    resetEntry();
    emit modeChanged();
    emit stateChanged();
}

void PinPadModel::setPromptMessage(const QString &prompt)
{
    if (m_prompt == prompt)
        return;
    m_prompt = prompt;
    emit promptMessageChanged();
}

QString PinPadModel::title() const
{
    switch (m_mode) {
    case Mode::Verify:
        return L(QStringLiteral("parental.pad.enter_pin"));
    case Mode::Setup:
        return L(QStringLiteral("parental.pad.set_up_pin"));
    case Mode::Change:
        return m_step == Step::EnterOldPIN ? L(QStringLiteral("parental.pad.current_pin")) : L(QStringLiteral("parental.pad.new_pin"));
    case Mode::Remove:
        return L(QStringLiteral("parental.pad.enter_to_remove"));
    }
    return {};
}

QString PinPadModel::subtitle() const
{
    // The old-PIN and confirm steps read the same in every mode; only EnterPIN goes on to the
    // switch by mode.
    switch (m_step) {
    case Step::EnterOldPIN:
        return L(QStringLiteral("parental.pad.enter_current"));
    case Step::ConfirmPIN:
        return L(QStringLiteral("parental.pad.reenter"));
    case Step::EnterPIN:
        break;
    }
    switch (m_mode) {
    case Mode::Verify:
        return L(QStringLiteral("parental.pad.enter_4"));
    case Mode::Setup:
        return L(QStringLiteral("parental.pad.choose_4"));
    case Mode::Change:
        return L(QStringLiteral("parental.pad.choose_new_4"));
    case Mode::Remove:
        return L(QStringLiteral("parental.pad.confirm_removal"));
    }
    return {};
}

QString PinPadModel::currentInput() const
{
    // Each step has its own buffer, since confirming needs the first entry and changing needs the
    // old PIN as well.
    switch (m_step) {
    case Step::EnterOldPIN:
        return m_oldPin;
    case Step::EnterPIN:
        return m_pin;
    case Step::ConfirmPIN:
        return m_confirmPin;
    }
    return {};
}

bool PinPadModel::isLocked() const
{
    return m_parental && m_parental->isLockedOut();
}

int PinPadModel::lockCountdown() const
{
    return m_parental ? m_parental->lockoutSecondsLeft() : 0;
}

QString PinPadModel::lockTitle() const
{
    return L(QStringLiteral("parental.pad.too_many_attempts"));
}

QString PinPadModel::lockDetail() const
{
    return LanguageManager::shared()->format(QStringLiteral("parental.pad.try_again"), {lockCountdown()});
}

QStringList PinPadModel::stepLabels() const
{
    switch (m_mode) {
    case Mode::Change:
        return {L(QStringLiteral("parental.pad.step_current")), L(QStringLiteral("parental.pad.step_new")), L(QStringLiteral("parental.pad.step_confirm"))};
    case Mode::Setup:
        return {L(QStringLiteral("parental.pad.step_enter")), L(QStringLiteral("parental.pad.step_confirm"))};
    default:
        return {};
    }
}

int PinPadModel::stepIndex() const
{
    // The cast fits stepLabels() only while Step is declared in the order old, new, confirm. Setup
    // has no old-PIN step, so it maps to 0 and 1 by hand, and modes without labels give -1.
    if (m_mode == Mode::Change)
        return int(m_step);
    if (m_mode == Mode::Setup)
        return m_step == Step::ConfirmPIN ? 1 : 0;
    return -1;
}

void PinPadModel::setEntry(Step step, const QString &value)
{
    switch (step) {
    case Step::EnterOldPIN:
        m_oldPin = value;
        break;
    case Step::EnterPIN:
        m_pin = value;
        break;
    case Step::ConfirmPIN:
        m_confirmPin = value;
        break;
    }
}

void PinPadModel::setStep(Step step)
{
    m_step = step;
}

void PinPadModel::appendDigit(const QString &digit)
{
    if (isLocked() || m_busy || digit.size() != 1)
        return;
    const QString input = currentInput();
    if (input.size() >= 4)
        return;
    setEntry(m_step, input + digit);
    emit stateChanged();
    // input is the copy from before the append, so three stored digits plus this one make 4.
    if (input.size() + 1 == 4)
        m_submitTimer.start();
}

void PinPadModel::deleteLastDigit()
{
    const QString input = currentInput();
    if (!input.isEmpty() && !m_busy)
        setEntry(m_step, input.left(input.size() - 1));
    // Pressing delete also dismisses the error, even when there is no digit to remove.
    m_error.clear();
    emit stateChanged();
}

void PinPadModel::cancel()
{
    // Keeps a fourth digit typed just before from being submitted after the pad has closed.
    m_submitTimer.stop();
    emit cancelled();
}

void PinPadModel::resetEntry()
{
    m_pin.clear();
    m_confirmPin.clear();
    m_oldPin.clear();
    m_step = m_mode == Mode::Change ? Step::EnterOldPIN : Step::EnterPIN;
}

void PinPadModel::registerFailure(const QString &message)
{
    m_error = message;
    m_shaking = true;
    m_shakeTimer.start();
    // The manager is told before updateLockTicker() runs, so a lockout set off by this failure
    // starts the countdown at once.
    if (m_parental)
        m_parental->registerPinFailure();
    updateLockTicker();
    emit stateChanged();
}

void PinPadModel::updateLockTicker()
{
    // Can be called at any time. The error is cleared only when a running ticker finds the lockout
    // over, so an ordinary wrong-PIN message survives the call from registerFailure().
    if (isLocked()) {
        if (!m_lockTicker.isActive())
            m_lockTicker.start();
    } else if (m_lockTicker.isActive()) {
        m_lockTicker.stop();
        m_error.clear();
    }
    emit stateChanged();
}

void PinPadModel::submit()
{
    if (m_busy)
        return;
    run();
}

void PinPadModel::run()
{
    // The pad or the manager may be destroyed while the coroutine waits, and these pointers turn
    // null when that happens.
    QPointer<PinPadModel> self(this);
    QPointer<ParentalControlManager> pc = m_parental;
    if (!pc)
        return;
    // The closing signal is queued, so submissionFinished arrives after the coroutine has finished
    // handling the result.
    auto finish = [self](bool busy) {
        if (self) {
            self->m_busy = busy;
            emit self->stateChanged();
            if (!busy)
                QMetaObject::invokeMethod(self, &PinPadModel::submissionFinished, Qt::QueuedConnection);
        }
    };
    // Everything is passed as a parameter because a coroutine keeps copies of its parameters in
    // its frame. Captures would belong to the lambda object, which is gone once run() returns.
    auto task = [](PinPadModel *model, QPointer<PinPadModel> self, QPointer<ParentalControlManager> pc,
                   std::function<void(bool)> finish) -> QCoro::Task<void> {
        finish(true);
        // Copied before the first wait, as setMode() can clear or change these fields in the
        // meantime.
        const Mode mode = model->m_mode;
        const Step step = model->m_step;
        const QString pin = model->m_pin;
        const QString confirm = model->m_confirmPin;
        const QString old = model->m_oldPin;
        bool ok = false;
        if (mode == Mode::Verify || mode == Mode::Remove) {
            if (mode == Mode::Verify)
                ok = co_await pc->verifyPIN(pin);
            else
                ok = co_await pc->removePIN(pin);
            // Has to come directly after the wait: model is a raw pointer and must not be used if
            // the pad is gone.
            if (!self || !pc)
                co_return;
            // Busy ends before the result is announced, so a handler of succeeded() finds the pad
            // idle.
            finish(false);
            if (ok) {
                emit model->succeeded();
            } else {
                model->m_pin.clear();
                model->registerFailure(L(QStringLiteral("parental.pad.incorrect")));
            }
            co_return;
        }
        if (mode == Mode::Change && step == Step::EnterOldPIN) {
            ok = co_await pc->verifyPIN(old);
            if (!self || !pc)
                co_return;
            finish(false);
            if (ok) {
                // m_oldPin is kept on success, because changePIN() needs it after the confirmation
                // step.
                model->m_step = Step::EnterPIN;
                model->m_error.clear();
                emit model->stateChanged();
            } else {
                model->m_oldPin.clear();
                model->registerFailure(L(QStringLiteral("parental.pad.incorrect_current")));
            }
            co_return;
        }
        if (step == Step::EnterPIN) {
            // The first entry is not sent to the manager; it stays in m_pin to be compared with
            // the second.
            model->m_step = Step::ConfirmPIN;
            finish(false);
            co_return;
        }
        // Confirmation of a new PIN (setup or change).
        if (pin != confirm) {
            // Only the second entry is cleared and the step stays: after 1234 and 1243, the next
            // four digits are again compared with 1234.
            model->m_confirmPin.clear();
            finish(false);
            model->registerFailure(L(QStringLiteral("parental.pad.mismatch")));
            co_return;
        }
        if (mode == Mode::Setup)
            ok = co_await pc->setupPIN(pin);
        else
            ok = co_await pc->changePIN(old, pin);
        if (!self || !pc)
            co_return;
        finish(false);
        if (ok) {
            emit model->succeeded();
        } else {
            // Saving failed, so the pad goes back to its first step, which for a change is the old
            // PIN. resetEntry() leaves m_error alone, so the message stays visible.
            model->registerFailure(mode == Mode::Setup ? L(QStringLiteral("parental.pad.save_failed"))
                                                       : L(QStringLiteral("parental.pad.change_failed")));
            model->resetEntry();
            emit model->stateChanged();
        }
    };
    // A QCoro task starts running at once and goes on after its Task object is destroyed, so the
    // result need not be kept.
    auto started = task(this, self, pc, finish);
    Q_UNUSED(started);
}

} // namespace kalvane
