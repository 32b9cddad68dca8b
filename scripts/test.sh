#!/usr/bin/env bash
# scripts/test.sh [--all]: installs what is missing, builds the release preset and runs its tests in
# parallel. --all adds the format check, a check that each contract header compiles alone for
# 32-bit Windows, the tests under AddressSanitizer with UndefinedBehaviorSanitizer and under
# ThreadSanitizer, the clang build, clang-tidy, and the 32-bit Windows build with its tests under
# Wine. Every check runs; the summary at the end says which failed. --all removes each sanitizer
# build once its checks ran, so that a whole run needs room for one of them at a time; the
# sanitizer builds carry line tables alone as debug information, which is all that their reports
# need, for the same reason.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

all=false
if (($# == 1)) && [[ $1 == --all ]]; then
    all=true
elif (($# > 0)); then
    echo "usage: scripts/test.sh [--all]" >&2
    exit 2
fi

if $all; then
    wz_install build test all windows
    # A whole run builds each preset once, and its sanitizer builds from nothing: a compiler cache
    # would only take disk that the builds need.
    export CCACHE_DISABLE=1
else
    wz_install build test
fi

# The SNTP tests ask a real server when one can be had.
wz_unpack_chrony

summary=()
passed=0
failed=0
broken=false
note=""

# step NAME COMMAND...: runs one check and notes how it went and how long it took. A check without
# test counts of its own counts as one test.
step() {
    local name=$1
    shift
    printf '\n== %s\n' "$name" >&2
    note=""
    local started=$SECONDS
    if "$@"; then
        summary+=("$(printf '%-8s %5d s  %s' "$name" $((SECONDS - started)) "${note:-passed}")")
        [[ -n $note ]] || passed=$((passed + 1))
    else
        summary+=("$(printf '%-8s %5d s  FAILED%s' "$name" $((SECONDS - started)) "${note:+: $note}")")
        [[ -n $note ]] || failed=$((failed + 1))
        broken=true
    fi
}

# tests PRESET: builds a preset and runs its tests; CTest's closing line becomes the step's note.
tests() {
    wz_build "$1" || return 1
    local log status line names
    log=$(mktemp)
    (cd "$WZ_ROOT" && ctest --preset "$1" --parallel "$WZ_JOBS") 2>&1 | tee "$log" >&2
    status=${PIPESTATUS[0]}
    line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
    # The names of the failed tests, so that the summary alone tells what to look at.
    names=$(sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' "$log" | paste -sd ';')
    rm -f "$log"
    if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=$((failed + BASH_REMATCH[1]))
        passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
        note=$line${names:+ ($names)}
    fi
    return "$status"
}

# The folders that hold the project's own C++.
source_folders() {
    local folder
    for folder in include internal services facade_desktop module host tests bench fuzz docs; do
        [[ -d $WZ_ROOT/$folder ]] && echo "$folder"
    done
}

check_format() (
    cd "$WZ_ROOT" &&
        find $(source_folders) \( -name '*.h' -o -name '*.cpp' \) -print0 |
        xargs -0 -r clang-format-19 --dry-run -Werror
)

# Each contract header alone, for the module's real target: that proves it includes what it uses,
# and makes the 32-bit layout assertions fire.
check_headers() (
    cd "$WZ_ROOT/include" &&
        find . -name '*.h' -printf '%P\0' |
        xargs -0 -r -P "$WZ_JOBS" -I '{}' bash -c \
            'printf "#include \"%s\"\n" "$1" |
                i686-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I. -x c++ - ||
                { echo "$1 does not compile alone" >&2; exit 1; }' _ '{}'
)

# The level of a folder of code in the layout of docs/architecture.md, lowest first; nothing for
# folders that the layout leaves free (tests, fuzzers, benchmarks).
folder_level() {
    case $1 in
        include) echo 0 ;;
        internal/platform | internal/platform/*) echo 1 ;;
        internal/oxa | internal/oxa/*) echo 2 ;;
        internal/helpers/*) echo 3 ;;
        services/*) echo 4 ;;
        facade_desktop/*) echo 5 ;;
        module) echo 6 ;;
        host | host/*) echo host ;;
    esac
}

# No folder uses one of a higher level: every target that a wz_target call names in its USES is of
# the caller's level or a lower one, the host uses include/ and internal/ alone, and nothing
# outside host/ uses the host. It reads the calls as text, so a target that a variable names is
# not seen.
check_levels() (
    cd "$WZ_ROOT" || exit 1
    declare -A folder_of=([contracts]=include) uses_of=()
    local list folder call name mode word
    while IFS= read -r list; do
        folder=${list%/CMakeLists.txt}
        call=$(sed 's/#.*//' "$list" | tr '\n' ' ' | grep -o 'wz_target([^)]*)') || continue
        name=${folder//\//_} mode=""
        for word in ${call//[()]/ }; do
            case $word in
                wz_target) ;;
                NAME | SOURCES | USES | OUTPUT_NAME) mode=$word ;;
                *) case $mode in
                    NAME) name=$word ;;
                    USES) uses_of[$name]+=" $word" ;;
                esac ;;
            esac
        done
        folder_of[$name]=$folder
    done < <(find include internal services facade_desktop module host -name CMakeLists.txt | sort)

    local status=0 level used used_folder used_level
    for name in "${!uses_of[@]}"; do
        folder=${folder_of[$name]}
        level=$(folder_level "$folder")
        for used in ${uses_of[$name]}; do
            # Variables, imported and system libraries are not folders of the tree.
            used_folder=${folder_of[$used]:-}
            [[ -n $used_folder ]] || continue
            used_level=$(folder_level "$used_folder")
            if [[ $level == host ]]; then
                [[ $used_level == host || $used_level -le 3 ]] && continue
            elif [[ $used_level != host ]] && ((used_level <= level)); then
                continue
            fi
            echo "$folder/CMakeLists.txt uses $used ($used_folder), above its level" >&2
            status=1
        done
    done
    exit "$status"
)

