#pragma once

#include <QObject>

namespace kalvane {

// Opens and closes the floating picture-in-picture panel. The player panel
// reaches the panel only through this, so it works before (and without) a
// window implementation: with none registered, the panel shows it unavailable.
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

    // The app's implementation; null until one is registered. A change is
    // posted as "pipAvailabilityChanged".
    static PictureInPicture *shared();
    static void setShared(PictureInPicture *pip);
};

} // namespace kalvane
