#!/usr/bin/env bash
# scripts/run.sh [ARGS]: installs what is missing, builds the release preset and runs wz_host ARGS.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

wz_install build
wz_build release wz_host
exec "$WZ_ROOT/build/release/bin/wz_host" "$@"
