// Qt Quick Test over the settings screen's show and hide rules, with the
// app's composition root on temporary stores and a clock the test moves.

#include "root/AppRoot.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest>

// Runs the QML test cases of the settings screen against one real AppRoot. Qt Quick Test calls the
// Setup slots: the style first, then each QML engine, then the cleanup. The first engine builds
// the stores, the root and the clock, and later engines reuse them. QML reaches the clock as
// testClock, whose advance() moves the same FakeClock that the root was given.
Q_IMPORT_QML_PLUGIN(KalvanePlugin)

using namespace kalvane;

class TestClock : public QObject
{
    Q_OBJECT
public:
    explicit TestClock(test::FakeClock *clock) : m_clock(clock) {}
    Q_INVOKABLE void advance(int ms) { m_clock->advance(ms); }

private:
    test::FakeClock *m_clock;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // Qt Quick Controls takes its style when its QML is first loaded, so the style has to be
    // chosen before an engine exists.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (!m_root) {
            m_stores = std::make_unique<test::TempStores>();
            m_stores->settings->setValue(QStringLiteral("autoTestServers"), false);
            // A subtitle service to log in to, so that its login form shows.
            m_stores->settings->setValue(QStringLiteral("subtitleServiceApiKey"), QStringLiteral("test-key"));
            m_stores->settings->setValue(QStringLiteral("subtitleServiceBaseURL"),
                                         QStringLiteral("http://127.0.0.1:9/api/v1"));
            // The options carry plain pointers into m_stores and m_clock, so both have to outlive
            // m_root.
            AppRoot::Options options;
            options.settingsStore = m_stores->settings.get();
            options.secretStore = &m_stores->secrets;
            options.clock = &m_clock;
            options.pinIterations = 1000;
            options.recordingsFolder = m_stores->dir.filePath(QStringLiteral("rec"));
            m_root = std::make_unique<AppRoot>(options);
            m_testClock = std::make_unique<TestClock>(&m_clock);
        }
        engine->rootContext()->setContextProperty(QStringLiteral("testClock"), m_testClock.get());
    }

    void cleanupTestCase()
    {
        // The root goes before the stores because it was built with pointers into them.
        m_root.reset();
        m_stores.reset();
    }

private:
    test::FakeClock m_clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<test::TempStores> m_stores;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<TestClock> m_testClock;
};

QUICK_TEST_MAIN_WITH_SETUP(settings, Setup)
#include "tst_settings_quick.moc"
