#!/usr/bin/env bash
# orvane on a real display, used as a person would: in a private X server (xvfb-run -a) on the
# xcb platform it starts on a copy of the sample, shows the legal terms of a first start and the
# logon dialog, takes the user name and the password typed into the dialog (the password from the
# sample's file, never on a command line), and opens the main window; a screenshot of it is kept.
# Every wait is on a window name or the screen, and bounded. Skipped (77) without xvfb-run or
# xdotool.
#   xvfb_client_test.sh BIN_DIR SAMPLE_DIR PASSWORD_FILE WORK_DIR PICTURE.png
set -euo pipefail
bin=$1 sample=$2 password_file=$3 work=$4 picture=$5
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "orvane_xvfb: SKIPPED: $tool is not installed (scripts/deps --test installs xvfb, xauth and xdotool)"
    exit 77
  fi
done
if [[ -z ${ORVANE_XVFB_INSIDE:-} ]]; then
  export ORVANE_XVFB_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

rm -rf "$work"
root=$work/root
source "$(dirname "$0")/../../tools/data/tests/client_root.sh"
copy_client_root "$sample" "$root"
# Traces and logs go to the copy's own folder, where the test reads them.
sed -i "s|^TempDir *=.*|TempDir = $root/TEMP|" "$root/ORVANE.CFG"
rm -f "$bin/ORVANE.TRM"  # a first start: the legal terms come

export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
"$bin/orvane" /C "$root/ORVANE.CFG" /S trace.sql > "$work/orvane.out" 2>&1 &
pid=$!
fail() {
  echo "orvane_xvfb: FAILED: $1"
  echo "--- orvane's output:"; cat "$work/orvane.out"
  kill "$pid" 2>/dev/null || true
  exit 1
}
# The window system's part, which no window manager plays here: the named window, once it
# shows, gets the keyboard.
focus() {
  timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" windowfocus --sync >/dev/null ||
    fail "no window \"$1\" within 30 seconds"
}

focus "Legal Terms"
xdotool key Return                      # I Agree, the default button
focus "Orvane Sales"                    # the logon dialog, titled by the application
xdotool type ORVDEMO
xdotool key Tab
tr -d '\n' < "$password_file" | xdotool type --file -
xdotool key Return
focus "Orvane Sales - Sample Database"  # the main window
[[ -f $bin/ORVANE.TRM ]] || fail "the legal terms' marker was not made"
# The main window fills the screen; its workspace (the frame gutters colour of the default scheme,
# white) is what the screenshot waits for, right of the view bar and below the bars.
"$bin/orvane_xvfb_shot" "$picture" 800 700 255 255 255 30 > "$work/shot.out" ||
  fail "the main window did not show its workspace: $(cat "$work/shot.out")"
[[ $(cat "$work/shot.out") == 1280x1024 ]] || fail "the screenshot is $(cat "$work/shot.out"), not the screen's size"

# File > Exit ends the program cleanly.
xdotool key alt+f
xdotool key x
timeout 30 tail --pid="$pid" -f /dev/null || fail "orvane did not end within 30 seconds of File > Exit"
code=0
wait "$pid" || code=$?
[[ $code == 0 ]] || fail "orvane exited with $code"

secret=$(tr -d '\n' < "$password_file")
for file in "$work/orvane.out" "$root/TEMP/trace.sql"; do
  [[ -f $file ]] || fail "no $file"
  if grep -qF -- "$secret" "$file"; then fail "the password is in $file"; fi
done
[[ -s $root/TEMP/trace.sql ]] || fail "the SQL trace is empty"
echo "orvane_xvfb: logged on through the dialog; the screenshot of the main window is $picture"
