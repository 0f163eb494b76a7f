/*
 * Makes two existing C++ objects available to QML by name. The engine calls create() when it first
 * needs a singleton, and create() fetches the object from AppServices instead of building one, so
 * AppServices must be ready by then.
 */
#pragma once

// Parental control and its PIN overlay as QML singletons; the composition root owns them.

#include "ui/app/AppServices.h"
#include "parental/PINOverlayManager.h"
#include "parental/ParentalControlManager.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

struct ParentalControlManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::ParentalControlManager)
    QML_NAMED_ELEMENT(ParentalControlManager)
    QML_SINGLETON
public:
    static ParentalControlManager *create(QQmlEngine *, QJSEngine *)
    {
        ParentalControlManager *m = AppServices::instance()->parentalControlManager();
        // Without this the engine could take ownership and delete an object that C++ still uses.
        QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
        return m;
    }
};

struct PINOverlayManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::PINOverlayManager)
    QML_NAMED_ELEMENT(PINOverlayManager)
    QML_SINGLETON
public:
    static PINOverlayManager *create(QQmlEngine *, QJSEngine *)
    {
        // The overlay is reached through the manager, so both singletons belong to the same
        // instance.
        PINOverlayManager *o = AppServices::instance()->parentalControlManager()->overlay();
        QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
        return o;
    }
};

} // namespace kalvane
