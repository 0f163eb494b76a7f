/*
 * Keeps one selected index into a list model and turns keys, clicks, scroll steps and drags into
 * changes of it. Nearly all changes go through setSelected(), which moves the range of built cards
 * before it signals; the calling method then emits focusReported through report(). Model changes
 * arrive in onSourceChanged(), which updates the count and range first and then clamps the
 * selection. appear() starts the scroll monitor and the timer that hides the controls, and
 * disappear() stops both and returns to the first card.
 */
#include "ui/movies/CarouselController.h"

#include <algorithm>
#include <cmath>

namespace kalvane {

CarouselController::CarouselController(QObject *parent)
    : QObject(parent), m_window(new CarouselWindowModel(this)), m_monitor(new MovieScrollMonitor(this))
{
    // Single shot and restarted by each interaction, so the controls go away 4 seconds after the
    // last one, not at a fixed beat.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(4000);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { setShowUI(false); });
    connect(m_monitor, &MovieScrollMonitor::scrollLeft, this, &CarouselController::movePrevious);
    connect(m_monitor, &MovieScrollMonitor::scrollRight, this, &CarouselController::moveNext);
}

CarouselController::~CarouselController() = default;

void CarouselController::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // The old model's connections go first, or its later row changes would still be applied to the
    // new model's count and range.
    for (const auto &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    m_window->setSource(model);
    if (model) {
        // Rows added or removed after the built cards leave them as they are.
        m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                      [this](const QModelIndex &, int first, int) {
                                          // True only when the change starts inside the built
                                          // cards: with upper() at 9, rows added at 8 count and
                                          // rows added at 9 or later do not.
                                          onSourceChanged(first < m_window->upper());
                                      });
        m_modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                      [this](const QModelIndex &, int first, int) {
                                          onSourceChanged(first < m_window->upper());
                                      });
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this,
                                      [this] { onSourceChanged(true); });
        m_modelConnections << connect(model, &QAbstractItemModel::layoutChanged, this,
                                      [this] { onSourceChanged(true); });
        m_modelConnections << connect(model, &QObject::destroyed, this, [this] { setModel(nullptr); });
    }
    emit modelChanged();
    const int before = m_count;
    // The count must be set before updateRange(), which works from it.
    m_count = model ? model->rowCount() : 0;
    updateRange(true);
    if (m_count != before) {
        emit countChanged();
        emit arrowsChanged();
        if (m_shown)
            clampSelection();
    }
}

void CarouselController::onSourceChanged(bool structural)
{
    const int n = m_model ? m_model->rowCount() : 0;
    // A reset or reorder can keep the same number of rows while their content differs, so the
    // range is refreshed even though no count signal is due.
    if (n == m_count) {
        if (structural)
            updateRange(true);
        return;
    }
    m_count = n;
    updateRange(structural);
    emit countChanged();
    emit arrowsChanged();
    clampSelection();
}

void CarouselController::updateRange(bool reset)
{
    if (reset) {
        // Around the selection as it is about to be clamped, so a shorter list
        // keeps the built cards.
        const int selected = std::clamp(m_selected, 0, std::max(0, m_count - 1));
        const carousel::Range r = carousel::visibleRange(m_count, selected, m_visibleItems);
        m_window->refreshRange(r.lower, r.upper);
        return;
    }
    const carousel::Range r = carousel::visibleRange(m_count, m_selected, m_visibleItems);
    m_window->setRange(r.lower, r.upper);
}

void CarouselController::setCardWidth(double w)
{
    if (w == m_cardWidth || w <= 0)
        return;
    m_cardWidth = w;
    emit geometryChanged();
}

void CarouselController::setCardHeight(double h)
{
    if (h == m_cardHeight || h <= 0)
        return;
    m_cardHeight = h;
    emit geometryChanged();
}

void CarouselController::setVisibleItems(int n)
{
    if (n == m_visibleItems || n < 1)
        return;
    m_visibleItems = n;
    emit geometryChanged();
    updateRange(false);
}

void CarouselController::setUiHideDelayMs(int ms)
{
    if (ms == m_hideTimer.interval())
        return;
    m_hideTimer.setInterval(ms);
    emit uiHideDelayChanged();
}

QVariantMap CarouselController::placement(double p) const
{
    return carousel::placement(p, m_cardWidth, m_cardHeight).toMap();
}

bool CarouselController::isFocusedCard(int index) const
{
    // Once a drag has moved the cards 10 or more either way, the selected card no longer counts as
    // focused, so a click that ends such a drag does not open it.
    return index == m_selected && std::abs(m_dragOffset) < 10;
}

// Does no bounds check, so callers pass an index already limited to the list, or 0 when it is
// empty. The range moves before the signals so that their handlers find the new card's
// surroundings built.
void CarouselController::setSelected(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    updateRange(false);
    emit selectedIndexChanged();
    emit arrowsChanged();
    emit prefetchRequested(m_selected);
}

void CarouselController::setDragOffset(double offset)
{
    if (offset == m_dragOffset)
        return;
    m_dragOffset = offset;
    emit dragOffsetChanged();
}

void CarouselController::setDragging(bool on)
{
    if (on == m_dragging)
        return;
    m_dragging = on;
    emit draggingChanged();
}

void CarouselController::setShowUI(bool on)
{
    if (on == m_showUI)
        return;
    m_showUI = on;
    emit showUIChanged();
}

void CarouselController::restartHideTimer()
{
    m_hideTimer.start();
}

void CarouselController::revealControls()
{
    setShowUI(true);
}

