#!/usr/bin/env bash
# `orn render` against Tiled's tmxrasterizer on the same map at the same size,
# measured side by side in one run: wall time and peak memory of each as a
# whole process (start-up included), best of RUNS, and the ratios, as a
# table: one row per image side, and the start-up row (a 16 px image of the
# whole map).
#   bench/render_vs_tmxrasterizer.sh [BUILD_DIR] [MAP_SIDE] [IMAGE_SIDES] [RUNS]
# Defaults: build, a 500 x 500 map of 16 px tiles, images of 2000 and 8000
# px (IMAGE_SIDES is a comma-separated list), 5 runs.
# Needs tmxrasterizer (Debian's tiled) and /usr/bin/time. orn render draws
# this map on the CPU wherever that gives the OpenGL picture exactly (whole
# pixels per tile); the 16 px image (tiles of a thirtieth of a pixel) is
# drawn with OpenGL, under a display or an Xvfb started here through
# scripts/common.sh's with_display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SIDE="${2:-500}"
SIZES="${3:-2000,8000}"
RUNS="${4:-5}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The map twice: a TMX map with a 4-tile tileset, and an ORN level whose one
# tile map holds the same grid on the same strip image.
python3 - "$WORK" "$SIDE" <<'PY'
import os, struct, sys, zlib
work, side = sys.argv[1], int(sys.argv[2])
os.makedirs(f"{work}/Projects/map", exist_ok=True)
def png(path, w, h, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
colours = [(200, 60, 40, 255), (40, 180, 90, 255), (50, 90, 220, 255), (230, 200, 40, 255)]
png(f"{work}/Projects/map/tiles.png", 64, 16,
    lambda x, y: (255, 255, 255, 180) if x % 16 == 0 or y == 0 else colours[x // 16])
tile = lambda x, y: (x * 7 + y * 3 + (x * y) % 5) % 4
rows = ",\n".join(",".join(str(tile(x, y) + 1) for x in range(side)) for y in range(side))
with open(f"{work}/map.tmx", "w") as f:
    f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.8" orientation="orthogonal" '
            f'renderorder="right-down" width="{side}" height="{side}" tilewidth="16" tileheight="16">\n'
            f' <tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="4" columns="4">\n'
            f'  <image source="Projects/map/tiles.png" width="64" height="16"/>\n </tileset>\n'
            f' <layer id="1" name="ground" width="{side}" height="{side}">\n  <data encoding="csv">\n{rows}\n'
            f'</data>\n </layer>\n</map>\n')
cells = " ".join(str(tile(x, y)) for x in range(side) for y in range(side))
with open(f"{work}/Projects/map.orn", "w") as f:
    f.write(f"#1.3\n#texture_loc\n1\n3 Projects/map/tiles.png 0 0\n#other_objects\n1\n"
            f"ground 255 255 255 255 1 0 -1 -1 1 0 2 0 0 0 1 1 0 0 0 16 16 {side} {side} 16 16 {cells} \n")
PY

WORLD=$((SIDE * 16))
CENTER="$((WORLD / 2)),$((WORLD / 2))"

# Best wall time and the peak memory of that run: "seconds KiB".
measure() {
    local best=""
    for _ in $(seq "$RUNS"); do
        local line
        /usr/bin/time -o "$WORK/time.txt" -f "%e %M" "$@" >/dev/null 2>&1
        line="$(tail -n 1 "$WORK/time.txt")"
        if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if float('${line% *}') < float('${best% *}') else 1)"; then
            best="$line"
        fi
    done
    echo "$best"
}

# One row: "side tmx-seconds tmx-KiB orn-seconds orn-KiB".
row() {
    local size="$1" zoom tmx orn
    zoom=$(python3 -c "print($WORLD / $size)")
    tmx="$(QT_QPA_PLATFORM=offscreen measure tmxrasterizer --size "$size" "$WORK/map.tmx" "$WORK/tmx.png")"
    orn="$(measure "$BUILD/orn" render "$WORK/Projects/map.orn" -o "$WORK/orn.png" --size "${size}x${size}" \
        --zoom "$zoom" --center "$CENTER")"
    echo "$size $tmx $orn"
}

run_all() {
    local rows=()
    for size in ${SIZES//,/ } 16; do
        rows+=("$(row "$size")")
    done
    python3 - "$SIDE" "${rows[@]}" <<'PY'
import sys
side = sys.argv[1]
print(f"map {side}x{side} tiles of 16 px; best of runs, whole processes (start-up included)")
print("| image | tmxrasterizer | orn render | orn / tmxrasterizer (time, memory) |")
print("|---|---|---|---|")
for line in sys.argv[2:]:
    size, tt, tm, ot, om = line.split()
    tt, tm, ot, om = float(tt), float(tm), float(ot), float(om)
    label = f"{size} px" if size != "16" else "start-up (16 px)"
    print(f"| {label} | {tt:.2f} s, {tm / 1024:.0f} MiB | {ot:.2f} s, {om / 1024:.0f} MiB | "
          f"{ot / max(tt, 0.005):.2f}, {om / tm:.2f} |")
PY
}

if [ -n "${DISPLAY:-}" ]; then
    run_all
else
    source "$ROOT/scripts/common.sh"
    with_display bash -c "$(declare -f measure row run_all); WORK='$WORK' BUILD='$BUILD' SIZES='$SIZES' SIDE='$SIDE' RUNS='$RUNS' WORLD='$WORLD' CENTER='$CENTER' run_all"
fi
