#!/usr/bin/env bash
# scripts/windows.sh: installs what is missing, prepares the libraries that Debian has no MinGW
# build of, and builds the windows preset: build/windows/bin/wz_facade.dll, wz_host.exe, the
# heuristic engine and the tests. scripts/test.sh --all also runs those tests under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

wz_install build test windows
wz_prepare_windows
wz_build windows
