#pragma once

namespace kalvane {

// By default every thread that allocates (list decoding, the renderer's
// workers, the player's) gets a malloc arena of its own, up to eight per
// core, and what a thread frees stays in its arena, spread thin across
// many of them. Two arenas keep freed memory in few places, where it is
// reused or handed back to the system. Called first in main(), before
// threads start; an arena limit set in the environment is left as it is.
// Returns whether the limit was set.
bool limitHeapArenas();

} // namespace kalvane
