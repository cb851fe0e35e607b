#!/usr/bin/env bash
# The first start of orvane as a new user makes it, on a real display: in a private X server
# (xvfb-run -a, 1280 x 1024) on the xcb platform, on a copy of the built sample in a folder only
# the user can open. The legal terms of the program folder's first start are answered; the logon
# dialog takes ORVDEMO and the password typed from the sample's file (never an argument); the
# Screens menu opens "Account List View" by the keyboard and the window's title names the view;
# the whole screen is kept as a picture; in the form the current account's Location becomes
# "Porto" by the keyboard alone and File, Exit ends the program, which writes the change. Every
# wait is on a window name, and bounded; no position is guessed.
# With automation on in the copy's configuration, an outside program's objects on the test's own
# session bus read the view's name and the form's account; another connection is refused them.
# Checks: orvane exits 0; the database holds the new location with the modification number one
# higher for that account and every other row unchanged; the picture is a PNG of the screen's
# size that is not one colour; the password is in no output or log; the built sample is untouched.
# Skipped (77) without xvfb-run or xdotool.
#   xvfb_start_test.sh BIN_DIR SAMPLE_DIR PASSWORD_FILE WORK_DIR PICTURE.png
set -euo pipefail
bin=$1 sample=$2 password_file=$3 work=$4 picture=$5
source "$(dirname "$0")/xvfb_common.sh"
xvfb_begin orvane_xvfb "xvfb-run xdotool sqlite3" "$0" "$@"

rm -rf "$work"
mkdir -p "$(dirname "$work")"
mkdir -m 700 "$work"
root=$work/root
source "$(dirname "$0")/../../tools/data/tests/client_root.sh"
fingerprint() { (cd "$sample" && sha256sum ORVANE.CFG orvane.db OBJECTS/orvane.rep); }
sample_before=$(fingerprint)
copy_client_root "$sample" "$root"
# Traces and logs go to the copy's own folder, where the test reads them.
sed -i "s|^TempDir *=.*|TempDir = $root/TEMP|" "$root/ORVANE.CFG"
# Automation on: the client serves its objects on the test's own session bus.
sed -i -e "s|^EnableOLEAutomation *=.*|EnableOLEAutomation = TRUE|" \
       -e "s|^OLEAutomationDLL *=.*|OLEAutomationDLL = olemech.dll|" "$root/ORVANE.CFG"
rm -f "$bin/ORVANE.TRM"  # the program folder's first start: the legal terms come
db=$root/orvane.db
accounts() { sqlite3 -separator '|' "$db" 'SELECT * FROM OV_ACCOUNT ORDER BY ROW_ID'; }
before=$(accounts)
# The account the list shows first (by name) is the current one.
current=$(sqlite3 "$db" 'SELECT ROW_ID FROM OV_ACCOUNT ORDER BY NAME LIMIT 1')
number=$(sqlite3 "$db" "SELECT MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '$current'")

export QT_QPA_PLATFORM=xcb
bus_pid=""
if command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --nofork --address="unix:path=$work/bus" > "$work/bus.out" 2>&1 &
  bus_pid=$!
fi
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
"$bin/orvane" /C "$root/ORVANE.CFG" /S trace.sql > "$work/orvane.out" 2>&1 &
pid=$!
stop() {
  kill "$pid" 2>/dev/null || true
  [[ -z $bus_pid ]] || kill "$bus_pid" 2>/dev/null || true
}
trap stop EXIT
fail() {
  echo "orvane_xvfb: FAILED: $1"
  echo "--- orvane's output:"; cat "$work/orvane.out"
  exit 1
}
# The window system's part, which no window manager plays here: the named window, once it
# shows, gets the keyboard. Prints the window's name; fails after 30 seconds without one.
focus() {
  local window
  window=$(find_window "$1")
  [[ -n $window ]] && xdotool windowfocus --sync "$window" && xdotool getwindowname "$window"
}

# 1. The legal terms when they come, then the logon dialog (titled by the application).
xvfb_logon "$password_file"
title=$(focus '^Orvane Sales - Sample Database') || fail "no main window after the logon"
[[ $title == "Orvane Sales - Sample Database" ]] || fail "the main window came as \"$title\", before any view"
[[ -f $bin/ORVANE.TRM ]] || fail "the legal terms' marker was not made"
# 3. Screens, its first item: the accounts' pop-up, its first view "All Accounts", the account
# list; the title names its view.
xdotool key alt+s Return Return
focus '^Orvane Sales - Sample Database - Accounts$' >/dev/null ||
  fail "the window's title did not name the view \"Accounts\" within 30 seconds"
