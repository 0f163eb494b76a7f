#include "ui/player/VideoOutputSlot.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcVideoSlot, "kalvane.ui.videoslot", QtWarningMsg)

namespace kalvane {

namespace {

const char kParkedName[] = "kalvaneParkedVideoOutputs";

// The outputs of one window that no slot holds. A child of the window, and
// the QObject parent of every output made there, so they all go with it.
class ParkedOutputs : public QObject
{
public:
    explicit ParkedOutputs(QQuickWindow *window)
        : QObject(window)
    {
        setObjectName(QLatin1String(kParkedName));
    }

    static ParkedOutputs *of(QQuickWindow *window, bool make)
    {
        for (QObject *child : window->children()) {
            if (child->objectName() == QLatin1String(kParkedName))
                if (auto *parked = dynamic_cast<ParkedOutputs *>(child))
                    return parked;
        }
        return make ? new ParkedOutputs(window) : nullptr;
    }

    QList<QPointer<QQuickItem>> outputs;
};

} // namespace

VideoOutputSlot::VideoOutputSlot(QQuickItem *parent)
    : QQuickItem(parent)
{
}

VideoOutputSlot::~VideoOutputSlot()
{
    park();
}

QVideoSink *VideoOutputSlot::videoSink() const
{
    return m_output ? m_output->property("videoSink").value<QVideoSink *>() : nullptr;
}

void VideoOutputSlot::setFillMode(int mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    if (m_output)
        m_output->setProperty("fillMode", mode);
    emit fillModeChanged();
}

int VideoOutputSlot::parkedCount(QQuickWindow *window)
{
    ParkedOutputs *parked = window ? ParkedOutputs::of(window, false) : nullptr;
    if (!parked)
        return 0;
    int count = 0;
    for (const auto &output : parked->outputs)
        count += output ? 1 : 0;
    return count;
}

void VideoOutputSlot::componentComplete()
{
    QQuickItem::componentComplete();
    take();
}

void VideoOutputSlot::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange && data.window)
        take();
}

void VideoOutputSlot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_output)
        m_output->setSize(newGeometry.size());
}

// Called while the slot leaves its window, before its children do: the
// output is moved out of the way and stays in the window.
void VideoOutputSlot::releaseResources()
{
    park();
    QQuickItem::releaseResources();
}

void VideoOutputSlot::take()
{
    QQuickWindow *win = window();
    if (m_output || !win || !isComponentComplete() || !win->contentItem())
        return;
    ParkedOutputs *parked = ParkedOutputs::of(win, true);
    QQuickItem *output = nullptr;
    while (!output && !parked->outputs.isEmpty())
        output = parked->outputs.takeLast();
    if (output) {
        output->setParentItem(this);
    } else {
        QQmlEngine *engine = qmlEngine(this);
        if (!engine)
            return;
        QQmlComponent component(engine);
        component.setData(QByteArrayLiteral("import QtMultimedia\nVideoOutput {}\n"), QUrl());
        QObject *made = component.beginCreate(engine->rootContext());
        output = qobject_cast<QQuickItem *>(made);
        if (!output) {
            qCWarning(lcVideoSlot) << "cannot make a video output:" << component.errorString();
            delete made;
            return;
        }
        QQmlEngine::setObjectOwnership(output, QQmlEngine::CppOwnership);
        output->setParent(parked);
        // Enters the window once, already in place.
        output->setParentItem(this);
        component.completeCreate();
    }
    m_output = output;
    output->setPosition(QPointF(0, 0));
    output->setSize(size());
    output->setProperty("fillMode", m_fillMode);
    output->setVisible(true);
    emit videoSinkChanged();
}

void VideoOutputSlot::park()
{
    QQuickItem *output = m_output;
    if (!output)
        return;
    m_output = nullptr;
    // The host lets go of the sink before anyone else can take it.
    emit videoSinkChanged();
    QQuickWindow *win = output->window();
    // A window being destroyed has no content item left: the output goes
    // with it.
    QQuickItem *content = win ? win->contentItem() : nullptr;
    if (!content) {
        output->setParentItem(nullptr);
        return;
    }
    output->setVisible(false);
    output->setParentItem(content);
    ParkedOutputs::of(win, true)->outputs.append(output);
}

} // namespace kalvane
