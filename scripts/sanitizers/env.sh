#!/usr/bin/env bash
# Settings of the sanitizer and fuzz runs; sourced by test.sh and scripts/fuzz.sh.
ORN_SANITIZERS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Any finding ends the program with a failure; leaks are reported.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:suppressions=${ORN_SANITIZERS_DIR}/asan.supp"
export LSAN_OPTIONS="suppressions=${ORN_SANITIZERS_DIR}/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=${ORN_SANITIZERS_DIR}/tsan.supp:second_deadlock_stack=1:exitcode=66"

# Prints the path of Mesa's software OpenGL driver (the one Xvfb gives), or
# nothing. Programs run with it preloaded keep it loaded until they end; it is
# otherwise unloaded at exit, before LeakSanitizer's check, which then reports
# the driver's own leftovers from an unknown module that no suppression can
# name (and ThreadSanitizer stops when a library its suppressions name goes).
mesa_software_driver() {
    local candidate
    for candidate in /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
        if [ -e "$candidate" ]; then
            echo "$candidate"
            return
        fi
    done
}
