#!/usr/bin/env bash
# Builds everything (a compiler warning fails the build) and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTS_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
# One time zone and locale for every test (this CMake's test discovery passes one variable only).
export QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C.UTF-8
cd build && ctest --output-on-failure -j"$(nproc)" --timeout 300
