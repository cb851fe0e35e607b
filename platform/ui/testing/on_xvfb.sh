#!/usr/bin/env bash
# Runs a test program of the window layer on a real display: a private X server (xvfb-run -a)
# and the xcb platform, so the platform's own mapping, exposure and focus are what the tests see.
# Skipped (exit 77, with the reason) only where xvfb-run is missing.
#   on_xvfb.sh [LAUNCHER...] PROGRAM (the program last)
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "$(basename "${@: -1}") on xcb: SKIPPED: xvfb-run is not installed (scripts/deps --test installs it)"
  exit 77
fi
export QT_QPA_PLATFORM=xcb
# The offscreen run of the same program writes build/pictures; this one its own folder in it.
export OV_TEST_PICTURES_SUBDIR=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
