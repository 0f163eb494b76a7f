#pragma once

// The server export and import manager as a QML singleton; the composition
// root owns it.

#include "ui/app/AppServices.h"
#include "sources/ServerExportImportManager.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

struct ServerExportImportForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::ServerExportImportManager)
    QML_NAMED_ELEMENT(ServerSync)
    QML_SINGLETON
public:
    static ServerExportImportManager *create(QQmlEngine *, QJSEngine *)
    {
        ServerExportImportManager *m = AppServices::instance()->serverExportImportManager();
        QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
        return m;
    }
};

} // namespace kalvane
