#!/usr/bin/env bash
# `orn render` against Tiled's tmxrasterizer on the same map at the same size,
# measured side by side in one run: wall time and peak memory of each as a
# whole process (start-up included), best of RUNS, and the ratios.
#   bench/render_vs_tmxrasterizer.sh [BUILD_DIR] [MAP_SIDE] [IMAGE_SIDE] [RUNS]
# Defaults: build, a 500 x 500 map of 16 px tiles, a 2000 px image, 5 runs.
# Needs tmxrasterizer (Debian's tiled), /usr/bin/time and a display (or Xvfb,
# started here through scripts/common.sh's with_display).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SIDE="${2:-500}"
SIZE="${3:-2000}"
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
ZOOM=$(python3 -c "print($WORLD / $SIZE)")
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

run_both() {
    local orn tmx
    tmx="$(QT_QPA_PLATFORM=offscreen measure tmxrasterizer --size "$SIZE" "$WORK/map.tmx" "$WORK/tmx.png")"
    orn="$(measure "$BUILD/orn" render "$WORK/Projects/map.orn" -o "$WORK/orn.png" --size "${SIZE}x${SIZE}" \
        --zoom "$ZOOM" --center "$CENTER")"
    local tiny
    tiny="$(measure "$BUILD/orn" render "$WORK/Projects/map.orn" -o "$WORK/tiny.png" --size 16x16 --zoom 500 \
        --center "$CENTER")"
    local tmxTiny
    tmxTiny="$(QT_QPA_PLATFORM=offscreen measure tmxrasterizer --size 16 "$WORK/map.tmx" "$WORK/tmx-tiny.png")"
    python3 - "$tmx" "$orn" "$tiny" "$tmxTiny" "$SIDE" "$SIZE" <<'PY'
import sys
(tt, tm), (ot, om), (st, sm), (ut, um) = (map(float, a.split()) for a in sys.argv[1:5])
side, size = sys.argv[5], sys.argv[6]
print(f"map {side}x{side} tiles, image {size}x{size} px (best of runs, whole process)")
print(f"  tmxrasterizer  {tt:6.2f} s  {tm / 1024:7.1f} MiB   (16 px image: {ut:5.2f} s, {um / 1024:6.1f} MiB)")
print(f"  orn render     {ot:6.2f} s  {om / 1024:7.1f} MiB   (16 px image: {st:5.2f} s, {sm / 1024:6.1f} MiB)")
print(f"  orn / tmxrasterizer: time {ot / tt:4.2f}, memory {om / tm:4.2f}")
PY
}

if [ -n "${DISPLAY:-}" ]; then
    run_both
else
    source "$ROOT/scripts/common.sh"
    with_display bash -c "$(declare -f measure run_both); WORK='$WORK' BUILD='$BUILD' SIZE='$SIZE' SIDE='$SIDE' RUNS='$RUNS' ZOOM='$ZOOM' CENTER='$CENTER' run_both"
fi
