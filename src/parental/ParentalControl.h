#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace kalvane {

// What the rest of the app asks of parental control: is a category blocked,
// is it open for this session, and ask the user for the PIN.
class ParentalControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(bool isPINSet READ isPINSet NOTIFY changed)
    Q_PROPERTY(bool isUnlocked READ isUnlocked NOTIFY changed)
public:
    using QObject::QObject;

    virtual bool isEnabled() const = 0;
    virtual bool isPINSet() const = 0;
    // Unlocked as a whole (until locked again).
    virtual bool isUnlocked() const = 0;

    virtual bool isLiveCategoryBlocked(const QString &name) const = 0;
    virtual bool isVODCategoryBlocked(const QString &id, const QString &name) const = 0;
    virtual bool isSeriesCategoryBlocked(const QString &id, const QString &name) const = 0;

    // A key the PIN overlay accepted during this run; forgotten when locked again.
    virtual bool isSessionUnlocked(const QString &key) const = 0;

    // Shows the PIN overlay for one category. After a right PIN the key is
    // unlocked for the session and onSuccess runs shortly after; a cancel
    // drops it.
    virtual void requestUnlock(const QString &key, const QString &name, std::function<void()> onSuccess) = 0;

signals:
    // Any change of the answers above, session unlocks included.
    void changed();
};

// Parental control switched off: nothing is blocked, nothing asks for a PIN.
class DisabledParentalControl final : public ParentalControl
{
    Q_OBJECT
public:
    using ParentalControl::ParentalControl;

    bool isEnabled() const override { return false; }
    bool isPINSet() const override { return false; }
    bool isUnlocked() const override { return false; }
    bool isLiveCategoryBlocked(const QString &) const override { return false; }
    bool isVODCategoryBlocked(const QString &, const QString &) const override { return false; }
    bool isSeriesCategoryBlocked(const QString &, const QString &) const override { return false; }
    bool isSessionUnlocked(const QString &) const override { return false; }
    void requestUnlock(const QString &, const QString &, std::function<void()> onSuccess) override
    {
        if (onSuccess)
            onSuccess();
    }
};

} // namespace kalvane
