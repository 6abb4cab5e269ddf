#pragma once
// The job kind of the tests' own job targets: any number, as the test posts it.

namespace testing_support {

enum class TestJob : int {};

constexpr TestJob testJob(int n) { return TestJob{n}; }

} // namespace testing_support
