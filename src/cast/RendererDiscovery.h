#pragma once

#include <QObject>
#include <QString>

namespace kalvane {

// Finds renderers that the player itself can send to (libVLC's renderer
// discovery). Items are opaque; each rendererAdded hands the receiver one
// hold, which it gives back with releaseItem().
class RendererDiscovery : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts every discoverer; returns how many started.
    virtual int start() = 0;
    virtual void stop() = 0;
    virtual void releaseItem(void *item) = 0;

signals:
    void rendererAdded(void *item, const QString &name);
    void rendererRemoved(void *item, const QString &name);
};

// Where a renderer item is applied: the shared media player.
class CastRendererSink
{
public:
    virtual ~CastRendererSink() = default;
    // Sets (or clears, with null) the renderer and restarts the current media.
    virtual void setRenderer(void *item) = 0;
    // Gives the local video view its picture back.
    virtual void refreshDrawable() = 0;
};

} // namespace kalvane