// The test keeps an empty list silent, where the selection is 0 but no such card exists.
void CarouselController::report(int index)
{
    if (index >= 0 && index < m_count)
        emit focusReported(index);
}

void CarouselController::appear()
{
    m_shown = true;
    emit shownChanged();
    setDragging(false);
    setDragOffset(0);
    setShowUI(true);
    if (m_count > 0) {
        setSelected(0);
        report(0);
    }
    m_monitor->start();
    restartHideTimer();
    // Asked for explicitly because setSelected(0) emits nothing when the selection is already 0,
    // as disappear() leaves it.
    emit prefetchRequested(m_selected);
}

void CarouselController::disappear()
{
    m_monitor->stop();
    m_hideTimer.stop();
    m_shown = false;
    emit shownChanged();
    // Back at the first item while off screen, so a kept carousel shows
    // again the way a new one would; nothing is fetched for it meanwhile.
    setDragging(false);
    setDragOffset(0);
    if (m_selected != 0) {
        // Set directly, since setSelected() would also emit prefetchRequested().
        m_selected = 0;
        updateRange(false);
        emit selectedIndexChanged();
        emit arrowsChanged();
    }
}

void CarouselController::movePrevious()
{
    // The selection can lie past the end after the model was replaced while hidden. With card 7
    // selected and 3 cards left, this goes to card 2 instead of stepping to 6.
    if (m_selected >= m_count) {
        clampSelection();
        return;
    }
    if (m_selected == 0)
        return;
    setSelected(m_selected - 1);
    report(m_selected);
    revealControls();
    restartHideTimer();
}

void CarouselController::moveNext()
{
    // Also covers an empty list, where 0 is compared with -1.
    if (m_selected >= m_count - 1)
        return;
    setSelected(m_selected + 1);
    report(m_selected);
    revealControls();
    restartHideTimer();
}

void CarouselController::focusCard(int index)
{
    if (index == m_selected || index < 0 || index >= m_count)
        return;
    setSelected(index);
    report(index);
}

bool CarouselController::keyPressed(int key)
{
    switch (key) {
    case Qt::Key_Left:
        movePrevious();
        return true;
    case Qt::Key_Right:
        moveNext();
        return true;
    // Both keys count as handled even on an empty list. At the target already, they still bring
    // the controls back, unlike the arrow keys at either end.
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_count > 0) {
            const int target = key == Qt::Key_Home ? 0 : m_count - 1;
            if (target != m_selected) {
                setSelected(target);
                report(target);
            }
            revealControls();
            restartHideTimer();
        }
        return true;
    default:
        return false;
    }
}

// Returns true only for a click on the card that is already focused; a click on another card
// selects it and returns false. During a drag the selected card gives false too, and focusCard()
// then ignores it as the current index.
bool CarouselController::clickCard(int index)
{
    if (index < 0 || index >= m_count)
        return false;
    if (isFocusedCard(index))
        return true;
    focusCard(index);
    return false;
}

void CarouselController::hoverChanged(bool inside)
{
    m_monitor->setActive(inside);
    // A hidden carousel (the pointer leaves as it hides) keeps its controls
    // as they are until it shows again: hiding them there would animate
    // cards nobody sees, and every such frame is drawn.
    if (!m_shown)
        return;
    if (inside)
        revealControls();
    // Leaving does not hide the controls at once; it only starts the delay again.
    restartHideTimer();
}

void CarouselController::dragChanged(double translationX, double translationY)
{
    // Mostly vertical movement, and an exact diagonal, is left alone so it does not shift the
    // cards.
    if (std::abs(translationX) <= std::abs(translationY))
        return;
    setDragging(true);
    setDragOffset(carousel::dampedDragOffset(translationX, m_dragOffset));
    revealControls();
    restartHideTimer();
}

void CarouselController::dragEnded(double translationX, double translationY, double velocityX)
{
    // Turns the release speed into a distance, the form in which dragEndSteps() takes momentum.
    dragEndedWithMomentum(translationX, translationY, velocityX * carousel::kMomentumSeconds);
}

void CarouselController::dragEndedWithMomentum(double translationX, double translationY, double momentum)
{
    // Cleared before the direction test, so a drag that ends mostly vertical also leaves the
    // dragging state.
    setDragging(false);
    if (std::abs(translationX) <= std::abs(translationY)) {
        setDragOffset(0);
        return;
    }
    // Must be worked out before the offset is set back to 0 below, as it depends on how far the
    // cards were pulled.
    const int steps = carousel::dragEndSteps(m_dragOffset, momentum, m_cardWidth);
    // From card 1, three steps back give -2, which becomes 0. The outer max also turns the -1 of
    // an empty list into 0.
    const int target = std::max(0, std::min(m_count - 1, m_selected + steps));
    setSelected(target);
    setDragOffset(0);
    if (m_count > 0 && m_shown)
        report(m_selected);
}

// Reports the focus even when the index did not change, because after a list change the same index
// may hold a different item.
void CarouselController::clampSelection()
{
    const int target = m_count == 0 ? 0 : std::min(m_selected, m_count - 1);
    setSelected(target);
    setDragOffset(0);
    if (m_count > 0 && m_shown)
        report(m_selected);
}

// Like clampSelection(), reports card 0 even if it was already selected, but stays silent while
// the carousel is off screen.
void CarouselController::resetSelection()
{
    setSelected(0);
    setDragOffset(0);
    if (m_count > 0 && m_shown)
        report(0);
}

} // namespace kalvane
