#!/usr/bin/env bash
# Installs what is missing (Xvfb included), builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

install_missing_packages
fetch_font
run_normal_suite

# ---- The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# with clang; the same build holds the fuzz targets (run last).
source "${ORN_ROOT}/scripts/sanitizers/env.sh"
SANITIZE_DIR="${ORN_ROOT}/build-sanitize"
cmake -S "$ORN_ROOT" -B "$SANITIZE_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DORN_SANITIZE=address,undefined -DORN_BUILD_FUZZ=ON -DORN_BUILD_TESTS=ON -DORN_BUILD_BENCH=OFF >/dev/null
cmake --build "$SANITIZE_DIR" -j"$(nproc)"
cd "$SANITIZE_DIR"
# The installation tests ran in the normal stage: here the installed library
# would be an instrumented one that a game's plain build cannot link.
with_display env LD_PRELOAD="$(mesa_software_driver)" ctest --output-on-failure -j2 --timeout 900 -LE '^test_install$'

# ---- The threaded tests (particle systems and their workers, the Files
# panel's thumbnail worker, the reading of large levels and maps on a worker,
# and the editor tests of them) with ThreadSanitizer.
TSAN_DIR="${ORN_ROOT}/build-tsan"
cmake -S "$ORN_ROOT" -B "$TSAN_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DORN_SANITIZE=thread -DORN_BUILD_TESTS=ON -DORN_BUILD_BENCH=OFF >/dev/null
cmake --build "$TSAN_DIR" -j"$(nproc)" --target test_particles test_files test_app orn
cd "$TSAN_DIR"
with_display env LD_PRELOAD="$(mesa_software_driver)" \
    ctest --output-on-failure -j2 --timeout 900 -L '^(test_particles|test_files)$'
with_display env LD_PRELOAD="$(mesa_software_driver)" \
    ctest --output-on-failure -j2 --timeout 900 -L '^test_app$' -R '^(Particles/)?Particle|^Files|^LongWork'

# ---- Every fuzz target for about a minute, with a fixed seed.
"${ORN_ROOT}/scripts/fuzz.sh" "$SANITIZE_DIR" 60
