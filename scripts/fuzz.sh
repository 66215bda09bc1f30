#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (configured with -DORN_BUILD_FUZZ=ON,
# see README.md), each for a bounded time with a fixed seed, starting from its
# seed corpus in fuzz/corpus/. Fails on any crash, leak, hang, sanitizer report
# or allocation beyond the limit; the input that caused it is kept and named.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET ...]
#
# SECONDS defaults to 60 per target; TARGET names (e.g. fuzz_settings) choose
# targets, all of them by default. Targets that need OpenGL get a display
# (Xvfb when none is set). ORN_FUZZ_WORK sets where corpora and findings go
# (default BUILD_DIR/fuzz-work); ORN_FUZZ_JOBS how many targets run at once
# (default: the number of processors).
set -euo pipefail

ORN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "${ORN_ROOT}/scripts/common.sh"

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS] [TARGET ...]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
work="${ORN_FUZZ_WORK:-${build}/fuzz-work}"
jobs="${ORN_FUZZ_JOBS:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "${build}"/fuzz/fuzz_*; do
        [ -x "$program" ] && targets+=("$(basename "$program")")
    done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in ${build}/fuzz" >&2
    exit 2
fi

source "${ORN_ROOT}/scripts/sanitizers/env.sh"
# Leaks are checked after every input (libFuzzer's own check); the one at exit
# would only see what the process keeps for its whole life.
export ASAN_OPTIONS="${ASAN_OPTIONS}:leak_check_at_exit=0"
export LD_PRELOAD_FOR_TARGETS="$(mesa_software_driver)"

# One target: a fresh copy of its seeds, then a bounded run. Prints a summary
# line; returns non-zero when the fuzzer found something.
run_target() {
    local name="$1"
    local short="${name#fuzz_}"
    local corpus="${work}/${short}/corpus"
    local log="${work}/${short}/log.txt"
    rm -rf "${work:?}/${short}"
    mkdir -p "$corpus" "${work}/${short}/findings"
    cp -r "${ORN_ROOT}/fuzz/corpus/${short}/." "$corpus/" 2>/dev/null || true
    local status=0
    (cd "${work}/${short}" &&
        LD_PRELOAD="${LD_PRELOAD_FOR_TARGETS}" "${build}/fuzz/${name}" -seed=1 -max_total_time="$seconds" \
            -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="${work}/${short}/findings/" "$corpus") >"$log" 2>&1 ||
        status=$?
    local runs rate
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    if [ "$status" -ne 0 ]; then
        echo "FAIL ${name}: exit ${status}; log ${log}; input:" "${work}/${short}"/findings/*
        grep -E "ERROR|SUMMARY|runtime error|guarantee broken" "$log" | head -5 | sed 's/^/    /'
        return 1
    fi
    printf 'ok   %-22s %8s runs  %6s exec/s  in %ss\n' "$name" "${runs:-?}" "${rate:-?}" "$seconds"
}
export -f run_target
export build seconds work ORN_ROOT

status=0
printf '%s\n' "${targets[@]}" |
    with_display xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {} || status=$?
exit "$status"
