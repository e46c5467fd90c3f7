#!/usr/bin/env bash
# Starts the built program offscreen, checks that it comes up and stays up, then closes it.
set -u
program="$1"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
"$program" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the program ended on its own with status $?" >&2
  exit 1
fi
kill -TERM "$pid"
wait "$pid" 2>/dev/null
echo "1 passed, 0 failed"
