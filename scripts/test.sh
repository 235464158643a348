#!/usr/bin/env bash
# Builds and runs every test: the normal build (with the Qt tests under the offscreen
# platform), the Debian package installed into a scratch folder, a second build of the core
# under AddressSanitizer and UBSan, the threaded tests (fit, digital, the desktop's worker)
# under ThreadSanitizer, the fuzz targets for a short run; last, the formatting of the lines
# changed since scripts/format-base.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian packages (the program, and the Python module), unpacked into a clean folder and
# run from there.
rm -f build/quelm_*.deb build/python3-quelm_*.deb
cmake --build build --target package >/dev/null
bash tests/package_test.sh build/quelm_*.deb
bash tests/python_package_test.sh build/python3-quelm_*.deb
# The sanitizer runs start with the tests that took longest in the normal run (ctest orders by
# the costs it recorded there), so that the long ones do not begin last and hold up the end.
seed_costs() {
    mkdir -p "$1/Testing/Temporary"
    cp build/Testing/Temporary/CTestCostData.txt "$1/Testing/Temporary/" 2>/dev/null || true
}
# The core under AddressSanitizer and UBSan, in the background beside the ThreadSanitizer
# build and run below (each part leaves cores idle while its last long tests finish); its
# output is shown when it ends.
asan_stage() {
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUELM_SANITIZE=ON -DQUELM_GUI=OFF \
          -DQUELM_BENCH=OFF >/dev/null
    cmake --build build-asan -j "$jobs"
    seed_costs build-asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs"
}
asan_stage >build/asan.log 2>&1 &
asan_pid=$!
trap 'kill "$asan_pid" 2>/dev/null || true' EXIT
# The threaded tests under ThreadSanitizer: the fit and digital tests (the fit's worker pool
# and parallel Jacobian, stopped threaded runs, simulations in several threads at once) and the
# desktop's worker runs (their hand-off to the window's thread, progress, Stop, message boxes,
# failures, a fit), on the offscreen platform. A report fails the test.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELM_TSAN=ON -DQUELM_GUI=ON \
      -DQUELM_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target quelm_thread_tests gui_behaviour_test \
      gui_flow_test gui_simulate_test
seed_costs build-tsan
# The microdisc fit is left out here: its threads are the fit's worker pool that the other fit
# tests run, and its 2-D simulations take over eight minutes under the sanitizer (it runs in
# the normal and the ASan/UBSan builds).
tsan_ctest() {
    TSAN_OPTIONS=halt_on_error=1 "$@" ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
        -E '^FitMicrodisc\.'
}
if ! tsan_ctest 2>&1 | tee build-tsan/ctest.log; then
    # GCC 12's ThreadSanitizer cannot place its shadow memory when the kernel randomises mmap
    # addresses with more bits than it knows ("unexpected memory mapping"); then the tests
    # run again with address-space randomisation off for them.
    grep -q "unexpected memory mapping" build-tsan/ctest.log || exit 1
    tsan_ctest setarch "$(uname -m)" -R
fi
asan_status=0
wait "$asan_pid" || asan_status=$?
trap - EXIT
echo "== AddressSanitizer and UBSan build and run (exit $asan_status):"
cat build/asan.log
[ "$asan_status" -eq 0 ] || exit "$asan_status"
# Every fuzz target for a short run from its seeds, up to six at once (one core each).
FUZZ_SECONDS=${FUZZ_SECONDS:-8} FUZZ_BUILD_JOBS=$jobs bash scripts/fuzz.sh --parallel $((jobs < 6 ? jobs : 6))
# The C++ lines changed since scripts/format-base, against .clang-format (last, so a formatting
# slip never hides a test's result).
bash scripts/check-format.sh
