#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test: the C++ tests in a plain build, again under
# AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer included) and again under
# ThreadSanitizer, then the browser tests against the plain build in Chromium.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1

failed=0
step() {
  echo "== $1"
  shift
  "$@" || { echo "== FAILED: $*"; failed=$((failed + 1)); }
}

build_and_test() {
  local dir=$1
  shift
  scripts/build.sh "$dir" "$@" && ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
}

step "plain build and C++ tests" build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# fontconfig keeps its parsed configuration until exit; see tests/lsan.supp.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
step "sanitizer build and C++ tests" build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DTESSALY_SANITIZE=ON -DTESSALY_BENCH=OFF
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
# Any race report fails its test; fontconfig's and Pango's own thread are left out, see tests/tsan.supp.
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp"
step "thread sanitizer build and C++ tests" build_and_test build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_TSAN=ON -DTESSALY_BENCH=OFF
unset TSAN_OPTIONS
if [ -d tests/browser ]; then
  step "browser tests" env TESSALY_BIN="$PWD/build/tessaly" node --test --test-concurrency=1 tests/browser/
fi

if ((failed)); then
  echo "$failed test step(s) failed"
  exit 1
fi
echo "all test steps passed"
