#pragma once

#include "ui/app/AppServices.h"
#include "cast/CastManager.h"
#include "ui/app/Singletons.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The shared cast manager as the QML singleton "CastService".
struct CastManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::CastManager)
    QML_NAMED_ELEMENT(CastService)
    QML_SINGLETON
public:
    static CastManager *create(QQmlEngine *, QJSEngine *)
    {
        return rootOwned(AppServices::instance() ? AppServices::instance()->castManager() : nullptr);
    }
};

} // namespace kalvane
