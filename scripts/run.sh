#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tallowin on a virtual display (xvfb-run)." >&2
  exec xvfb-run -a "$root/build/tallowin"
fi
exec "$root/build/tallowin"
