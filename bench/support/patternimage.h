#pragma once
// A whole page image for a benchmark to write: the tests' pattern image (header only:
// the benchmarks that include it link the device libraries themselves).

#include "tests/support/patternimage.h"

namespace bench_support {

using testing_support::patternImage;

} // namespace bench_support