# 3a. Automation: the client owns its name; an outside program (ovbuspeer) holds an application
# object and the active business component and reads the view's name and the Name of the account
# the form shows through them; dbus-send, another connection of the same user, is refused them
# (AccessDenied, logged) while the first is still served; when the first ends, its objects go.
for tool in dbus-daemon dbus-send; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps --test installs it)"
done
service=OrvaneAppServer.ApplicationObject
call() { dbus-send --session --print-reply --dest=$service "$@"; }
owner=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:$service) || fail "the bus could not be asked"
[[ $owner == *"boolean true"* ]] || fail "no program owns $service: $owner"
exec {to_peer}> >(exec "$bin/ovbuspeer" $service /ApplicationObject OrvaneAppServer.Factory.CreateObject \
                    -- @1 OrvaneAppServer.ApplicationObject.ActiveBusComp \
                    -- @1 OrvaneAppServer.ApplicationObject.ActiveViewName \
                    -- @2 OrvaneAppServer.BusComp.GetFieldValue string:Name > "$work/peer.out" 2> "$work/peer.err")
peer_lines() { wc -l < "$work/peer.out"; }
for _ in $(seq 100); do (($(peer_lines) == 4)) && break; sleep 0.1; done
(($(peer_lines) == 4)) || fail "ovbuspeer got no objects or answers: $(cat "$work/peer.err")"
app=$(sed -n 1p "$work/peer.out") busComp=$(sed -n 2p "$work/peer.out")
view=$(sed -n 3p "$work/peer.out") name=$(sed -n 4p "$work/peer.out")
[[ $view == "Account List View" ]] || fail "ActiveViewName answered: $view"
expected_name=$(sqlite3 "$db" "SELECT NAME FROM OV_ACCOUNT WHERE ROW_ID = '$current'")
[[ $name == "$expected_name" ]] || fail "the form's account is \"$expected_name\"; GetFieldValue answered: $name"
# Another connection: refused, logged.
for object in "$app OrvaneAppServer.ApplicationObject.LoginName" "$busComp OrvaneAppServer.BusComp.GetFieldValue string:Name"; do
  # shellcheck disable=SC2086
  if refused=$(call $object 2>&1); then fail "another connection was answered: $refused"; fi
  [[ $refused == *org.freedesktop.DBus.Error.AccessDenied* ]] || fail "another connection got: $refused"
done
grep -q "the object belongs to another connection" "$work/orvane.out" || fail "the refusal was not logged"
exec {to_peer}>&-
# The peer's end ends its objects: the application object is gone.
gone=""
for _ in $(seq 100); do
  answer=$(call "$app" OrvaneAppServer.ApplicationObject.LoginName 2>&1) || true
  [[ $answer == *org.freedesktop.DBus.Error.UnknownObject* ]] && { gone=1; break; }
  sleep 0.1
done
[[ -n $gone ]] || fail "the objects of the program that left the bus are still there: $answer"
# 4.
mkdir -p "$(dirname "$picture")"
"$bin/ovscreenshot" "$picture" > "$work/shot.out" 2>&1 || fail "the screenshot: $(cat "$work/shot.out")"
shot=$("$bin/ovscreenshot" --check "$picture" 2>/dev/null) || fail "the screenshot is no PNG"
[[ $shot =~ ^PNG\ 1280x1024\ ([0-9]+)\ colours$ ]] || fail "the screenshot is \"$shot\", not a PNG of the screen"
((BASH_REMATCH[1] > 1)) || fail "the screenshot is of one colour"
# 5. The next applet (the form), its first field (Name), the next (Location), typed over; File, Exit.
xdotool key ctrl+Tab Tab Tab
xdotool type Porto
xdotool key alt+f x
timeout 30 tail --pid="$pid" -f /dev/null || fail "orvane did not end within 30 seconds of File > Exit"
code=0
wait "$pid" || code=$?
[[ $code == 0 ]] || fail "orvane exited with $code"

after=$(accounts)
expected=$(sqlite3 -separator '|' "$db" "SELECT * FROM OV_ACCOUNT WHERE ROW_ID <> '$current' ORDER BY ROW_ID")
[[ $(grep -v "^$current|" <<<"$before") == "$expected" ]] || fail "another account changed: $after"
changed=$(sqlite3 -separator '|' "$db" "SELECT LOCATION, MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '$current'")
[[ $changed == "Porto|$((number + 1))" ]] ||
  fail "account $current holds \"$changed\", not \"Porto|$((number + 1))\" (its modification number was $number)"

secret=$(tr -d '\n' < "$password_file")
[[ -s $root/TEMP/trace.sql ]] || fail "the SQL trace is empty"
if grep -rqF -- "$secret" "$work" --exclude=orvane.db; then
  fail "the password is in $(grep -rlF -- "$secret" "$work" --exclude=orvane.db | head -1)"
fi
[[ $(fingerprint) == "$sample_before" ]] || fail "the built sample changed"
echo "orvane_xvfb: the first start went through to the account list, read over the bus too, whose picture is $picture;" \
     "account $current moved to Porto"
