#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded store with the
# program folder run/ (its Data folder is created from the templates on first start).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"
scripts/install-deps.sh
scripts/build.sh
build="${ZELVAR_BUILD_DIR:-$root/build}"
mkdir -p "$root/run"
# The help pages of the help pane belong to the program folder.
ln -sfn "$root/help" "$root/run/help"
cd "$root/run"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display found: the program runs on the offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi
export ZELVAR_TEMPLATES="$root/data"
exec "$build/src/shell/zelvar" "$@"
