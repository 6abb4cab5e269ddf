#pragma once

namespace testing_support {

// Creates the one QApplication of a test program when there is none yet.
void ensureApplication();
// The same, on an offscreen screen of width x height pixels (a desktop's rather than the
// offscreen platform's small default), when the test program has no application yet and
// runs on the offscreen platform.
void ensureApplicationOnScreen(int width, int height);

} // namespace testing_support
