// Qt Quick Test of the cast buttons' scan rules, over the real composition
// root with a renderer discovery the test drives.
#include "CastUiEnv.h"
#include "support/TempStores.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(KalvanePlugin)

using namespace kalvane;
using namespace kalvane::test;

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        AppRoot::Options options;
        options.settingsStore = m_stores.settings.get();
        options.secretStore = &m_stores.secrets;
        m_env.configure(options, 0.05); // the scan window lasts 0.5 s
        m_root = std::make_unique<AppRoot>(options);
        engine->rootContext()->setContextProperty(QStringLiteral("fakeRenderers"), m_env.renderers);
    }
    void cleanupTestCase() { m_root.reset(); }

private:
    TempStores m_stores;
    CastUiEnv m_env;
    std::unique_ptr<AppRoot> m_root;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_cast_buttons, Setup)
#include "tst_cast_buttons.moc"
