/*
 * Runs the app's QML in a test process, either the real main window or a piece of QML text, on top
 * of temporary stores. startApp(), show() and installImageFactory() go through createRoot(), which
 * builds the root and the engine once and keeps them, so the clock, the options hook and seeded
 * settings must be in place before the first of these calls. The static functions then search the
 * item tree of a window or take pictures of it.
 */
#include "support/UiHarness.h"

#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "ui/app/PosterCache.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtTest/QTest>

// A statically linked QML module has to be imported by name, or the linker may drop it and "import
// Kalvane" fails.
Q_IMPORT_QML_PLUGIN(KalvanePlugin)

namespace kalvane::test {

UiHarness::UiHarness()
{
    // Once per process: the style cannot change after Controls were loaded.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);
}

UiHarness::~UiHarness()
{
    // The engine goes first: its QML objects may still use the root, and it keeps a plain pointer
    // to the factory. Default member destruction would free the factory before the engine.
    m_engine.reset();
    m_imageFactory.reset();
    m_root.reset();
}

AppRoot *UiHarness::createRoot()
{
    if (!m_root) {
        AppRoot::Options options;
        // The test's own store: what a test writes later reaches the app too.
        options.settingsStore = m_stores.settings.get();
        options.secretStore = &m_stores.secrets;
        options.recordingsFolder = m_stores.dir.filePath(QStringLiteral("IPTV Recordings"));
        options.pinIterations = 1000; // PIN digests stay quick in screen tests
        options.clock = m_clock;
        // Runs last, so a test can override any option set above.
        if (configureRoot)
            configureRoot(options);
        m_root = std::make_unique<AppRoot>(options);
    }
    if (!m_engine)
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    return m_root.get();
}

void UiHarness::installImageFactory(const QString &cacheDirectory)
{
    createRoot();
    m_imageFactory = std::make_unique<ImageNetworkFactory>(cacheDirectory);
    m_engine->setNetworkAccessManagerFactory(m_imageFactory.get());
}

QQuickWindow *UiHarness::startApp(bool waitForRootScreen)
{
    createRoot();
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/app/Main.qml")));
    // Loading from resources is synchronous, so an empty list means that the QML failed to load.
    if (m_engine->rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    // The root screen is made once the splash has been drawn; the window's
    // other parts beside its first frame.
    if (window && waitForRootScreen) {
        // Each wait lasts until the loader's "item" is set, with a limit of 10 s of its own. A
        // name that is not found is skipped.
        for (const char *name : {"rootScreen", "windowParts", "pinOverlay"}) {
            QObject *loader = window->findChild<QObject *>(QString::fromLatin1(name));
            if (loader && !QTest::qWaitFor([&] { return loader->property("item").value<QObject *>() != nullptr; }, 10000))
                return nullptr;
        }
    }
    return window;
}

QQuickWindow *UiHarness::show(const QByteArray &qml, QSize size)
{
    createRoot();
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/harness/View.qml")));
    QObject *object = component.create();
    if (!object) {
        qWarning() << component.errors();
        return nullptr;
    }
    QQuickWindow *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        auto *item = qobject_cast<QQuickItem *>(object);
        window = new QQuickWindow;
        item->setParentItem(window->contentItem());
        item->setSize(size);
        // The visual parent set above does not own the item; the QObject parent does, so the item
        // is deleted with its window.
        object->setParent(window);
    }
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

QImage UiHarness::grab(QQuickWindow *window)
{
    // Let bindings, animations of zero length and image loads settle.
    QTest::qWait(50);
    return window->grabWindow();
}

QString UiHarness::save(const QImage &image, const QString &name)
{
    QString dir = qEnvironmentVariable("KALVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

// Depth first: a child is compared before its own subtree, and that subtree before the next
// sibling. `item` itself is not compared.
QQuickItem *UiHarness::findItem(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

namespace {
QQuickItem *findShown(QQuickItem *item, const QString &objectName)
{
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        // A hidden item hides its whole subtree, so the branch is skipped. Opacity plays no part
        // here, unlike in shownInTree.
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findShown(child, objectName))
            return found;
    }
    return nullptr;
}
} // namespace

QQuickItem *UiHarness::visibleItem(QQuickWindow *window, const QString &objectName)
{
    return window && window->contentItem() ? findShown(window->contentItem(), objectName) : nullptr;
}

namespace {
// Visible, and every parent item visible and not transparent.
bool shownInTree(QQuickItem *item, const QString &text)
{
    // isVisible() already takes the parents into account, but opacity() is the item's own value,
    // so it is tested at each level on the way down.
    if (!item->isVisible() || item->opacity() <= 0)
        return false;
    // Compared by class name because QQuickText is not in Qt's public headers; inherits() also
    // accepts QML types derived from Text.
    if (item->inherits("QQuickText") && item->property("text").toString() == text)
        return true;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (shownInTree(child, text))
            return true;
    return false;
}
} // namespace

bool UiHarness::showsText(QQuickItem *item, const QString &text)
{
    return item && shownInTree(item, text);
}

void seedConnectedServer(SettingsStore *store)
{
    Server s = Server::create("Home", ServerType::m3u, QString(), QDateTime::currentDateTimeUtc());
    s.m3uURL = QStringLiteral("http://127.0.0.1:9/list.m3u");
    s.isAvailable = true;
    s.isConnected = true;
    store->setValue(QString::fromLatin1(ServerManager::serversKey), QString::fromUtf8(serversToJson({s}, false)));
}

void seedLoopbackXtream(SettingsStore *store, const QString &baseUrl)
{
    Server s;
    s.id = QUuid::createUuid();
    s.name = QStringLiteral("Loopback Xtream");
    s.type = ServerType::xtream;
    s.url = baseUrl;
    s.username = QStringLiteral("demo");
    s.password = QStringLiteral("secret");
    // isConnected is not set here, unlike in seedConnectedServer: making the connection is left to
    // the app.
    s.isDefault = true;
    s.isAvailable = true;
    s.lastConnected = QDateTime::currentDateTimeUtc();
    s.lastTested = QDateTime::currentSecsSinceEpoch();
    store->setValue(QString::fromLatin1(ServerManager::serversKey), QString::fromUtf8(serversToJson({s}, true)));
}

} // namespace kalvane::test
