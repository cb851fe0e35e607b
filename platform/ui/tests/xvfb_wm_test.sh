#!/usr/bin/env bash
# The layer under a window manager: the probe (wm_probe.cpp) in a private X server with openbox,
# on the xcb platform. The window manager moves the main frame, then maximises it; each time a
# click at a screen point computed from where the window system says the frame is (xdotool's
# geometry) plus where the probe says the cell lies in it must reach that cell, at that point.
# The dialog the frame runs is transient for the frame; moved by the window manager, its buttons
# answer; a click on the frame leaves the dialog and its message box above the frame in the
# window manager's stacking order; Return answers the box, a click on OK ends the dialog; the
# close box ends the probe. Every wait is bounded; no position is guessed.
# Skipped (77) without xvfb-run, xdotool, openbox, wmctrl, xprop or xwininfo.
#   xvfb_wm_test.sh PROBE WORK_DIR
set -euo pipefail
probe=$1 work=$2
for tool in xvfb-run xdotool openbox wmctrl xprop xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "ov_ui_wm: SKIPPED: $tool is not installed (scripts/deps --test installs the tests' packages)"
    exit 77
  fi
done
if [[ -z ${OV_WM_INSIDE:-} ]]; then
  export OV_WM_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
rm -rf "$work"
mkdir -p "$work"
log=$work/probe.log
: > "$log"
pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop EXIT
fail() {
  echo "ov_ui_wm: FAILED: $1"
  echo "--- the probe's log:"; cat "$log"
  echo "--- its output:"; cat "$work/probe.out" 2>/dev/null || true
  echo "--- openbox's output:"; cat "$work/openbox.out" 2>/dev/null || true
  exit 1
}
# Polls a command until it succeeds, for up to 90 seconds of wall time: a machine busy with
# other builds can take tens of seconds to start a window manager or map a window.
until_true() {
  local what=$1 deadline=$((SECONDS + 90)); shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.1
  done
}
logged() { grep -qE "$1" "$log"; }
source "$(dirname "$0")/xwindow.sh"
window() { find_window "^$1\$"; }
# The window system's word for where a window's client area is: X Y W H (xwininfo's absolute
# position; xdotool's counts a reparenting window manager's frame twice).
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                           /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
# The centre of a part the probe placed: the window system's origin of its top-level window plus
# the probe's offset.
centre() {  # centre WINDOW NAME -> X Y
  local x y w h dx dy pw ph
  read -r x y w h <<<"$(geometry "$1")"
  read -r dx dy pw ph <<<"$(grep -E "^at $2 " "$log" | tail -1 | cut -d' ' -f3-)"
  echo "$((x + dx + pw / 2)) $((y + dy + ph / 2))"
}
click_part() {  # click_part WINDOW NAME: a click at its centre
  local cx cy
  read -r cx cy <<<"$(centre "$1" "$2")"
  xdotool mousemove --sync "$cx" "$cy" click 1
}
expect_click() {  # expect_click CELL WHEN: the cell logged a press at its centre (30, 20)
  local n
  n=$(grep -c '^click ' "$log" || true)
  click_part "$frame" "$1"
  until_true "no press reached any cell $2" test "$(grep -c '^click ' "$log")" -gt "$n"
  local last
  last=$(grep '^click ' "$log" | tail -1)
  [[ $last == "click $1 30 20" ]] || fail "a click at cell $1's centre $2 reached: $last"
}

openbox --sm-disable > "$work/openbox.out" 2>&1 &
pids+=($!)
until_true "openbox did not take the display" wmctrl -m
QT_QPA_PLATFORM=xcb "$probe" "$log" > "$work/probe.out" 2>&1 &
probe_pid=$!
pids+=("$probe_pid")
frame=$(window "WM Probe") || fail "no main frame"
until_true "the probe did not start" logged '^started$'
expect_click A "as it opened"

