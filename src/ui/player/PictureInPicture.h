#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// Opens and closes the floating picture-in-picture panel. The player panel
// reaches the panel only through this, so it works before (and without) a
// window implementation: with none registered, `available` is false.
class PictureInPicture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes a controller, shows its panel (which takes the video and posts
    // "pipOpened") and returns it; null when no panel could be opened.
    virtual QObject *open() = 0;
    // Closes `controller`'s panel; it gives the video back and posts "pipClosed".
    virtual void close(QObject *controller) = 0;
    // The panel on screen, whoever opened it; null when none is.
    virtual QObject *current() const = 0;

    // The app's implementation; null until one is registered.
    static PictureInPicture *shared();
    static void setShared(PictureInPicture *pip);
};

// QML face of the registered implementation (`PiP` singleton).
class PictureInPictureAccess : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PiP)
    QML_SINGLETON
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
public:
    explicit PictureInPictureAccess(QObject *parent = nullptr);

    bool available() const { return PictureInPicture::shared() != nullptr; }
    bool isOpen() const;

    Q_INVOKABLE QObject *open();
    Q_INVOKABLE void close(QObject *controller);
    Q_INVOKABLE QObject *current() const;

signals:
    void availableChanged();
    void openChanged();
};

} // namespace kalvane
