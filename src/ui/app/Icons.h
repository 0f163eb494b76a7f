#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// Symbol names used across the screens, mapped to the bundled SVG images.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // qrc URL of the image for `symbol`; a neutral placeholder when unknown.
    Q_INVOKABLE QUrl url(const QString &symbol) const;
    static QString fileFor(const QString &symbol);
};

} // namespace kalvane
