#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace kalvane {

// Plain-named notifications between subsystems ("categoriesDidLoad",
// "playerSettingsChanged", ...), always delivered on the main thread.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static NotificationCenter *instance();

    Q_INVOKABLE void post(const QString &name, const QVariant &payload = {});

signals:
    void posted(const QString &name, const QVariant &payload);
};

} // namespace kalvane