# The headers step: the folders' uses keep to their levels, and each contract header compiles alone.
check_includes() {
    local status=0
    check_levels || status=1
    check_headers || status=1
    return "$status"
}

# clang-tidy over the project's own sources in the clang build's compile database. A run that
# finds no file to check fails, so that a wrong pattern cannot pass for a clean result.
check_tidy() (
    cd "$WZ_ROOT" && cmake --preset fuzz >&2 || exit 1
    local root log
    root=$(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$WZ_ROOT")
    log=$(mktemp)
    run-clang-tidy-19 -p build/fuzz -j "$WZ_JOBS" -quiet "^$root/($(source_folders | paste -sd '|'))/" 2>&1 |
        tee "$log" >&2
    local status=${PIPESTATUS[0]}
    if grep -q 'for 0 files' "$log"; then
        echo "clang-tidy found no file to check" >&2
        status=1
    fi
    rm -f "$log"
    exit "$status"
)

# The windows preset's tests under Wine, in a Wine prefix of the build's own. One wineserver stays up
# for the whole run, so that each test program does not start its own.
windows_tests() {
    wz_prepare_windows || return 1
    export WINEPREFIX=$WZ_ROOT/build/tools/wine WINEDEBUG=-all
    mkdir -p "$WINEPREFIX"
    # A server that already runs for this prefix serves as well, so its refusal to start a second
    # one is no failure.
    wineserver --persistent 2>/dev/null
    wineboot --init >&2 || return 1
    tests windows
    local status=$?
    if ((status == 0)); then
        compare_hosts || status=1
    fi
    wineserver --kill
    return "$status"
}

# wz_host.exe under Wine judges every request of the shared workload as the Linux build does, with
# the two real Adblock Plus lists of the shared data in the storage of a copy of the sample data.
compare_hosts() {
    local shared=$WZ_ROOT/../shared/data work status=0
    if [[ ! -f $shared/requests.tsv ]]; then
        echo "no shared/data/requests.tsv beside the repository to compare the hosts with" >&2
        return 1
    fi
    wz_build release wz_host || return 1
    work=$(mktemp -d) || return 1
    cp -r "$WZ_ROOT/host/data" "$work/data" &&
        cp "$shared/easylist.txt" "$work/data/storage/el0001.txt" &&
        cp "$shared/easyprivacy.txt" "$work/data/storage/el0002.txt" &&
        "$WZ_ROOT/build/release/bin/wz_host" check --data "$work/data" - <"$shared/requests.tsv" >"$work/linux.txt" &&
        wine "$WZ_ROOT/build/windows/bin/wz_host.exe" check --data "$work/data" - <"$shared/requests.tsv" |
        tr -d '\r' >"$work/windows.txt" &&
        cmp "$work/linux.txt" "$work/windows.txt" || status=1
    if ((status == 0)); then
        echo "wz_host.exe and wz_host judged the $(wc -l <"$work/linux.txt") requests alike" >&2
    fi
    rm -rf "$work"
    return "$status"
}

if $all; then
    step format check_format
    step headers check_includes
fi
step release tests release
if $all; then
    step asan tests asan
    rm -rf "$WZ_ROOT/build/asan"
    step tsan tests tsan
    rm -rf "$WZ_ROOT/build/tsan"
    step clang tests fuzz
    step tidy check_tidy
    rm -rf "$WZ_ROOT/build/fuzz"
    step windows windows_tests
fi

printf '\n== summary\n'
printf '%s\n' "${summary[@]}"
printf 'total: %d passed, %d failed\n' "$passed" "$failed"
! $broken