# 1. Moved by the window manager.
read -r x0 y0 _ _ <<<"$(geometry "$frame")"
wmctrl -r "WM Probe" -e 0,300,220,-1,-1
moved() { read -r x y _ _ <<<"$(geometry "$frame")"; [[ $x != "$x0" || $y != "$y0" ]]; }
until_true "the window manager did not move the frame" moved
expect_click C "after the window manager moved the frame"
# 2. Maximised by the window manager: its size reaches the probe.
read -r _ _ w0 h0 <<<"$(geometry "$frame")"
wmctrl -r "WM Probe" -b add,maximized_vert,maximized_horz
grown() { read -r _ _ w h <<<"$(geometry "$frame")"; ((w > w0 && h > h0)); }
until_true "the window manager did not maximise the frame" grown
read -r _ _ w h <<<"$(geometry "$frame")"
until_true "the probe's frame was not told its maximised size ${w}x$h" logged "^size $w $h$"
expect_click B "after the window manager maximised the frame"
expect_click D "on the maximised frame"

# 3. The dialog: transient for the frame; moved, its buttons answer.
click_part "$frame" Dialog
dialog=$(window "WM Dialog") || fail "no dialog after a click on its button"
until_true "the dialog did not show" logged '^dialog shown$'
transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR)
[[ $transient == *"window id # "* ]] || fail "the dialog is transient for no window: $transient"
(($(awk '{print $NF}' <<<"$transient") == frame)) || fail "the dialog is transient for another window than the frame ($frame): $transient"
# A caption and a system menu: the window manager is asked for a close box, no maximise or
# minimise (the Motif hints' functions; openbox shows its buttons whatever they say).
hints=$(xprop -id "$dialog" _MOTIF_WM_HINTS)
functions=$(sed 's/.*= //; s/,//g' <<<"$hints" | awk '{print $2}')
((functions & 0x20 && !(functions & 0x18))) || fail "the dialog asks for other buttons than its style's: $hints"
read -r dx0 dy0 _ _ <<<"$(geometry "$dialog")"
wmctrl -r "WM Dialog" -e 0,60,80,-1,-1
dialog_moved() { read -r x y _ _ <<<"$(geometry "$dialog")"; [[ $x != "$dx0" || $y != "$dy0" ]]; }
until_true "the window manager did not move the dialog" dialog_moved
click_part "$dialog" Ask
box=$(window "WM Question") || fail "Ask in the moved dialog did not answer"
# A click on the frame, clear of the dialog and the box: both stay above it.
read -r fx fy fw fh <<<"$(geometry "$frame")"
xdotool mousemove --sync $((fx + fw - 20)) $((fy + fh - 20)) click 1
stacked_above() {
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, / /g')
  local position=0 frame_at=-1 dialog_at=-1 box_at=-1
  for id in $order; do
    (($(printf '%d' "$id") == frame)) && frame_at=$position
    (($(printf '%d' "$id") == dialog)) && dialog_at=$position
    (($(printf '%d' "$id") == box)) && box_at=$position
    position=$((position + 1))
  done
  ((frame_at >= 0 && dialog_at > frame_at && box_at > dialog_at))
}
until_true "after a click on the frame the dialog or its box is not above it: $(xprop -root _NET_CLIENT_LIST_STACKING)" stacked_above
xdotool windowactivate --sync "$box" key Return
until_true "Return did not answer the box" logged '^box answered 1$'
click_part "$dialog" OK
until_true "OK in the moved dialog did not end it" logged '^dialog ended 1$'
# 4. The close box (the window manager's close) ends the probe.
wmctrl -c "WM Probe"
timeout 20 tail --pid="$probe_pid" -f /dev/null || fail "the probe did not end after its close box"
code=0
wait "$probe_pid" || code=$?
((code == 0)) || fail "the probe ended with $code"
echo "ov_ui_wm: clicks reached the cells after the window manager moved and maximised the frame; the moved dialog answered and stayed above it"
