#pragma once

#include <QObject>
#include <QString>

namespace kalvane {

struct Notification
{
    QString identifier;
    QString title;
    QString body;
    bool sound = true;
    int delayMs = 0; // shown after this long, once
};

// Local desktop notifications.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Hands the request over without waiting for the outcome; never fails.
    virtual void post(const Notification &notification) = 0;
};

// org.freedesktop.Notifications on the session bus. Does nothing when no
// notification service answers.
class DBusNotifier final : public Notifier
{
    Q_OBJECT
public:
    using Notifier::Notifier;
    void post(const Notification &notification) override;

    static QString appName();
};

} // namespace kalvane
