#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

namespace kalvane {

// Images rendered once per key and shared by the render threads of every
// window; the cost is counted in KiB.
class SharedImageCache
{
public:
    explicit SharedImageCache(int maxKiB) : m_cache(maxKiB) {}

    template<typename Render>
    QImage get(const QString &key, Render &&render)
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *hit = m_cache.object(key))
            return *hit;
        QImage image = render();
        m_cache.insert(key, new QImage(image), int(image.sizeInBytes() / 1024) + 1);
        return image;
    }

private:
    QMutex m_mutex;
    QCache<QString, QImage> m_cache;
};

} // namespace kalvane
