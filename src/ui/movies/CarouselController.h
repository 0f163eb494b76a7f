#pragma once

#include "ui/movies/CarouselLayout.h"
#include "ui/movies/CarouselWindowModel.h"
#include "ui/movies/MovieScrollMonitor.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The state of a fanned carousel over a filtered list: the selection, the
// drag offset, which cards are built (a window of at most 13 rows), whether
// the controls show, and the moves (steps, clicks, drags, wheel). Whatever
// the list is of, the owner hears `focusReported` when an item becomes the
// focused one and `prefetchRequested` when the selection settles somewhere.
// Movies and series both use it.
class CarouselController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(double dragOffset READ dragOffset NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY draggingChanged)
    Q_PROPERTY(bool showUI READ showUI NOTIFY showUIChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY arrowsChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY arrowsChanged)
    Q_PROPERTY(double cardWidth READ cardWidth WRITE setCardWidth NOTIFY geometryChanged)
    Q_PROPERTY(double cardHeight READ cardHeight WRITE setCardHeight NOTIFY geometryChanged)
    Q_PROPERTY(int visibleItems READ visibleItems WRITE setVisibleItems NOTIFY geometryChanged)
    Q_PROPERTY(int uiHideDelayMs READ uiHideDelayMs WRITE setUiHideDelayMs NOTIFY uiHideDelayChanged)
    Q_PROPERTY(kalvane::CarouselWindowModel *window READ window CONSTANT)
    Q_PROPERTY(kalvane::MovieScrollMonitor *scrollMonitor READ scrollMonitor CONSTANT)
    Q_PROPERTY(bool isShown READ isShown NOTIFY shownChanged)
public:
    explicit CarouselController(QObject *parent = nullptr);
    ~CarouselController() override;

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    int count() const { return m_count; }
    int selectedIndex() const { return m_selected; }
    double dragOffset() const { return m_dragOffset; }
    bool isDragging() const { return m_dragging; }
    bool showUI() const { return m_showUI; }
    bool hasPrevious() const { return m_selected >= 1 && m_count > 0; }
    bool hasNext() const { return m_selected < m_count - 1; }
    double cardWidth() const { return m_cardWidth; }
    void setCardWidth(double w);
    double cardHeight() const { return m_cardHeight; }
    void setCardHeight(double h);
    int visibleItems() const { return m_visibleItems; }
    void setVisibleItems(int n);
    int uiHideDelayMs() const { return m_hideTimer.interval(); }
    void setUiHideDelayMs(int ms);
    CarouselWindowModel *window() const { return m_window; }
    MovieScrollMonitor *scrollMonitor() const { return m_monitor; }
    bool isShown() const { return m_shown; }
    bool isHideTimerActive() const { return m_hideTimer.isActive(); }

    // Placement of a card at relative position p (see carousel::placement).
    Q_INVOKABLE QVariantMap placement(double p) const;
    // Whether the card at `index` is drawn as focused.
    Q_INVOKABLE bool isFocusedCard(int index) const;

    // On screen: starts at the first item with the controls shown, wheel
    // paging and the hide timer.
    Q_INVOKABLE void appear();
    // Off screen: wheel paging and the hide timer stop, nothing is reported,
    // and the selection goes back to the first item.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void movePrevious();
    Q_INVOKABLE void moveNext();
    // Focuses the card at `index`.
    Q_INVOKABLE void focusCard(int index);
    // Left and Right step, Home and End go to the ends; false for other
    // keys, which the caller leaves to others.
    Q_INVOKABLE bool keyPressed(int key);
    // A single click on the card at `index`: a side card comes to the focus;
    // on the focused card it returns true, and the caller opens or plays it.
    Q_INVOKABLE bool clickCard(int index);
    Q_INVOKABLE void hoverChanged(bool inside);
    // A drag in progress (translation since it began) and its end, with the
    // horizontal release velocity in points per second.
    Q_INVOKABLE void dragChanged(double translationX, double translationY);
    Q_INVOKABLE void dragEnded(double translationX, double translationY, double velocityX);
    // The same end with the predicted travel beyond the release point given.
    void dragEndedWithMomentum(double translationX, double translationY, double momentum);
    // Keeps the selection inside the list (run on every change of its size).
    Q_INVOKABLE void clampSelection();
    // Back to the first item, reported (the list was narrowed anew).
    Q_INVOKABLE void resetSelection();

signals:
    void modelChanged();
    void countChanged();
    void selectedIndexChanged();
    void dragOffsetChanged();
    void draggingChanged();
    void showUIChanged();
    void arrowsChanged();
    void geometryChanged();
    void uiHideDelayChanged();
    void shownChanged();
    // The item at `index` became the focused one (also again after a drag
    // springs back or the list changes size).
    void focusReported(int index);
    // The selection moved to (or appeared at) `index`: load what lies near it.
    void prefetchRequested(int index);

private:
    void setSelected(int index);
    void setDragOffset(double offset);
    void setDragging(bool on);
    void setShowUI(bool on);
    void restartHideTimer();
    void revealControls();
    void report(int index);
    void updateRange(bool reset);
    void onSourceChanged(bool structural);

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    CarouselWindowModel *m_window;
    MovieScrollMonitor *m_monitor;
    QTimer m_hideTimer;
    int m_count = 0;
    int m_selected = 0;
    double m_dragOffset = 0;
    bool m_dragging = false;
    bool m_showUI = true;
    bool m_shown = false;
    double m_cardWidth = 180;
    double m_cardHeight = 270;
    int m_visibleItems = 9;
};

} // namespace kalvane
