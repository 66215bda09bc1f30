#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor in ./workspace, which
# holds a copy of Res/ and the user's levels (workspace/Projects).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

install_missing_packages
fetch_font
build_editor

WORKSPACE="${ORN_ROOT}/workspace"
mkdir -p "$WORKSPACE"
cp -r "${ORN_ROOT}/Res" "$WORKSPACE/"
cd "$WORKSPACE"
if [ -z "${DISPLAY:-}" ]; then
    echo "No display found: starting the editor on a virtual display (Xvfb)."
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "${BUILD_DIR}/orn"
fi
exec "${BUILD_DIR}/orn"
