#pragma once

class QWindow;

namespace kalvane::pip {

// Asks an X11 window manager to show `window` on every desktop (EWMH
// "sticky"). prepareSticky before the window maps, makeSticky after; both
// do nothing on other platforms or without xcb.
void prepareSticky(QWindow *window);
void makeSticky(QWindow *window);

} // namespace kalvane::pip
