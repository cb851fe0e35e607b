# The opening the client's real-display tests share (sourced): a test skips (77) without one of
# its tools, then runs itself again, once, inside a private X server (xvfb-run -a, 1280 x 1024,
# no TCP).
#   xvfb_begin TEST "TOOL ..." "$0" "$@"
xvfb_begin() {
  local test=$1 tool
  for tool in $2; do
    if ! command -v "$tool" >/dev/null; then
      echo "$test: SKIPPED: $tool is not installed (scripts/deps --test installs the tests' packages)"
      exit 77
    fi
  done
  shift 2
  if [[ -z ${ORVANE_XVFB_INSIDE:-} ]]; then
    export ORVANE_XVFB_INSIDE=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
  fi
}

# find_window and window_gone, shared with the window layer's own tests.
source "$(dirname "${BASH_SOURCE[0]}")/../../platform/ui/tests/xwindow.sh"

# xvfb_logon PASSWORD_FILE: the legal terms when they come (I Agree, the default button), then the
# sample user's logon. Uses the calling script's focus (prints the window's name) and fail.
xvfb_logon() {
  local first
  first=$(focus '^(Legal Terms|Orvane Sales)$') || fail "neither the legal terms nor the logon dialog came"
  if [[ $first == "Legal Terms" ]]; then
    xdotool key Return
    focus '^Orvane Sales$' >/dev/null || fail "no logon dialog after the legal terms"
  fi
  xdotool type ORVDEMO
  xdotool key Tab
  tr -d '\n' < "$1" | xdotool type --file -
  xdotool key Return
}
