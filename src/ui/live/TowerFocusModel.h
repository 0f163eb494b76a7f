#pragma once

#include "ui/live/ChannelRows.h"
#include "ui/live/LiveTimings.h"
#include "ui/live/RowSlotModel.h"
#include "ui/live/RowWindowModel.h"
#include "ui/live/TowerGeometry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The channel tower's focus: a position in the channel list moved one step
// at a time by keys, wheel, drags and the bottom bar, or by a click on a
// card; reports the focused row. QML draws the window around it with the
// geometry functions here.
class TowerFocusModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY focusedIndexChanged)
    Q_PROPERTY(double dragOffset READ dragOffset NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragOffsetChanged)
    Q_PROPERTY(double cardHeight READ cardHeight CONSTANT)
    // The rows around the focus.
    Q_PROPERTY(kalvane::RowWindowModel *windowModel READ windowModel CONSTANT)
    // The cards to build: one per slot, each rebound as the window moves.
    Q_PROPERTY(kalvane::RowSlotModel *slotModel READ slotModel CONSTANT)
public:
    explicit TowerFocusModel(QObject *parent = nullptr);

    QAbstractItemModel *model() const { return m_rows.model(); }
    void setModel(QAbstractItemModel *model);
    int count() const { return m_count; }
    int focusedIndex() const { return m_focused; }
    double dragOffset() const { return m_dragOffset; }
    bool dragging() const { return m_dragging; }
    double cardHeight() const { return m_layout.cardHeight; }
    RowWindowModel *windowModel() const { return m_window; }
    RowSlotModel *slotModel() const { return m_slots; }
    void setTimings(const BrowserTimings &t) { m_timings = t; m_ownTimings = true; }

    // The list index a slot (0..visibleCount-1, middle = focus) shows, -1 for none.
    Q_INVOKABLE int indexForSlot(int slot) const;
    tower::Window window() const { return tower::window(m_focused, m_count, m_layout.visibleCount); }

    // The tower came on screen: reports the channel at the focus.
    Q_INVOKABLE void start();
    // The tower left the screen: reports nothing more, and the focus goes
    // back to the first channel for its next showing.
    Q_INVOKABLE void stop();
    // Steps; false when the focus stayed.
    Q_INVOKABLE bool stepUp();
    Q_INVOKABLE bool stepDown();
    // PageUp/PageDown (a tower's height of cards) and Home/End: the focus
    // moves by `delta` rows, kept inside the list.
    Q_INVOKABLE bool jump(int delta);
    Q_INVOKABLE int pageSize() const { return m_layout.visibleCount; }
    // Return: selects the focused channel. Keys are always taken.
    Q_INVOKABLE bool activate();
    Q_INVOKABLE void click(int index);
    // One wheel event (pixel and angle deltas of the vertical axis).
    Q_INVOKABLE void wheel(double pixelDeltaY, double angleDeltaY);
    Q_INVOKABLE void dragUpdate(double translationY);
    Q_INVOKABLE void dragEnd(double translationY, double velocityY);

    // Geometry of a card at distance d (fractional while springing).
    Q_INVOKABLE double cardWidth(double towerWidth, double d) const { return tower::cardWidth(towerWidth, d); }
    Q_INVOKABLE double offsetY(double d, double drag) const { return tower::offsetY(m_layout, d, drag); }
    Q_INVOKABLE double scaleAt(double d) const { return tower::scale(d); }
    Q_INVOKABLE double opacityAt(double d) const { return tower::opacity(d); }
    Q_INVOKABLE double blurAt(double d) const { return tower::blur(d); }
    Q_INVOKABLE double tiltAt(double d) const { return tower::tilt(d); }
    Q_INVOKABLE double zAt(double d) const { return tower::stacking(d); }
    Q_INVOKABLE double selectedTilt(double drag) const { return tower::selectedTilt(drag); }

signals:
    void modelChanged();
    void countChanged();
    void focusedIndexChanged();
    void dragOffsetChanged();
    // The channel at the focus, -1 when there is none (empty list).
    void focusReported(int row);
    void selected(int row);

private:
    void setFocused(int index);
    void listChanged();
    void reportIfChanged();
    void updateWindow();
    const BrowserTimings &timings() const { return m_ownTimings ? m_timings : LiveTimings::shared()->timings(); }

    ChannelRows m_rows;
    RowWindowModel *m_window = nullptr;
    RowSlotModel *m_slots = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    tower::Layout m_layout;
    BrowserTimings m_timings;
    bool m_ownTimings = false;
    int m_count = 0;
    int m_focused = 0;
    double m_dragOffset = 0;
    bool m_dragging = false;
    bool m_started = false;
    QString m_reportedId; // the channel last reported, empty for none
};

} // namespace kalvane
