/*
 * Declares an object for QML whose properties are grouped by notify signal: stateChanged for
 * values derived from the manager, sheetsChanged for the pad and the picker, and separate signals
 * for the keyword field and the status message. A new property has to use the signal of the data
 * it depends on, or its bindings go stale.
 */
#pragma once

#include "parental/ParentalControlManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {



// The parental settings screen's own state: which pad or picker is open, what
// runs after a verified PIN, the keyword field and the status message.
class ParentalSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ParentalControlManager *parental READ parental WRITE setParental NOTIFY parentalChanged)
    Q_PROPERTY(Layout layout READ layout NOTIFY stateChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(StatusTone statusTone READ statusTone NOTIFY stateChanged)
    Q_PROPERTY(bool showsLockNow READ showsLockNow NOTIFY stateChanged)
    Q_PROPERTY(QString blockedSummary READ blockedSummary NOTIFY stateChanged)
    Q_PROPERTY(QString filteringSubtitle READ filteringSubtitle NOTIFY stateChanged)
    Q_PROPERTY(QString autoLockSubtitle READ autoLockSubtitle NOTIFY stateChanged)
    Q_PROPERTY(QString builtInNote READ builtInNote NOTIFY stateChanged)
    Q_PROPERTY(QString liveCountText READ liveCountText NOTIFY stateChanged)
    Q_PROPERTY(QString vodCountText READ vodCountText NOTIFY stateChanged)
    Q_PROPERTY(bool secretServiceUnavailable READ secretServiceUnavailable NOTIFY stateChanged)
    Q_PROPERTY(QString newKeyword READ newKeyword WRITE setNewKeyword NOTIFY newKeywordChanged)
    Q_PROPERTY(bool canAddKeyword READ canAddKeyword NOTIFY newKeywordChanged)
    Q_PROPERTY(int openPad READ openPad NOTIFY sheetsChanged)
    Q_PROPERTY(PendingAction pendingAction READ pendingAction NOTIFY sheetsChanged)
    Q_PROPERTY(bool showCategoryPicker READ showCategoryPicker WRITE setShowCategoryPicker NOTIFY sheetsChanged)
    Q_PROPERTY(int categoryPickerType READ categoryPickerType NOTIFY sheetsChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
public:
    // SetupCard stands for a missing manager as well as for a missing PIN.
    enum class Layout { SetupCard, Locked, Unlocked };
    // Q_ENUM registers the values with the meta-object system, so QML can use them by name.
    Q_ENUM(Layout)
    enum class StatusTone { Gray, Green, Orange };
    Q_ENUM(StatusTone)
    enum class PendingAction { None, OpenSettings, ChangePIN, RemovePIN };
    Q_ENUM(PendingAction)
    // Which pad is open: -1 none, else a PinPadModel::Mode value.
    static constexpr int noPad = -1;

    explicit ParentalSettingsModel(QObject *parent = nullptr);

    ParentalControlManager *parental() const { return m_parental; }
    void setParental(ParentalControlManager *parental);

    // These getters accept a missing manager and then give neutral results, such as a gray tone,
    // an empty summary or a count of 0.
    Layout layout() const;
    QString statusLine() const;
    StatusTone statusTone() const;
    bool showsLockNow() const;
    QString blockedSummary() const;
    QString filteringSubtitle() const;
    QString autoLockSubtitle() const;
    QString builtInNote() const;
    QString liveCountText() const;
    QString vodCountText() const;
    bool secretServiceUnavailable() const;

    QString newKeyword() const { return m_newKeyword; }
    void setNewKeyword(const QString &text);
    // Uses the same trimming as addKeyword(), so a button bound to it is enabled exactly when
    // adding would not be ignored.
    bool canAddKeyword() const;
    Q_INVOKABLE void addKeyword();
    Q_INVOKABLE void removeKeyword(const QString &keyword);
    Q_INVOKABLE void lockNow();

    // An int leaves room for noPad beside the pad modes and spares this header from including
    // PinPadModel.h.
    int openPad() const { return m_openPad; }
    PendingAction pendingAction() const { return m_pending; }
    // The four methods from here only choose a pad; PIN checks and changes happen in PinPadModel.
    Q_INVOKABLE void setUpPin();
    Q_INVOKABLE void unlockSettings();
    Q_INVOKABLE void changePin();
    Q_INVOKABLE void removePin();
    // The open pad reported success or cancel.
    Q_INVOKABLE void padSucceeded();
    Q_INVOKABLE void padCancelled();

    bool showCategoryPicker() const { return m_showPicker; }
    // Keeps the last picker type; manageCategories() is the way to open the picker for a given
    // one.
    void setShowCategoryPicker(bool show);
    int categoryPickerType() const { return m_pickerType; }
    // 0 live, 1 VOD.
    Q_INVOKABLE void manageCategories(int type);

    QString statusMessage() const { return m_statusMessage; }
    // Replaces a message still on show and gives the new one its full time.
    void showStatus(const QString &text);
    // 3 s in the app; tests shorten it.
    void setStatusDurationMs(int ms) { m_statusTimer.setInterval(ms); }

signals:
    void parentalChanged();
    void stateChanged();
    void newKeywordChanged();
    // Shared by the pad, the pending action, the picker flag and the picker type, so a change to
    // one makes bindings read all four.
    void sheetsChanged();
    void statusMessageChanged();

private:
    void openPadFor(int mode);

    // Not owned; it turns null if the manager is destroyed, hence the checks before each use.
    QPointer<ParentalControlManager> m_parental;
    QString m_newKeyword;
    // Either noPad or a PinPadModel::Mode value, because padSucceeded() casts it back.
    int m_openPad = noPad;
    PendingAction m_pending = PendingAction::None;
    bool m_showPicker = false;
    // 0 or 1, and kept after the picker closes.
    int m_pickerType = 0;
    QString m_statusMessage;
    // As a member it is destroyed with the model, so its timeout cannot fire afterwards.
    QTimer m_statusTimer;
};

} // namespace kalvane
