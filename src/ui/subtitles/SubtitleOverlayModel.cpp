/*
 * Turns a stream of subtitle texts into fades. m_current is the text wanted now and m_displayed
 * the one still drawn; setCurrentText compares the two and either shows the text right away or
 * starts a fade-out and leaves the rest to the timer. When the timer fires, runPending completes
 * the swap or the clear using m_current as it is at that moment. A new text restarts or stops the
 * timer, so at most one step is waiting.
 */
#include "SubtitleOverlayModel.h"

#include <algorithm>

namespace kalvane {

SubtitleOverlayModel::SubtitleOverlayModel(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SubtitleOverlayModel::runPending);
}

// Fractions are cut off: 25 ms at scale 0.1 becomes 2 ms.
int SubtitleOverlayModel::scaled(int ms) const { return std::max(0, int(ms * m_timeScale)); }

void SubtitleOverlayModel::setTimeScale(double scale)
{
    if (scale <= 0 || scale == m_timeScale)
        return;
    m_timeScale = scale;
    emit timeScaleChanged();
}

void SubtitleOverlayModel::setDisplayed(const QString &text)
{
    if (m_displayed == text)
        return;
    m_displayed = text;
    emit displayedTextChanged();
}

void SubtitleOverlayModel::setVisible(bool visible, int durationMs)
{
    // The duration is compared too, since it shares visibilityChanged and its readers must hear of
    // a new value.
    if (m_visible == visible && m_fadeDuration == durationMs)
        return;
    m_visible = visible;
    m_fadeDuration = durationMs;
    emit visibilityChanged();
}

void SubtitleOverlayModel::appear()
{
    m_timer.stop();
    m_pending = Pending::none;
    if (!m_current.isEmpty()) {
        setDisplayed(m_current);
        setVisible(true, 0);
    }
}

void SubtitleOverlayModel::setCurrentText(const QString &text)
{
    if (m_current == text)
        return;
    m_current = text;
    emit currentTextChanged();

    if (!text.isEmpty() && text == m_displayed) {
        // Back to what is still drawn (a clear or swap was pending): keep it.
        m_timer.stop();
        m_pending = Pending::none;
        if (!m_visible)
            setVisible(true, scaled(fadeInMs));
        return;
    }
    if (!text.isEmpty() && m_displayed.isEmpty()) {
        m_timer.stop();
        m_pending = Pending::none;
        setDisplayed(text);
        setVisible(true, scaled(fadeInMs));
        return;
    }
    if (!text.isEmpty()) {
        // At scale 1 the fade-out takes 150 ms and the swap comes at 180 ms, so the old text is
        // gone before it is replaced. m_displayed stays unchanged until then.
        setVisible(false, scaled(swapFadeOutMs));
        m_pending = Pending::swap;
        m_timer.start(scaled(swapDelayMs));
        return;
    }
    setVisible(false, scaled(clearFadeOutMs));
    m_pending = Pending::clear;
    m_timer.start(scaled(clearDelayMs));
}

void SubtitleOverlayModel::runPending()
{
    const Pending step = m_pending;
    m_pending = Pending::none;
    if (step == Pending::swap) {
        // The newest text, whatever came in between.
        if (m_current.isEmpty()) {
            setDisplayed(QString());
            return;
        }
        setDisplayed(m_current);
        setVisible(true, scaled(fadeInMs));
    } else if (step == Pending::clear) {
        if (m_current.isEmpty())
            setDisplayed(QString());
    }
}

double SubtitleOverlayModel::textSize(double storedSize, double viewHeight, bool autoScale)
{
    if (!autoScale || viewHeight <= 100)
        return storedSize;
    // 720 is the height at which the stored size applies as it is: size 20 becomes 30 at 1080. The
    // clamp keeps the result between 10 and 80 for that size, and heights up to 100 skip scaling
    // altogether.
    const double size = viewHeight / 720.0 * storedSize;
    return std::clamp(size, 0.5 * storedSize, 4.0 * storedSize);
}

} // namespace kalvane
