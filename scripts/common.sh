#!/usr/bin/env bash
# Shared by run.sh and test.sh: install what is missing, fetch the font, build.
set -euo pipefail

ORN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ORN_ROOT}/build"

# Debian packages the build, the tests and the editor need (tiled: its example
# maps and its own reader check what the TMX import and export make of them).
ORN_PACKAGES=(build-essential cmake pkg-config libsfml-dev libimgui-dev libstb-dev
              libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev zlib1g-dev libcurl4-openssl-dev xvfb xauth xdotool x11-utils clang
              libclang-rt-dev libx11-dev dpkg-dev desktop-file-utils libxml2-utils shared-mime-info groff-base
              tiled libcli11-dev nlohmann-json3-dev glslang-tools libpng-dev lintian appstream openssl python3 python3-jsonschema)
# What scripts/stress-test.sh needs besides: the CPU burner.
ORN_STRESS_PACKAGES=(stress-ng)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs what is missing of ORN_PACKAGES and of the packages named as arguments.
install_missing_packages() {
    local missing=()
    local wanted=("${ORN_PACKAGES[@]}" "$@")
    if ! command -v npm >/dev/null 2>&1; then
        wanted+=(npm)
    fi
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# The UI font ships in the npm package @expo-google-fonts/montserrat.
fetch_font() {
    local target="${ORN_ROOT}/Res/Montserrat.ttf"
    if [ -s "$target" ]; then
        return
    fi
    echo "Fetching the Montserrat font from npm"
    local tmp
    tmp="$(mktemp -d)"
    (cd "$tmp" && npm pack --silent @expo-google-fonts/montserrat@0.4.2 >/dev/null &&
        tar xzf expo-google-fonts-montserrat-0.4.2.tgz package/400Regular/Montserrat_400Regular.ttf)
    cp "$tmp/package/400Regular/Montserrat_400Regular.ttf" "$target"
    rm -rf "$tmp"
}

# ccache, when installed, lets rebuilds of unchanged sources (another checkout,
# a cleaned build folder) skip the compiler.
compiler_launcher() {
    if command -v ccache >/dev/null 2>&1; then
        echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
}

build_editor() {
    cmake -S "$ORN_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(compiler_launcher) "$@" >/dev/null
    cmake --build "$BUILD_DIR" -j"$(nproc)"
}

# Runs "$@" with a display: the current one, or a private Xvfb started here
# on a display number it picks free itself. Either must answer (checked once,
# waiting for a new server as long as it takes to come up, at most a minute);
# otherwise nothing runs and the reason is given, rather than every test
# failing to open its window.
with_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        "$@"
        return
    fi
    local announced
    announced="$(mktemp)"
    # -displayfd: the server writes its display number there once it accepts
    # clients. -noreset: with the default, the server resets whenever its last
    # client leaves, and a client connecting during that reset is dropped (a
    # test that closes its last window and opens another would fail at random).
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -maxclients 2048 -noreset 3>"$announced" \
        >/dev/null 2>&1 &
    local xvfb=$!
    local display=""
    local deadline=$((SECONDS + 60))
    until [ -n "$display" ] && DISPLAY="$display" xdpyinfo >/dev/null 2>&1; do
        if [ -z "$display" ] && grep -qx '[0-9][0-9]*' "$announced"; then
            display=":$(head -n 1 "$announced")"
            continue
        fi
        if ! kill -0 "$xvfb" 2>/dev/null; then
            echo "with_display: Xvfb exited before it answered" >&2
            wait "$xvfb" 2>/dev/null || true
            rm -f "$announced"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "with_display: Xvfb${display:+ on $display} did not answer within 60 seconds" >&2
            kill "$xvfb" 2>/dev/null || true
            wait "$xvfb" 2>/dev/null || true
            rm -f "$announced"
            return 1
        fi
        sleep 0.1
    done
    rm -f "$announced"
    local status=0
    DISPLAY="$display" "$@" || status=$?
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    return "$status"
}

# The normal test suite: build with the tests, then run every test once under
# a display. No test is tried a second time: one that fails only sometimes is
# a fault to find.
run_normal_suite() {
    build_editor -DORN_BUILD_TESTS=ON
    (cd "$BUILD_DIR" && with_display ctest --output-on-failure -j2 --timeout 600)
}
