# Sourced by the scripts: where the repository is, installing what it needs, building a preset.

unset CDPATH
WZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WZ_JOBS=${WZ_JOBS:-$(nproc)}
# The compiler cache lives outside the clone and keys on paths relative to it, so that a fresh
# clone elsewhere still builds warm; precompiled headers are cached too.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$WZ_ROOT}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

wz_say() {
    printf 'wz: %s\n' "$*" >&2
}

# wz_install PURPOSE...: installs the packages of scripts/packages.txt listed for these purposes
# that are not installed yet. Where it cannot install, it says what is needed and goes on, so that
# packages found some other way still serve.
wz_install() {
    local wanted=() missing=() package purpose wanted_purpose
    while read -r package purpose _; do
        [[ -z $package || $package == \#* ]] && continue
        for wanted_purpose in "$@"; do
            [[ $purpose == "$wanted_purpose" ]] && wanted+=("$package")
        done
    done <"$WZ_ROOT/scripts/packages.txt"

    if ! command -v dpkg-query >/dev/null; then
        wz_say "cannot tell what is installed here; needed: ${wanted[*]}"
        return 0
    fi
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    local sudo=()
    if ! command -v apt-get >/dev/null; then
        wz_say "needed: ${missing[*]}; no apt-get here, so install them yourself; going on with what is there"
        return 0
    fi
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            wz_say "needed: ${missing[*]}; not root and no sudo, so install them yourself; going on with what is there"
            return 0
        fi
        sudo=(sudo)
    fi
    wz_say "installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# wz_build PRESET [TARGET...]: configures and builds a preset, incrementally; all of it unless
# targets are named. Its output goes to standard error, so that what the programs print can be piped.
wz_build() {
    local preset=$1 targets=()
    shift
    (($# == 0)) || targets=(--target "$@")
    (cd "$WZ_ROOT" && cmake --preset "$preset" >&2 &&
        cmake --build --preset "$preset" --parallel "$WZ_JOBS" "${targets[@]}" >&2)
}

# wz_unpack_chrony: unpacks Debian's chronyd into build/tools/chrony when it is not there yet, for
# the tests that ask a real SNTP server on loopback. The package is unpacked, never installed:
# installing it starts a service that steers the clock. Any failure says so in one line and goes
# on; those tests then skip.
wz_unpack_chrony() {
    local target=$WZ_ROOT/build/tools/chrony
    [[ -x $target/usr/sbin/chronyd ]] && return 0
    if ! command -v apt-get >/dev/null || ! command -v dpkg-deb >/dev/null; then
        wz_say "no apt-get or dpkg-deb here: chronyd is not unpacked, and its tests skip"
        return 0
    fi
    local download
    download=$(mktemp -d) || {
        wz_say "no temporary folder for chrony: its tests skip"
        return 0
    }
    if (cd "$download" && apt-get download -q chrony >/dev/null 2>&1) &&
        mkdir -p "$target" && dpkg-deb -x "$download"/chrony_*.deb "$target" &&
        [[ -x $target/usr/sbin/chronyd ]]; then
        wz_say "chronyd unpacked into ${target#"$WZ_ROOT"/}"
    else
        wz_say "could not download or unpack chrony: the tests that need chronyd skip"
    fi
    rm -rf "$download"
    return 0
}
