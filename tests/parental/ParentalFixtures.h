/*
 * Gives the parental tests a manager that runs on stores and a clock they control. ParentalRig
 * owns the settings, the secret store, the clock and the manager, and its start() must run before
 * any of the PIN helpers, which use the manager and wait for its tasks to end. A restart drops the
 * manager and reopens the settings while the secrets and the clock live on, so a test sees what a
 * new run of the program would find.
 */
#pragma once

#include "app/SecretStore.h"
#include "parental/ParentalControlManager.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <memory>

namespace kalvane::test {

// The memory store, with writes that can be made to fail.
class FlakySecretStore final : public SecretStore
{
public:
    QCoro::Task<Result> read(QString account) override { return inner.read(account); }
    QCoro::Task<Result> write(QString account, QByteArray data) override
    {
        if (failWrites) {
            // The coroutine is a lambda without captures that takes its values as parameters.
            // Parameters are copied into the coroutine's frame, while captures would stay in the
            // lambda object, which is gone once write() returns.
            auto fail = [](QString, QByteArray) -> QCoro::Task<Result> {
                co_return Result{Status::Failed, {}, QStringLiteral("refused")};
            };
            return fail(account, data);
        }
        return inner.write(account, data);
    }
    QCoro::Task<Result> remove(QString account) override { return inner.remove(account); }

    MemorySecretStore inner;
    bool failWrites = false;
};

// A manager over a temporary settings file, a memory secret store and a fake
// clock; `restart()` makes a new one on the same stores.
struct ParentalRig
{
    TempStores stores;
    FlakySecretStore secrets;
    FakeClock clock;
    // Declared after the stores and the clock it is given pointers to, so it is destroyed before
    // them.
    std::unique_ptr<ParentalControlManager> manager;
    // Stays null unless a test sets it; that has to happen before start(), which hands it to the
    // manager.
    SourceManager *sources = nullptr;

    ParentalControlManager *start()
    {
        manager.reset();
        ParentalControlManager::Options options;
        // Few rounds keep the tests quick. The number also appears in the stored item, where a
        // test looks for "$10$".
        options.pinIterations = 10;
        manager = std::make_unique<ParentalControlManager>(stores.settings.get(), &secrets, sources, &clock, options);
        waitLoaded();
        return manager.get();
    }
    void waitLoaded()
    {
        // Loading may already be over, and the signal would then not come again, so the state is
        // asked before waiting for it.
        if (!manager->isStartupFinished()) {
            QSignalSpy loaded(manager.get(), &ParentalControlManager::startupFinished);
            QVERIFY(loaded.wait(5000));
        }
    }
    ParentalControlManager *restart()
    {
        // The manager holds a plain pointer to the settings, so it has to go before they are
        // replaced.
        manager.reset();
        stores.settings = stores.reopen();
        return start();
    }
    bool setup(const QString &pin) { return await(manager->setupPIN(pin)); }
    bool verify(const QString &pin) { return await(manager->verifyPIN(pin)); }
    bool change(const QString &oldPin, const QString &newPin) { return await(manager->changePIN(oldPin, newPin)); }
    bool remove(const QString &pin) { return await(manager->removePIN(pin)); }
    // Reads the raw stored bytes straight from the inner store, so failWrites has no part in it.
    QByteArray item() const { return secrets.inner.rawValue(ParentalControlManager::pinAccount); }
    QJsonObject record() const { return stores.settings->jsonValue(ParentalControlManager::settingsKey).toObject(); }
};

} // namespace kalvane::test
