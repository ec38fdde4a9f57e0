#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL server on a loopback port for
# the server-mode tests, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"
scripts/install-deps.sh
scripts/build.sh
build="${ZELVAR_BUILD_DIR:-$root/build}"
if [[ -x scripts/pgtest.sh ]]; then
  # Prints the connection variables of the started server; stopped again on exit.
  eval "$(scripts/pgtest.sh start)"
  trap 'scripts/pgtest.sh stop' EXIT
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
