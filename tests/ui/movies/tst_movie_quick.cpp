// Qt Quick Test over the movie views, with the app's composition root on
// temporary stores and the loopback Xtream fixture as the current source.
#include "app/Clock.h"
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "root/AppRoot.h"
#include "sources/SourceManager.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"
#include "MovieServer.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(KalvanePlugin)

using namespace kalvane;

// The real time, which a test may move on at once: the player drops a play
// that follows the one before within half a second, and the test before may
// just have played.
class SteppingClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc().addMSecs(m_offsetMs); }
    void advance(qint64 ms) { m_offsetMs += ms; }

private:
    qint64 m_offsetMs = 0;
};

// What the QML tests ask of the C++ side.
class Fixture : public QObject
{
    Q_OBJECT
public:
    Fixture(test::MovieServer *server, SettingsStore *store, SourceManager *sources, SteppingClock *clock)
        : m_server(server), m_store(store), m_sources(sources), m_clock(clock) {}

    // A play now is a new request, whatever an earlier test played.
    Q_INVOKABLE void passPlayDebounce() { m_clock->advance(1000); }

    // The favourite movie keys as stored.
    Q_INVOKABLE QStringList storedFavorites() const
    {
        return m_store->value(QStringLiteral("favMov_") + m_sources->favoritesSourceKey()).toStringList();
    }
    Q_INVOKABLE QString favoriteKey(int streamId) const
    {
        return QStringLiteral("fav_mov_") + m_sources->favoritesSourceKey() + QLatin1Char('_')
            + QString::number(streamId);
    }
    // Requests for a movie's stream (a play request reached the server).
    Q_INVOKABLE int streamRequests(int streamId) const
    {
        return m_server->server.requestCount(QStringLiteral("/movie/demo/secret/%1.mp4").arg(streamId));
    }

private:
    test::MovieServer *m_server;
    SettingsStore *m_store;
    SourceManager *m_sources;
    SteppingClock *m_clock;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (!m_root) {
            m_server = std::make_unique<test::MovieServer>();
            m_stores = std::make_unique<test::TempStores>();
            AppRoot::Options options;
            options.settingsStore = m_stores->settings.get();
            options.secretStore = &m_stores->secrets;
            options.pinIterations = 1000;
            options.clock = &m_clock;
            m_root = std::make_unique<AppRoot>(options);
            SourceManager *sources = m_root->sourceManager();
            sources->switchSource(UserSource::create(
                QStringLiteral("Fixture"),
                SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), m_server->server.baseUrl()),
                QDateTime::currentDateTimeUtc()));
            test::await(sources->loadContent());
            m_fixture = std::make_unique<Fixture>(m_server.get(), m_stores->settings.get(), sources, &m_clock);
        }
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }

    void cleanupTestCase()
    {
        m_fixture.reset();
        m_root.reset();
        m_stores.reset();
        m_server.reset();
    }

private:
    SteppingClock m_clock;
    std::unique_ptr<test::MovieServer> m_server;
    std::unique_ptr<test::TempStores> m_stores;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(movie_quick, Setup)
#include "tst_movie_quick.moc"
