#pragma once

class QQmlApplicationEngine;

namespace kalvane {

class DetachedPlayerWindowController;

// Makes the detached player window and draws it once unseen as soon as the
// main window's first screen past the splash has been drawn: made before
// that, its building and its own graphics held back the main window's
// first frames. Nothing plays before then.
void prepareDetachedPlayerAfterStart(QQmlApplicationEngine &engine, DetachedPlayerWindowController *detached);

} // namespace kalvane
