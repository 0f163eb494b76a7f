#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The VideoOutput of one video host. A VideoOutput that enters a window
// builds its render resources there (and tears them down when it leaves),
// which blocks the main thread for 100-300 ms. So outputs stay in their
// window: a slot that goes away parks its output, hidden, in the window, and
// the next slot made in that window takes it over. No output ever changes
// window.
class VideoOutputSlot : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // Null while the slot holds no output (before it is in a window).
    Q_PROPERTY(QVideoSink *videoSink READ videoSink NOTIFY videoSinkChanged)
    // VideoOutput.FillMode, handed to the output.
    Q_PROPERTY(int fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)

public:
    explicit VideoOutputSlot(QQuickItem *parent = nullptr);
    ~VideoOutputSlot() override;

    QVideoSink *videoSink() const;
    int fillMode() const { return m_fillMode; }
    void setFillMode(int mode);

    QQuickItem *output() const { return m_output; }
    // Outputs parked in `window`, waiting for a slot.
    static int parkedCount(QQuickWindow *window);

signals:
    void videoSinkChanged();
    void fillModeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void releaseResources() override;

private:
    void take();
    void park();

    QPointer<QQuickItem> m_output;
    int m_fillMode = 1; // PreserveAspectFit
};

} // namespace kalvane
