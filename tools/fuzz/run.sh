#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) as the project's TARSIKO_FUZZ targets and runs
# each for a bounded time. Not part of the test suite.
#
#   tools/fuzz/run.sh [seconds-per-target] [target...]
#
# Targets: wildcard naming size_text number_text settings_text (all by default). Work files
# go to $FUZZ_DIR (build-fuzz/ in the source tree by default); a crash leaves
# its input there as crash-* and makes the script fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(wildcard naming size_text number_text settings_text)
out=${FUZZ_DIR:-$root/build-fuzz}
mkdir -p "$out"

# The targets are CMake targets of the project, built under TARSIKO_FUZZ with
# the same sources and flags as everything else.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" -DTARSIKO_FUZZ=ON \
    -DTARSIKO_BUILD_TESTS=OFF -DTARSIKO_BUILD_BENCH=OFF >/dev/null
echo "== building ${targets[*]}"
cmake --build "$out" --target $(printf 'fuzz_%s ' "${targets[@]}")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for t in "${targets[@]}"; do
    [ -x "$out/tools/fuzz/fuzz_$t" ] || { echo "unknown target $t" >&2; exit 2; }
    cp "$out/tools/fuzz/fuzz_$t" "$out/fuzz_$t"
    corpus=$out/corpus/$t
    mkdir -p "$corpus"
    [ -d "$here/seeds/$t" ] && cp -n "$here/seeds/$t"/* "$corpus"/ 2>/dev/null || true
    echo "== $t: running for ${seconds}s"
    if (cd "$out" && "./fuzz_$t" -max_total_time="$seconds" -max_len=4096 \
            -print_final_stats=1 "$corpus" >"$out/fuzz_$t.log" 2>&1); then
        echo "== $t: passed ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz_$t.log" | grep -o '[0-9]*$') runs)"
    else
        echo "== $t: FAILED, see $out/fuzz_$t.log"
        tail -30 "$out/fuzz_$t.log"
        failed=$((failed + 1))
    fi
done
echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
[ $failed -eq 0 ]
