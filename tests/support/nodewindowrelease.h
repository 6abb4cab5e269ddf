#pragma once
// The teardown of a fixture that made node windows: they go while the factory and the
// hooks that made them are still there.

namespace testing_support {

// Empties the job queue (its jobs name the windows), unloads every node's window, drops
// every node and destroys the windows the node list left, at once.
void releaseNodeWindows();

} // namespace testing_support
