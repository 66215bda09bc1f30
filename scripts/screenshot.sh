#!/usr/bin/env bash
# Builds the screenshot tool and writes a picture of the editor on a demo level,
# on a virtual display: scripts/screenshot.sh [output.png] [theme 0-2] [font size 12-24]
set -euo pipefail
source "$(dirname "$0")/common.sh"

OUTPUT="${1:-${ORN_ROOT}/docs/screenshot.png}"
mkdir -p "$(dirname "$OUTPUT")"
install_missing_packages
fetch_font
cmake -S "$ORN_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target orn_screenshot -j"$(nproc)"
xvfb-run -a -s "-screen 0 1280x720x24" "${BUILD_DIR}/orn_screenshot" "$OUTPUT" "${2:-0}" "${3:-16}"
echo "Wrote $OUTPUT"
