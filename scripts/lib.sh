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
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo[@]}" dpkg --add-architecture i386
    fi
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

# wz_prepare_windows: fills build/tools/mingw-i686 with what the 32-bit Windows build needs and
# Debian has no MinGW build of, once: ICU's common library with the converter and normalization
# data compiled in, GoogleTest and GoogleMock, and folders that hold only the Boost and CLI11
# headers. ICU comes from Debian's source package, fetched through a temporary list of source
# entries made from the machine's own package entries. Answers non-zero, with one line, when it
# cannot.
wz_prepare_windows() {
    local prefix=$WZ_ROOT/build/tools/mingw-i686
    local stamp=$prefix/ready-1
    [[ -f $stamp ]] && return 0
    local work
    work=$(mktemp -d) || return 1
    rm -rf "$prefix" && mkdir -p "$prefix/include" "$prefix/lib" &&
        _wz_header_folders "$prefix" &&
        _wz_windows_icu "$prefix" "$work" &&
        _wz_windows_googletest "$prefix" "$work" &&
        touch "$stamp"
    local status=$?
    rm -rf "$work"
    ((status == 0)) || wz_say "could not prepare build/tools/mingw-i686 for the Windows build"
    return "$status"
}

_wz_header_folders() {
    local prefix=$1
    ln -s /usr/include/boost "$prefix/include/boost" &&
        ln -s /usr/include/CLI "$prefix/include/CLI" &&
        mkdir -p "$prefix/lib/cmake/CLI11" &&
        cat >"$prefix/lib/cmake/CLI11/CLI11Config.cmake" <<'CONFIG'
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
CONFIG
}

# The deb-src twins of the machine's own package entries, in a list of their own, so that the
# machine's configuration stays as it was.
_wz_source_entries() {
    local lists=$1 file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] && sed -n 's/^deb /deb-src /p' "$file"
    done >"$lists/sources.list"
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$lists/$(basename "$file")"
    done
}

_wz_windows_icu() {
    local prefix=$1 work=$2
    local lists=$work/apt
    mkdir -p "$lists/parts" "$lists/state/lists/partial" "$work/icu" || return 1
    _wz_source_entries "$lists/parts"
    local options=(-o "Dir::Etc::SourceList=$lists/parts/sources.list" -o "Dir::Etc::SourceParts=$lists/parts"
        -o "Dir::State::Lists=$lists/state/lists")
    wz_say "fetching ICU's sources for the Windows build"
    apt-get "${options[@]}" update -q >&2 &&
        (cd "$work/icu" && apt-get "${options[@]}" source -q icu >&2) || return 1
    local source
    source=$(find "$work/icu" -maxdepth 1 -mindepth 1 -type d -name 'icu-*' | head -n 1)/source
    [[ -d $source/common ]] || return 1

    wz_say "compiling ICU's common library for 32-bit Windows"
    mkdir -p "$work/icu/objects" &&
        find "$source/common" -maxdepth 1 -name '*.cpp' -print0 |
        xargs -0 -P "$WZ_JOBS" -I '{}' sh -c 'i686-w64-mingw32-g++-posix -std=c++17 -O2 -DU_COMMON_IMPLEMENTATION \
            -DU_STATIC_IMPLEMENTATION -DU_ATTRIBUTE_DEPRECATED= -I"$2" -c "$1" -o "$3/$(basename "$1" .cpp).o"' \
            _ '{}' "$source/common" "$work/icu/objects" || return 1

    # The data: the converters, their aliases and the normalization files, nothing else.
    local data
    data=$(find "$source/data/in" -name 'icudt*l.dat' | head -n 1)
    [[ -f $data ]] || return 1
    local name
    name=$(basename "$data" .dat)
    icupkg -l "$data" | grep -v -E '\.(cnv|nrm)$|^cnvalias\.icu$' >"$work/icu/drop.txt" &&
        icupkg -tl -r "$work/icu/drop.txt" "$data" "$work/icu/$name.dat" &&
        genccode -a gcc-cygwin -e "${name%l}" -d "$work/icu" "$work/icu/$name.dat" >&2 &&
        i686-w64-mingw32-gcc-posix -c "$work/icu/${name}_dat.S" -o "$work/icu/objects/icudata.o" &&
        i686-w64-mingw32-ar rcs "$prefix/lib/libicuuc.a" "$work/icu/objects"/*.o &&
        mkdir -p "$prefix/include/unicode" &&
        cp "$source/common/unicode"/*.h "$prefix/include/unicode/"
}

_wz_windows_googletest() {
    local prefix=$1 work=$2
    wz_say "building GoogleTest for 32-bit Windows"
    cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$WZ_ROOT/cmake/toolchains/mingw-i686.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >&2 &&
        cmake --build "$work/googletest" --parallel "$WZ_JOBS" >&2 &&
        cmake --install "$work/googletest" >&2
}
