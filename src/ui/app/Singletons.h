/*
 * Hands existing C++ objects to QML: each wrapper names a foreign type, and its create() returns a
 * pointer fetched from elsewhere instead of building one. All of them pass through rootOwned(), so
 * the engine leaves deletion to C++. AppServices must exist before QML first touches the settings,
 * server or source singleton, because its instance is dereferenced directly.
 */
#pragma once

// The shared managers as QML singletons; the composition root owns them.

#include "app/LanguageManager.h"
#include "app/SettingsManager.h"
#include "ui/app/AppServices.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The engine would otherwise treat an object returned from create() as its own and could delete it
// at shutdown. Null passes through unchanged.
template<typename T>
T *rootOwned(T *object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

struct LanguageManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::LanguageManager)
    QML_NAMED_ELEMENT(Lang)
    QML_SINGLETON
public:
    static LanguageManager *create(QQmlEngine *, QJSEngine *) { return rootOwned(LanguageManager::shared()); }
};

struct SettingsManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::SettingsManager)
    QML_NAMED_ELEMENT(SettingsManager)
    QML_SINGLETON
public:
    static SettingsManager *create(QQmlEngine *, QJSEngine *)
    { return rootOwned(AppServices::instance()->settingsManager()); }
};

struct ServerManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::ServerManager)
    QML_NAMED_ELEMENT(ServerManager)
    QML_SINGLETON
public:
    static ServerManager *create(QQmlEngine *, QJSEngine *)
    { return rootOwned(AppServices::instance()->serverManager()); }
};

struct SourceManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::SourceManager)
    QML_NAMED_ELEMENT(SourceManager)
    QML_SINGLETON
public:
    static SourceManager *create(QQmlEngine *, QJSEngine *)
    { return rootOwned(AppServices::instance()->sourceManager()); }
};

} // namespace kalvane
