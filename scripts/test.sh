#!/usr/bin/env bash
# Sets up, builds and runs every test twice: in build/, then in build-asan/ with
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when either run fails; both always
# run. ZK_SANITIZE=0 skips the second.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

status=0
scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1

if [ "${ZK_SANITIZE:-1}" != 0 ]; then
  scripts/build.sh build-asan -DZK_SANITIZE=ON
  # Memory errors are reported to files, so that those of the programs the tests start, whose
  # stderr the tests keep, are seen too; any report fails the run. Undefined behaviour is
  # reported on stderr (the combined runtime ignores log_path for it) and fails the process.
  # Leak checking is off: Qt and fontconfig keep process-lifetime caches that it reports as
  # leaks unrelated to our code.
  reports="$PWD/build-asan/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:log_path=$reports/asan:log_exe_name=1"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" || status=1
  for report in "$reports"/*; do
    [ -e "$report" ] || continue
    echo "---- ${report##*/}"
    cat "$report"
    status=1
  done
fi
exit "$status"
