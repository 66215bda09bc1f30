#!/usr/bin/env bash
# The normal test suite on a busy machine: builds and runs every test of the
# normal build (the first stage of test.sh, without the sanitizer and fuzz
# stages) while two CPU-burning workers (stress-ng --cpu 2) compete for the
# processors. The suite must pass here exactly as on an idle machine: its
# tests step the editor's time themselves and wait for what other threads do
# instead of counting on how fast they run.
#
#   scripts/stress-test.sh
#
# The burners are stopped however the script ends (success, failure, Ctrl+C);
# should the script itself be killed outright, they stop on their own after
# three hours.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_missing_packages "${ORN_STRESS_PACKAGES[@]}"
fetch_font

# The burners and the suite each lead a process group of their own (setsid),
# so one signal reaches every process of either; the script waits for the
# suite in the background, so a signal to the script is acted on at once.
burners=""
suite=""
stop_group() {
    kill -TERM -- "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
stop_all() {
    if [ -n "$suite" ]; then
        stop_group "$suite"
        suite=""
    fi
    if [ -n "$burners" ]; then
        stop_group "$burners"
        burners=""
    fi
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Its messages go to a log (stopping it makes it warn that it "finished
# prematurely"); the log is shown when it ended before the suite did.
burnerLog="$(mktemp)"
setsid stress-ng --cpu 2 --timeout 3h --quiet >"$burnerLog" 2>&1 &
burners=$!
echo "stress-test: stress-ng --cpu 2 running (process group $burners)"

start=$SECONDS
setsid bash -c 'source "$1" && run_normal_suite' bash "${ORN_ROOT}/scripts/common.sh" &
suite=$!
status=0
wait "$suite" || status=$?
suite=""
elapsed=$((SECONDS - start))
if ! kill -0 "$burners" 2>/dev/null; then
    echo "stress-test: stress-ng ended before the suite did; the run was not (all) under load:" >&2
    cat "$burnerLog" >&2
    status=1
fi
stop_all
rm -f "$burnerLog"

printf 'stress-test: build and tests took %dm%02ds under load: %s\n' $((elapsed / 60)) $((elapsed % 60)) \
    "$([ "$status" -eq 0 ] && echo passed || echo FAILED)"
exit "$status"
