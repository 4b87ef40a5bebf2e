#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite; runs it again in
# a Release build; then tests the Windows backend under Wine, and the storage
# again against plain SQLite.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install_deps.sh"
# TEMPOVIA_JOBS caps the build and test jobs on a machine shared with other work.
jobs="${TEMPOVIA_JOBS:-$(nproc)}"

# Main build: SQLCipher, Debug, ASan + UBSan. The test builds link the core
# as a shared library, which keeps them small on disk.
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEMPOVIA_SANITIZE=ON -DTEMPOVIA_SHARED_CORE=ON
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"

# ---------------------------------------------------------------------------
# Release: the whole suite once more, optimised and without sanitizers, so
# that what only a build type brings shows up (inlining across libraries,
# undefined behaviour the optimiser uses, timing). The layers are shared, as
# in the main build, to keep the tree small.
release="$here/build-test-release"
cmake -S "$here" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPOVIA_SHARED_CORE=ON
cmake --build "$release" --parallel "$jobs"
ctest --test-dir "$release" --output-on-failure --parallel "$jobs"

# ---------------------------------------------------------------------------
# Windows backend: the Qt-free platform layer cross-compiled with mingw-w64
# and its tests run under Wine (private prefix in build-win32, no display).
# Each test program ends with "N passed, N failed".
win_build="$here/build-win32"
cmake -S "$here/tests/win32" -B "$win_build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake"
cmake --build "$win_build" --parallel "$jobs"
ctest --test-dir "$win_build" --output-on-failure

# ---------------------------------------------------------------------------
# Plain-SQLite build instead of SQLCipher (no sanitizers). Only the
# storage core differs between the two, so only its tests run here: they
# check that this build warns about the engine and refuses every password.
plain="$here/build-test-plain"
cmake -S "$here" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEMPOVIA_USE_SQLCIPHER=OFF -DTEMPOVIA_SHARED_CORE=ON
cmake --build "$plain" --parallel "$jobs" --target storage_tests
ctest --test-dir "$plain" --output-on-failure --parallel "$jobs" -L storage

# ---------------------------------------------------------------------------
# ThreadSanitizer: the tracking engine driven from all its threads at once
# (tracker, REST-like, GUI-like, screen-lock listener). A build of just that test.
tsan="$here/build-tsan"
cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEMPOVIA_TSAN=ON -DTEMPOVIA_SHARED_CORE=ON
cmake --build "$tsan" --parallel "$jobs" --target test_tracker_threads
tsan_appdata="$(mktemp -d)"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$here/tests/core/tsan.supp" \
  QT_QPA_PLATFORM=offscreen APPDATA="$tsan_appdata" "$tsan/tests/test_tracker_threads"
rm -rf "$tsan_appdata"
