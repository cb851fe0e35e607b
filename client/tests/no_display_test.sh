#!/usr/bin/env bash
# orvane without a display, and with one it cannot open: one line that names Xvfb and
# QT_QPA_PLATFORM=offscreen, exit code 2, no core.
#   no_display_test.sh ORVANE (run with an environment without display variables)
set -uo pipefail
orvane=$1
failures=0
check() {  # check <what> <environment...>
  local what=$1 out code
  shift
  out=$(cd "${TMPDIR:-/tmp}" && env "$@" "$orvane" 2>&1)
  code=$?
  if [[ $code != 2 ]]; then echo "FAILED: $what: exit $code"; failures=$((failures + 1)); fi
  for part in "Xvfb" "QT_QPA_PLATFORM=offscreen" "orvane: "; do
    if [[ $out != *"$part"* ]]; then echo "FAILED: $what: no \"$part\" in: $out"; failures=$((failures + 1)); fi
  done
  if [[ $(printf '%s\n' "$out" | wc -l) != 1 ]]; then echo "FAILED: $what: more than one line: $out"; failures=$((failures + 1)); fi
}
check "no display variable"
check "a display nobody serves" DISPLAY=:7391
exit $((failures > 0))
