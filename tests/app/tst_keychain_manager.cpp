/*
 * Checks saving, loading and removing secrets through KeychainManager, with an in-memory store in
 * place of the system's. init installs a new store before each test or data row and cleanup takes
 * it out, so no entry carries over. The failure tests name a situation in their table, prepare the
 * store to match it and use failureOf to turn the thrown KeychainError into a value they can
 * compare. Tasks are run to their end with await, so the checks after them see the finished state.
 */
#include "app/KeychainManager.h"
#include "app/SecretStore.h"
#include "support/TestUtil.h"

#include <QtTest>

using namespace kalvane;
using kalvane::test::await;

namespace {

// Runs `task` and returns the KeychainError it threw, or nothing.
template<typename T>
std::optional<KeychainError> failureOf(QCoro::Task<T> task)
{
    try {
        // The task is moved because a QCoro::Task cannot be copied.
        await(std::move(task));
    } catch (const KeychainError &e) {
        return e;
    }
    // Reached when the task succeeded. An exception of another type is not caught here and leaves
    // the function.
    return std::nullopt;
}

} // namespace

class TestKeychainManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveAddsThenReplaces();
    void loadFailures_data();
    void loadFailures();
    void saveFailures_data();
    void saveFailures();
    void removeIgnoresMissingKeys();

private:
    // Owned by this class from init to cleanup. It stays usable when a test detaches it from the
    // manager, so its contents can still be checked.
    MemorySecretStore *m_store = nullptr;
};

void TestKeychainManager::init()
{
    m_store = new MemorySecretStore;
    KeychainManager::setStore(m_store);
}

void TestKeychainManager::cleanup()
{
    // Detach before deleting, or the manager would be left with a dangling pointer.
    KeychainManager::setStore(nullptr);
    delete m_store;
    m_store = nullptr;
}

void TestKeychainManager::saveAddsThenReplaces()
{
    await(KeychainManager::save("opensubtitles_jwt", "first"));
    QCOMPARE(m_store->count(), 1);
    await(KeychainManager::save("opensubtitles_jwt", QString::fromUtf8("drugi šifra 🔑")));
    // Still one entry: the second save replaced the value under the same key.
    QCOMPARE(m_store->count(), 1);
    // The stored bytes are UTF-8. The text mixes a two-byte letter with a four-byte symbol, which
    // is a surrogate pair in QString.
    QCOMPARE(m_store->rawValue("opensubtitles_jwt"), QString::fromUtf8("drugi šifra 🔑").toUtf8());
    QCOMPARE(await(KeychainManager::load("opensubtitles_jwt")), QString::fromUtf8("drugi šifra 🔑"));

    // An empty secret is a stored value: loading it succeeds and does not report a missing key.
    await(KeychainManager::save("empty", QString()));
    QCOMPARE(await(KeychainManager::load("empty")), QString());
}

void TestKeychainManager::loadFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");

    QTest::newRow("never saved") << "missing" << int(KeychainError::Kind::notFound) << "Key not found in Keychain";
    // In UTF-8 the byte E9 announces two more bytes, but the data ends there.
    QTest::newRow("data not UTF-8") << "latin1" << int(KeychainError::Kind::encodingError) << "String encoding failed";
    // C5 starts a two-byte sequence whose second byte is absent.
    QTest::newRow("truncated UTF-8 sequence") << "truncated" << int(KeychainError::Kind::encodingError)
                                              << "String encoding failed";
    QTest::newRow("secret service unavailable")
        << "unavailable" << int(KeychainError::Kind::loadError)
        << QStringLiteral("Keychain load failed: %1").arg(KeychainError::kNotAvailable);
    QTest::newRow("no secret store at all")
        << "no store" << int(KeychainError::Kind::loadError)
        << QStringLiteral("Keychain load failed: %1").arg(KeychainError::kNotAvailable);
}

void TestKeychainManager::loadFailures()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);
    QFETCH(QString, description);

    if (situation == "latin1")
        m_store->setRawValue("key", QByteArray("caf\xe9"));
    else if (situation == "truncated")
        m_store->setRawValue("key", QByteArray("ok \xc5"));
    else if (situation == "unavailable") {
        // A value is stored first, so the expected error can come only from the service being
        // unavailable and not from a missing key.
        m_store->setRawValue("key", "stored");
        m_store->setUnavailable(true);
    } else if (situation == "no store")
        KeychainManager::setStore(nullptr);

    const auto error = failureOf(KeychainManager::load("key"));
    // Must come before the lines below, which dereference the optional.
    QVERIFY(error);
    QCOMPARE(int(error->kind()), kind);
    QCOMPARE(error->description(), description);
    // An unavailable service is never the same as "no secret".
    QCOMPARE(error->serviceUnavailable(), situation == "unavailable" || situation == "no store");
}

void TestKeychainManager::saveFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");

    // D800 is the first half of a surrogate pair and "x" cannot be its second half, so the string
    // has no valid UTF-8 form.
    QTest::newRow("lone surrogate") << "available" << QString(QChar(0xD800)) + "x"
                                    << int(KeychainError::Kind::encodingError) << "String encoding failed";
    QTest::newRow("service unavailable")
        << "unavailable" << "secret" << int(KeychainError::Kind::saveError)
        << QStringLiteral("Keychain save failed: %1").arg(KeychainError::kNotAvailable);
    QTest::newRow("no secret store at all")
        << "no store" << "secret" << int(KeychainError::Kind::saveError)
        << QStringLiteral("Keychain save failed: %1").arg(KeychainError::kNotAvailable);
}

void TestKeychainManager::saveFailures()
{
    QFETCH(QString, situation);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, description);

    if (situation == "unavailable")
        m_store->setUnavailable(true);
    else if (situation == "no store")
        KeychainManager::setStore(nullptr);

    const auto error = failureOf(KeychainManager::save("key", value));
    QVERIFY(error);
    QCOMPARE(int(error->kind()), kind);
    QCOMPARE(error->description(), description);
    // A failed save leaves no entry behind, neither an empty nor a damaged one.
    QVERIFY(!m_store->contains("key"));
}

void TestKeychainManager::removeIgnoresMissingKeys()
{
    await(KeychainManager::save("opensubtitles_jwt", "t"));
    await(KeychainManager::save("opensubtitles_expiry", "e"));
    await(KeychainManager::save("other", "o"));

    // A key that was not saved stands between two existing ones and appears twice: it must not
    // stop the removal of those after it.
    await(KeychainManager::remove({"opensubtitles_jwt", "never_saved", "opensubtitles_expiry", "never_saved"}));
    QVERIFY(!m_store->contains("opensubtitles_jwt"));
    QVERIFY(!m_store->contains("opensubtitles_expiry"));
    QVERIFY(m_store->contains("other"));

    // Nothing is reported, not even when the service is gone.
    m_store->setUnavailable(true);
    // There is no comparison because the check is that await returns: an exception from remove
    // would fail the test.
    await(KeychainManager::remove({"other"}));
    KeychainManager::setStore(nullptr);
    await(KeychainManager::remove({"other"}));
}

QTEST_GUILESS_MAIN(TestKeychainManager)
#include "tst_keychain_manager.moc"
