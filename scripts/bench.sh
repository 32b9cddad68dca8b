#!/usr/bin/env bash
# scripts/bench.sh [--build DIR] [--repetitions N] [--quick]: installs what is missing, builds the
# benchmarks of the release preset, runs every case of wz_bench and, where valgrind is installed,
# counts the instructions of wz_instructions' cases (bench/instructions.sh). Prints one table:
# case, figure, unit. --build takes a build folder that is configured already in place of the
# release preset's; --repetitions runs each wz_bench case that many times, each time a row; --quick
# runs each case once, quickly, as CI's test does, and counts no instructions, which shows that the
# cases and the table work but gives no figure worth keeping. Progress goes to standard error, the
# table to standard output.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=""
repetitions=1
quick=false
while (($# > 0)); do
    case $1 in
    --build)
        build=${2:?--build needs a folder}
        shift 2
        ;;
    --repetitions)
        repetitions=${2:?--repetitions needs a number}
        shift 2
        ;;
    --quick)
        quick=true
        shift
        ;;
    *)
        echo "usage: scripts/bench.sh [--build DIR] [--repetitions N] [--quick]" >&2
        exit 2
        ;;
    esac
done

wz_install build test
targets=(wz_bench)
# wz_instructions is built only where valgrind's headers are.
[[ -f /usr/include/valgrind/callgrind.h ]] && targets+=(wz_instructions)
if [[ -z $build ]]; then
    wz_build release "${targets[@]}" || exit 1
    build=$WZ_ROOT/build/release
else
    cmake --build "$build" --parallel "$WZ_JOBS" --target "${targets[@]}" >&2 || exit 1
fi

report=$(mktemp)
counts=$(mktemp)
trap 'rm -f "$report" "$counts"' EXIT

options=(--benchmark_repetitions="$repetitions" --benchmark_out="$report" --benchmark_out_format=json)
if $quick; then
    export WZ_BENCH_QUICK=1
    options+=(--benchmark_min_time=0.001)
fi
wz_say "running wz_bench"
"$build/bench/wz_bench" "${options[@]}" >&2 || exit 1
if $quick; then
    wz_say "--quick: no instruction counts"
elif command -v valgrind >/dev/null && [[ -x $build/bench/wz_instructions ]]; then
    wz_say "counting instructions under callgrind"
    sh "$WZ_ROOT/bench/instructions.sh" "$build" >"$counts" || exit 1
else
    wz_say "no valgrind or no wz_instructions: the table has no instruction counts"
fi

# wz_bench's JSON report as rows: the time of an iteration, the rates, every counter, or the error.
# The report holds one key a line; the keys below are the benchmark library's own bookkeeping.
bench_rows() {
    awk '
    function text(line) {
        sub(/^[^:]*: *"/, "", line)
        sub(/",?$/, "", line)
        return line
    }
    function number(line) {
        sub(/^[^:]*: */, "", line)
        sub(/,$/, "", line)
        return line
    }
    BEGIN {
        split("family_index per_family_instance_index run_name run_type repetitions repetition_index " \
              "threads iterations cpu_time aggregate_name aggregate_unit big_o rms time_unit", skipped, " ")
        for (i in skipped) skip[skipped[i]] = 1
    }
    /"benchmarks": \[/ { inside = 1; next }
    !inside { next }
    /^ *\{/ { name = ""; unit = ""; time = ""; failed = ""; delete counters; count = 0; next }
    /^ *"name":/ { name = text($0); next }
    /^ *"time_unit":/ { unit = text($0); next }
    /^ *"real_time":/ { time = number($0); next }
    /^ *"error_message":/ { failed = text($0); next }
    /^ *"[A-Za-z_@0-9]+": [-0-9.e+]+,?$/ {
        key = $1
        gsub(/[":]/, "", key)
        if (!(key in skip)) { order[++count] = key; counters[key] = number($0) }
        next
    }
    /^ *\}/ {
        if (name == "") next
        if (failed != "") { printf "%s\t-\terror: %s\n", name, failed; name = ""; next }
        if (time != "") printf "%s\t%.4g\t%s per iteration\n", name, time, unit
        for (i = 1; i <= count; i++) {
            key = order[i]
            label = key == "bytes_per_second" ? "bytes per second" : key == "items_per_second" ? "items per second" : key
            printf "%s\t%.10g\t%s\n", name, counters[key], label
        }
        name = ""
    }' "$report"
}

{
    printf 'case\tfigure\tunit\n'
    bench_rows
    cat "$counts"
} | awk -F '\t' '{ printf "%-64s %16s  %s\n", $1, $2, $3 }'
