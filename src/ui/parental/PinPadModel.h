#pragma once

#include "parental/ParentalControlManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {



// The state of one PIN pad: its mode and steps, the digits typed, the texts,
// the delayed submission and the shake. The lock-out after repeated failures
// belongs to the manager, so it holds across pads and restarts.
class PinPadModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ParentalControlManager *parental READ parental WRITE setParental NOTIFY parentalChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString promptMessage READ promptMessage WRITE setPromptMessage NOTIFY promptMessageChanged)
    Q_PROPERTY(Step currentStep READ currentStep NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    Q_PROPERTY(int enteredCount READ enteredCount NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool isShaking READ isShaking NOTIFY stateChanged)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY stateChanged)
    Q_PROPERTY(int lockCountdown READ lockCountdown NOTIFY stateChanged)
    Q_PROPERTY(QString lockTitle READ lockTitle NOTIFY stateChanged)
    Q_PROPERTY(QString lockDetail READ lockDetail NOTIFY stateChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(QStringList stepLabels READ stepLabels NOTIFY modeChanged)
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY stateChanged)
public:
    enum class Mode { Verify, Setup, Change, Remove };
    Q_ENUM(Mode)
    enum class Step { EnterOldPIN, EnterPIN, ConfirmPIN };
    Q_ENUM(Step)

    explicit PinPadModel(QObject *parent = nullptr);

    ParentalControlManager *parental() const { return m_parental; }
    void setParental(ParentalControlManager *parental);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString promptMessage() const { return m_prompt; }
    void setPromptMessage(const QString &prompt);

    Step currentStep() const { return m_step; }
    QString title() const;
    QString subtitle() const;
    QString currentInput() const;
    int enteredCount() const { return int(currentInput().size()); }
    QString errorMessage() const { return m_error; }
    bool isShaking() const { return m_shaking; }
    bool isLocked() const;
    int lockCountdown() const;
    QString lockTitle() const;
    QString lockDetail() const;
    bool isBusy() const { return m_busy; }
    QStringList stepLabels() const;
    // Index of the current step among stepLabels, -1 without an indicator.
    int stepIndex() const;

    QString pin() const { return m_pin; }
    QString confirmPin() const { return m_confirmPin; }
    QString oldPin() const { return m_oldPin; }

    Q_INVOKABLE void appendDigit(const QString &digit);
    Q_INVOKABLE void deleteLastDigit();
    Q_INVOKABLE void cancel();

    // Delays, shortened by tests: submission after the fourth digit (200 ms),
    // the shake (500 ms), the lock-out countdown tick (1000 ms).
    void setTimings(int submitMs, int shakeMs, int tickMs);

signals:
    void parentalChanged();
    void modeChanged();
    void promptMessageChanged();
    void stateChanged();
    void succeeded();
    void cancelled();
    // A submission has been decided (whatever the outcome).
    void submissionFinished();

private:
    void submit();
    void registerFailure(const QString &message);
    void resetEntry();
    void setStep(Step step);
    void setEntry(Step step, const QString &value);
    void updateLockTicker();
    void run();

    QPointer<ParentalControlManager> m_parental;
    Mode m_mode = Mode::Verify;
    QString m_prompt;
    QString m_pin;
    QString m_confirmPin;
    QString m_oldPin;
    Step m_step = Step::EnterPIN;
    QString m_error;
    bool m_shaking = false;
    bool m_busy = false;
    bool m_done = false;
    QTimer m_submitTimer;
    QTimer m_shakeTimer;
    QTimer m_lockTicker;
};

} // namespace kalvane
