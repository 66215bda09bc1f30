#!/usr/bin/env bash
# Builds and runs every benchmark in bench/ in one go, on a display (Xvfb when
# none is open), keeps each program's table and JSON in build-release/bench-results/
# and ends with the table of the editor's figures beside their peers of the
# same run (scripts/bench_table.py).
#
#   scripts/bench.sh            all benchmark programs
#   scripts/bench.sh --split    also profiles the editor-frame benchmarks under
#                               callgrind (repeatable on a loaded machine; slow:
#                               minutes per benchmark) and splits the main
#                               thread's instructions into the editor's own work
#                               and the software renderer's (scripts/bench_split.py)
#
# Times: Google Benchmark's CPU column is the CPU time of the benchmark's own
# thread (the editor's main thread); llvmpipe's rasterising threads are not
# in it, its vertex processing and triangle set-up on the calling thread are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

split=0
for arg in "$@"; do
    case "$arg" in
        --split) split=1 ;;
        *) echo "usage: $0 [--split]" >&2; exit 2 ;;
    esac
done

install_missing_packages
fetch_font
# A Release build of its own (build-release/), so the figures are the
# program's and the test build in build/ is left as it is.
BENCH_DIR="${ORN_ROOT}/build-release"
cmake -S "$ORN_ROOT" -B "$BENCH_DIR" -DCMAKE_BUILD_TYPE=Release $(compiler_launcher) \
    -DORN_BUILD_TESTS=ON -DORN_BUILD_BENCH=ON >/dev/null
cmake --build "$BENCH_DIR" -j"${ORN_BUILD_JOBS:-4}"

results="${BENCH_DIR}/bench-results"
mkdir -p "$results"

run_benchmarks() {
    for program in "${BENCH_DIR}"/bench/*_bench; do
        local name
        name="$(basename "$program")"
        echo "== ${name}"
        # From their own folder: some find the resources relative to their source file's path as compiled.
        (cd "$(dirname "$program")" &&
            "./${name}" --benchmark_out="${results}/${name}.json" --benchmark_out_format=json) |
            tee "${results}/${name}.txt"
    done
}

# One editor-frame benchmark under callgrind, collecting only its timed frames.
split_frames() {
    local filter="$1" out="${results}/callgrind-${1//[^A-Za-z0-9]/_}"
    rm -f "${out}".out*
    (cd "${BENCH_DIR}/bench" &&
        valgrind --tool=callgrind --separate-threads=yes --collect-atstart=no --toggle-collect='*timedFrame*' \
            --callgrind-out-file="${out}.out" ./frame_ui_bench --benchmark_filter="$filter") >"${out}.log" 2>&1
    # The main thread's profile is the first; the others are the renderer's threads.
    {
        echo "== ${filter}"
        python3 "${ORN_ROOT}/scripts/bench_split.py" "${out}.out-01"
    } | tee "${out}.txt"
}

run_split() {
    for filter in '^BM_FrameBigLevel' '^BM_FrameMapAlone/2000/' '^BM_Frame10000Sprites20Layers' \
                  '^BM_FrameMapAlone/100/' '^BM_FrameMapAlone/500/'; do
        split_frames "$filter"
    done
}

with_display run_benchmarks
if [ "$split" -eq 1 ]; then
    with_display run_split
fi
echo
python3 "${ORN_ROOT}/scripts/bench_table.py" "$results" | tee "${results}/table.txt"
echo "Results in ${results}"
