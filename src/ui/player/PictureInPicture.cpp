#include "PictureInPicture.h"

#include "app/NotificationCenter.h"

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
    g_pip = pip;
}

PictureInPictureAccess::PictureInPictureAccess(QObject *parent) : QObject(parent)
{
    auto *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::posted, this, [this](const QString &name, const QVariant &) {
        if (name == QLatin1String("pipOpened") || name == QLatin1String("pipClosed"))
            emit openChanged();
    });
}

bool PictureInPictureAccess::isOpen() const
{
    return current() != nullptr;
}

QObject *PictureInPictureAccess::open()
{
    auto *pip = PictureInPicture::shared();
    return pip ? pip->open() : nullptr;
}

void PictureInPictureAccess::close(QObject *controller)
{
    if (auto *pip = PictureInPicture::shared(); pip && controller)
        pip->close(controller);
}

QObject *PictureInPictureAccess::current() const
{
    auto *pip = PictureInPicture::shared();
    return pip ? pip->current() : nullptr;
}

} // namespace kalvane
