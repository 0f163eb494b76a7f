#pragma once

#include "root/AppRoot.h"
#include "support/TempStores.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>
#include <memory>

namespace kalvane::test {

// Starts the app's QML (or any QML of the module) with temporary stores,
// on the platform in use (Xvfb or offscreen), and takes screenshots.
class UiHarness
{
public:
    UiHarness();
    ~UiHarness();

    TempStores &stores() { return m_stores; }
    // Adjusts the root's options before createRoot() builds it.
    std::function<void(AppRoot::Options &)> configureRoot;
    AppRoot *root() const { return m_root.get(); }
    QQmlApplicationEngine &engine() { return *m_engine; }

    // Creates the composition root (settings written before this call apply).
    AppRoot *createRoot();
    // The clock the root is made with (before createRoot); the system clock otherwise.
    void setClock(Clock *clock) { m_clock = clock; }
    // Images through the app's network factory (http/https only, cached in
    // `cacheDirectory`); call before startApp or show.
    void installImageFactory(const QString &cacheDirectory);
    // Loads the app's main window; returns it once it is exposed and, unless
    // told not to, once the root screen made under the splash is there.
    QQuickWindow *startApp(bool waitForRootScreen = true);
    // Loads `qml` text (which may import Kalvane) into a window of `size`.
    QQuickWindow *show(const QByteArray &qml, QSize size = QSize(1280, 800));

    // Renders the window and returns its picture.
    static QImage grab(QQuickWindow *window);
    // Saves a picture under the test output folder (KALVANE_SCREENSHOT_DIR or
    // the working folder) and returns the path.
    static QString save(const QImage &image, const QString &name);

    // Finds an object by objectName below the window's content. Items that
    // QML declared in the window belong to the window object, not to its
    // content item, so both trees are searched.
    template<typename T = QObject>
    static T *find(QQuickWindow *window, const QString &objectName)
    {
        if (T *found = window->contentItem()->template findChild<T *>(objectName))
            return found;
        if (T *found = window->template findChild<T *>(objectName))
            return found;
        return qobject_cast<T *>(findItem(window->contentItem(), objectName));
    }
    // Searches the visual tree (child items) below `item`.
    static QQuickItem *findItem(QQuickItem *item, const QString &objectName);
    // The first item of that name in the window's visual tree that is shown:
    // hidden copies (a toolbar kept for another tab, a screen being let go)
    // are passed over.
    static QQuickItem *visibleItem(QQuickWindow *window, const QString &objectName);

    // True when some visible Text in the visual tree below `item` shows
    // exactly `text`.
    static bool showsText(QQuickItem *item, const QString &text);

private:
    TempStores m_stores;
    Clock *m_clock = nullptr;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQmlNetworkAccessManagerFactory> m_imageFactory; // outlives the engine
};

// A playlist server marked connected, so the app opens on the main window.
void seedConnectedServer(SettingsStore *store);

// The default Xtream server at `baseUrl` (user "demo"), available and
// connected before, so the app connects to it at start.
void seedLoopbackXtream(SettingsStore *store, const QString &baseUrl);

// The first shown item of that name (see UiHarness::visibleItem).
inline QQuickItem *visibleItem(QQuickWindow *window, const QString &objectName)
{
    return UiHarness::visibleItem(window, objectName);
}

// The centre of `item` in scene coordinates, where a click lands on it.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace kalvane::test
