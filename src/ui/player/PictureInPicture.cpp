#include "PictureInPicture.h"

#include "app/NotificationCenter.h"

#include <QPointer>

namespace kalvane {

namespace {
QPointer<PictureInPicture> g_pip;
}

PictureInPicture *PictureInPicture::shared()
{
    return g_pip;
}

void PictureInPicture::setShared(PictureInPicture *pip)
{
    if (g_pip == pip)
        return;
    g_pip = pip;
    // Panels on screen enable or disable their button.
    NotificationCenter::instance()->post(QStringLiteral("pipAvailabilityChanged"));
}

} // namespace kalvane
