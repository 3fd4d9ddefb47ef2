// Internal. What happens to a started library when its host ends or unloads it
// without morvexStop. Called once, by the first start.
#pragma once

namespace morvex {

// Arranges for `stop` to run, where that is safe, before the host's own
// objects are torn down, and keeps the library's code loaded for as long as
// its detached threads may run it.
void holdUntilProcessEnds(void (*stop)());

}  // namespace morvex
