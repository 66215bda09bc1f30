#!/usr/bin/env bash
# Builds the Debian packages: a release build in build-package/ (installed
# under /usr), packed by CPack into build-package/orn_<version>_<arch>.deb (the
# editor), liborn-runtime1_... (the shared runtime library) and
# liborn-runtime-dev_... (what games are built with).
# Install the editor with: sudo apt install ./build-package/orn_*.deb
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_missing_packages
fetch_font

PACKAGE_DIR="${ORN_ROOT}/build-package"
cmake -S "$ORN_ROOT" -B "$PACKAGE_DIR" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DORN_BUILD_TESTS=OFF -DORN_BUILD_BENCH=OFF $(compiler_launcher) "$@" >/dev/null
cmake --build "$PACKAGE_DIR" -j"$(nproc)"
(cd "$PACKAGE_DIR" && cpack -G DEB)
ls "$PACKAGE_DIR"/*.deb
