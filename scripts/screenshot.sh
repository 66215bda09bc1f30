#!/usr/bin/env bash
# Builds the screenshot tool and writes pictures of the editor on a demo level,
# on a virtual display:
#   scripts/screenshot.sh [output.png] [theme 0-2] [font size 12-24]   the README's picture
#   scripts/screenshot.sh --guide [folder]                             the user guide's pictures
#                                                                      (default docs/guide/)
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_missing_packages
fetch_font
cmake -S "$ORN_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(compiler_launcher) >/dev/null
cmake --build "$BUILD_DIR" --target orn_screenshot -j"$(nproc)"

if [ "${1:-}" = "--guide" ]; then
    FOLDER="${2:-${ORN_ROOT}/docs/guide}"
    mkdir -p "$FOLDER"
    # The guide's pictures are 1280 x 880: room for the Tiles section's palette.
    xvfb-run -a -s "-screen 0 1280x1024x24" "${BUILD_DIR}/orn_screenshot" --guide "$FOLDER"
    exit 0
fi

OUTPUT="${1:-${ORN_ROOT}/docs/screenshot.png}"
mkdir -p "$(dirname "$OUTPUT")"
xvfb-run -a -s "-screen 0 1280x720x24" "${BUILD_DIR}/orn_screenshot" "$OUTPUT" "${2:-0}" "${3:-16}"
echo "Wrote $OUTPUT"
