#pragma once

#include <atomic>

class QQmlApplicationEngine;

namespace kalvane {

class DetachedPlayerWindowController;

// Makes the detached player window and draws it once unseen as soon as the
// main window's first screen past the splash has been drawn: made before
// that, its building and its own graphics held back the main window's
// first frames. Nothing plays before then.
void prepareDetachedPlayerAfterStart(QQmlApplicationEngine &engine, DetachedPlayerWindowController *detached);

// Tells when the first frame synchronised after a change of state has been
// shown. With a render thread, frames synchronised before the change may
// still be swapped after it: their swaps do not count.
// arm() runs on the main thread; synchronized() where the frame is
// synchronised (the main thread waits meanwhile); swapped() where it is
// swapped, and returns true once, for that frame.
class FrameAfterChange
{
public:
    void arm() { m_armed.store(true); }
    void synchronized()
    {
        if (m_armed.load())
            m_syncedAfter.store(true);
    }
    bool swapped() { return m_syncedAfter.load() && !m_told.exchange(true); }

private:
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_syncedAfter{false};
    std::atomic<bool> m_told{false};
};

} // namespace kalvane
