#!/usr/bin/env bash
# The real-display test: the driver runs in a private X server (xvfb-run -a) and runs and drives
# the probe there. Skipped (exit 77, with the reason) only where xvfb-run or xdotool is missing.
#   xvfb_test.sh DRIVER PROBE WORK_DIR PICTURE.png
set -euo pipefail
driver=$1 probe=$2 work=$3 picture=$4
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "ov_ui_xvfb: SKIPPED: $tool is not installed (scripts/deps --test installs xvfb, xauth and xdotool)"
    exit 77
  fi
done
mkdir -p "$work"
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$driver" "$probe" "$work" "$picture"
