#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) against the program's own sources and runs each
# for a bounded time. Not part of the test suite.
#
#   tools/fuzz/run.sh [seconds-per-target] [target...]
#
# Targets: wildcard naming size_text number_text (all by default). Work files
# go to $FUZZ_DIR (build-fuzz/ in the source tree by default); a crash leaves
# its input there as crash-* and makes the script fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(wildcard naming size_text number_text)
out=${FUZZ_DIR:-$root/build-fuzz}
mkdir -p "$out"

CXX=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -DQT_NO_KEYWORDS -D_GNU_SOURCE -I"$root/src")
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core Qt6Gui)"

sources_for() {
    case $1 in
    wildcard) echo "src/browse/wildcard.cpp" ;;
    naming) echo "src/rename/naming.cpp src/rename/extension.cpp" ;;
    size_text) echo "src/measure/size_text.cpp" ;;
    number_text) echo "src/app/number_text.cpp" ;;
    *) echo "unknown target $1" >&2; return 1 ;;
    esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for t in "${targets[@]}"; do
    srcs=()
    for s in $(sources_for "$t"); do srcs+=("$root/$s"); done
    echo "== $t: building"
    "$CXX" "${flags[@]}" "$here/fuzz_$t.cpp" "${srcs[@]}" "${qt[@]}" -o "$out/fuzz_$t"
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
