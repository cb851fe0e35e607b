#!/usr/bin/env bash
# orvane worked as a person works it, under a window manager: in a private X server (xvfb-run -a,
# 1280 x 1024) with openbox and a German keyboard layout (ü, ß and € on keys of their own, é by
# the dead key ´ composed by the input method), on the xcb platform, on a copy of the built sample
# with two saved queries of accounts. The list's rows and columns are found on the screen: the
# title row by its colour in a screenshot, the rows by the first row's height under it, the
# columns by where their titles begin (ovscreenshot --band), the current row by its marker's
# colour; the query list by its white box. Every value is read back from SQLite, texts with hex().
#   1. the main window opens maximised, its frame inside the screen, and a dialog of its own
#      (About Orvane) is transient for it; the screenshots of both go to the work folder;
#   2. a click on Harbour Supplies' Location, "Zürich ßé €" typed, a click on the next row: that
#      account holds the text whole, no other changed;
#   3. the form's Location of the current account (Tab from the list's applet) takes the same text;
#   4. Ctrl+N, a name, Tab, a location, Ctrl+Up: a new account written;
#   5. Sort Ascending on Location from the second row, then an edit on the second row: the
#      account shown there is written, no other;
#   6. a pick in the Queries list with the mouse (Customers), then a click on a cell and a value
#      typed: the cell took the click (the value is written);
#   7. the frame's keys while the view is open, a table of each key and what its command does:
#      Ctrl+F the Find dialog, Ctrl+D the question before a delete (answered No: nothing deleted),
#      Ctrl+Q and Ctrl+R a query (Return runs it: one more SELECT in the SQL trace), Ctrl+Shift+Up,
#      Ctrl+Down, Ctrl+Shift+Down and Ctrl+Up the current row (its marker);
#   8. File, Exit ends the program with 0.
# Skipped (77) without xvfb-run, xdotool, openbox, wmctrl, xprop, xwininfo, setxkbmap or sqlite3.
#   xvfb_wm_test.sh BIN_DIR SAMPLE_DIR PASSWORD_FILE WORK_DIR
set -euo pipefail
bin=$1 sample=$2 password_file=$3 work=$4
for tool in xvfb-run xdotool openbox wmctrl xprop xwininfo setxkbmap sqlite3; do
  if ! command -v "$tool" >/dev/null; then
    echo "orvane_wm: SKIPPED: $tool is not installed (scripts/deps --test installs the tests' packages)"
    exit 77
  fi
done
if [[ -z ${ORVANE_WM_INSIDE:-} ]]; then
  export ORVANE_WM_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

rm -rf "$work"
mkdir -p "$(dirname "$work")"
mkdir -m 700 "$work"
root=$work/root
source "$(dirname "$0")/../../tools/data/tests/client_root.sh"
source "$(dirname "$0")/../../platform/ui/tests/xwindow.sh"
copy_client_root "$sample" "$root"
sed -i "s|^TempDir *=.*|TempDir = $root/TEMP|" "$root/ORVANE.CFG"
db=$root/orvane.db
q() { sqlite3 -separator '|' "$db" "$1"; }
# Two saved queries of the accounts; the first by name, all of them, is the view's own.
q "INSERT INTO OV_SAVED_QUERY (ROW_ID, BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT) VALUES
   ('9-SQW1', 'Account', 'Customers', '''Account'' Source SearchSpec = \"[Type] = ''Customer''\"' || char(10)),
   ('9-SQW2', 'Account', 'All Accounts', '''Account'' Source SearchSpec = \"[Name] >= ''A''\"' || char(10))"
accounts() { q "SELECT ROW_ID, NAME, hex(LOCATION), MAIN_PHONE, MODIFICATION_NUM FROM OV_ACCOUNT ORDER BY ROW_ID"; }
id_of() { q "SELECT ROW_ID FROM OV_ACCOUNT WHERE NAME = '$1'"; }
location_hex() { q "SELECT hex(LOCATION) FROM OV_ACCOUNT WHERE NAME = '$1'"; }
# Conditions for until_true that read the database again at each poll (an argument like
# "$(q ...)" is read once, when until_true is called).
answers() { [[ $(q "$1") == "$2" ]]; }  # answers SQL VALUE
location_is() { [[ $(location_hex "$1") == "$2" ]]; }  # location_is NAME HEX
# Every account but the one named is as it was.
others_unchanged() {  # others_unchanged BEFORE NAME...
  local before=$1; shift
  local skip="" name
  for name in "$@"; do skip+="|^$(id_of "$name")\\|"; done
  skip=${skip#|}
  [[ $(grep -Ev "$skip" <<<"$before") == $(accounts | grep -Ev "$skip") ]]
}
zurich=5AC3BC7269636820C39FC3A920E282AC  # "Zürich ßé €" in UTF-8
type_zurich() {  # "Zürich ßé €" on the German layout: é is ´ then e; one xdotool, keys in order
  xdotool key --delay 20 Z udiaeresis r i c h space ssharp dead_acute e space EuroSign
}

pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop EXIT
fail() {
  echo "orvane_wm: FAILED: $1"
  "$bin/ovscreenshot" "$work/failed.png" >/dev/null 2>&1 && echo "--- the screen: $work/failed.png"
  echo "--- orvane's output:"; cat "$work/orvane.out" 2>/dev/null || true
  echo "--- openbox's output:"; cat "$work/openbox.out" 2>/dev/null || true
  echo "--- the accounts:"; accounts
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
window() { find_window "$1"; }
geometry() {  # the window system's client area: X Y W H
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                           /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
shot=0
screenshot() {  # a still picture of the screen, in $file
  shot=$((shot + 1))
  file=$work/screen-$shot.png
  "$bin/ovscreenshot" "$file" > "$work/shot.out" 2>&1 || fail "the screenshot: $(cat "$work/shot.out")"
}
# The list: its title row (the colour of the list's titles), its row height, its columns' starts.
title_colour=003399
find_list() {
  screenshot
  read -r list_left list_top list_right list_bottom row_height col_name col_location _ <<<"$("$bin/ovscreenshot" --band "$file" "$title_colour")" ||
    fail "no list title row on the screen ($file)"
  ((row_height >= 10 && row_height <= 40)) || fail "the list's first row is $row_height pixels high ($file)"
  [[ -n ${col_location:-} ]] || fail "the list's column titles were not found ($file)"
}
current_row_is() {  # current_row_is ROW: the marker of the current record is on that row (ten looks)
  local colour
  for _ in $(seq 10); do
    screenshot
    colour=$("$bin/ovscreenshot" --pixel "$file" $((list_left + 5)) $((list_bottom + $1 * row_height + row_height / 2)))
    [[ $colour == "$title_colour" ]] && return 0
    sleep 0.3
  done
  return 1
}
selects() { grep -c SELECT "$root/TEMP/trace.sql"; }
selects_above() { (($(selects) > $1)); }  # more statements traced than that, at each poll
cell() {  # cell ROW COLUMN_START [DX]: a click inside that row's cell of the column
  xdotool mousemove --sync $((${2} + 8 + ${3:-0})) $((list_bottom + $1 * row_height + row_height / 2)) click 1
}

openbox --sm-disable > "$work/openbox.out" 2>&1 &
pids+=($!)
until_true "openbox did not take the display" wmctrl -m
setxkbmap de || fail "the German keyboard layout could not be set"
export QT_QPA_PLATFORM=xcb
"$bin/orvane" /C "$root/ORVANE.CFG" /S trace.sql > "$work/orvane.out" 2>&1 &
pid=$!
pids+=("$pid")
first=$(window '^(Legal Terms|Orvane Sales)$') || fail "neither the legal terms nor the logon dialog came"
xdotool windowactivate --sync "$first"
if [[ $(xdotool getwindowname "$first") == "Legal Terms" ]]; then
  xdotool key Return
  first=$(window '^Orvane Sales$') || fail "no logon dialog after the legal terms"
  xdotool windowactivate --sync "$first"
fi
xdotool type ORVDEMO
xdotool key Tab
tr -d '\n' < "$password_file" | xdotool type --file -
xdotool key Return
main=$(window '^Orvane Sales - Sample Database') || fail "no main window after the logon"

# 1. Maximised inside the screen, as the window manager's frame allows.
maximised() { [[ $(xprop -id "$main" _NET_WM_STATE) == *MAXIMIZED_VERT*MAXIMIZED_HORZ* ]]; }
until_true "the main window did not open maximised: $(xprop -id "$main" _NET_WM_STATE)" maximised
read -r mx my mw mh <<<"$(geometry "$main")"
read -r _ _ top _ <<<"$(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
((my - top >= 0 && mx >= 0 && mx + mw <= 1280 && my + mh <= 1024)) ||
  fail "the main window's frame is not inside the screen: client $mx,$my ${mw}x$mh, title bar $top high"
xdotool windowactivate --sync "$main"
xdotool key alt+h a  # Help, About Orvane
about=$(window '^Orvane Sales$') || fail "no About box from Help, About Orvane"
transient=$(xprop -id "$about" WM_TRANSIENT_FOR)
(($(awk '{print $NF}' <<<"$transient") == main)) || fail "the About box is not transient for the main window: $transient"
screenshot
cp "$file" "$work/dialog.png"
xdotool key Escape
window_gone '^Orvane Sales$' || fail "the About box did not close"
xdotool key alt+s a a  # Screens, &Accounts, All &Accounts: by their letters
until_true "the account list did not open" bash -c "xdotool getwindowname $main | grep -q ' - Accounts$'"
find_list
cp "$file" "$work/main-window.png"

# 2. A list cell: rows by name, Blue Fern Studio, Harbour Supplies, Kettleby Mills.
before=$(accounts)
cell 1 "$col_location"
type_zurich
cell 2 "$col_location"
until_true "Harbour Supplies' Location is $(location_hex 'Harbour Supplies'), not \"Zürich ßé €\" ($zurich)" \
  location_is 'Harbour Supplies' "$zurich"
others_unchanged "$before" "Harbour Supplies" || fail "an account under no click changed"

# 3. The form's Location of the current account (Kettleby Mills): the next applet, Name, Location.
before=$(accounts)
xdotool key ctrl+Tab Tab Tab
type_zurich
cell 0 "$col_location"  # back to the list, another row: the form's record is written
until_true "the form did not write Kettleby Mills' Location: $(location_hex 'Kettleby Mills')" \
  location_is 'Kettleby Mills' "$zurich"
others_unchanged "$before" "Kettleby Mills" || fail "another account than the form's changed"

# 4. A new account by the keyboard alone, before the second row: Ctrl+Up leaves it for the first.
cell 1 "$col_location"
xdotool key Escape
xdotool key ctrl+n
xdotool type "Quillon Works"
xdotool key Tab
xdotool type "Oslo"
xdotool key ctrl+Up
until_true "Ctrl+N, Tab, Ctrl+Up wrote no new account" answers "SELECT LOCATION FROM OV_ACCOUNT WHERE NAME = 'Quillon Works'" Oslo
(($(q 'SELECT count(*) FROM OV_ACCOUNT') == 4)) || fail "not one new account: $(accounts)"

# 5. Sort Ascending on Location from the second row: Oslo, Utrecht, then the two in Zürich.
find_list
cell 1 "$col_location"
xdotool key alt+q c  # Query, Sort Ascending
until_true "the list was not sorted by Location" bash -c "grep -A1 'ORDER BY' '$root/TEMP/trace.sql' | grep -q 'LOCATION'"
second=$(q "SELECT NAME FROM OV_ACCOUNT ORDER BY LOCATION, NAME LIMIT 1 OFFSET 1")
[[ $second == "Blue Fern Studio" ]] || fail "the second account by Location is $second"
before=$(accounts)
cell 1 "$col_location" 20
xdotool type "Arnhem"
cell 3 "$col_location"
until_true "the edit on the second row did not reach $second: $(accounts)" answers "SELECT LOCATION FROM OV_ACCOUNT WHERE NAME = '$second'" Arnhem
others_unchanged "$before" "$second" || fail "the edit on the second row reached another account"

# 6. The Queries list by the mouse: its white box on the toolbar (the top-most white band), then
#    its open list (the top-most white band again) of the two queries: the second one, Customers.
screenshot
read -r qx0 qy0 qx1 qy1 _ <<<"$("$bin/ovscreenshot" --band "$file" FFFFFF)" || fail "no query list on the screen ($file)"
xdotool mousemove --sync $(((qx0 + qx1) / 2)) $(((qy0 + qy1) / 2)) click 1
sleep 0.5
screenshot
read -r px0 py0 px1 py1 _ <<<"$("$bin/ovscreenshot" --band "$file" FFFFFF)" || fail "the query list did not open ($file)"
((py1 - py0 > qy1 - qy0)) || fail "the query list did not open: its white band is $px0,$py0-$px1,$py1 ($file)"
xdotool mousemove --sync $(((px0 + px1) / 2)) $((py0 + 3 * (py1 - py0) / 4)) click 1
until_true "the saved query Customers did not run" bash -c "grep -q \"ACCOUNT_TYPE\" '$root/TEMP/trace.sql'"
find_list
cp "$file" "$work/queried.png"
before=$(accounts)
cell 0 "$col_location"
xdotool type "Delft"
cell 1 "$col_location"
until_true "the click on a cell after the query's pick took no value" answers "SELECT count(*) FROM OV_ACCOUNT WHERE LOCATION = 'Delft'" 1

# 7. The frame's keys while the view is open: KEY, what its command does, the answer to it.
cell 0 "$col_location"
count=$(q 'SELECT count(*) FROM OV_ACCOUNT')
keys=(
  "ctrl+f|window|Account|Escape"        # Find...
  "ctrl+d|window|Orvane|n"              # Delete Record: the question first, No
  "ctrl+q|query||Return"                # New Query, run at once
  "ctrl+r|query||Return"                # Refine Query, run at once
  "ctrl+shift+Up|row|0|"                # First Record
  "ctrl+Down|row|1|"                    # Next Record
  "ctrl+shift+Down|row|last|"           # Last Record
  "ctrl+Up|row|before last|"            # Previous Record
)
for entry in "${keys[@]}"; do
  IFS='|' read -r key kind what answer <<<"$entry"
  case $kind in
  window)
    xdotool key "$key"
    window "^$what\$" >/dev/null || fail "$key opened no window \"$what\""
    xdotool key "$answer"
    window_gone "^$what\$" || fail "the window \"$what\" of $key did not close"
    ;;
  query)
    n=$(selects)
    xdotool key "$key"
    sleep 0.5
    xdotool key "$answer"
    until_true "$key, $answer ran no query" selects_above "$n"
    ;;
  row)
    rows=$(q 'SELECT count(*) FROM OV_ACCOUNT')  # the queries' Return: all of them
    case $what in last) row=$((rows - 1)) ;; "before last") row=$((rows - 2)) ;; *) row=$what ;; esac
    xdotool key "$key"
    current_row_is "$row" || fail "$key did not make row $row the current one ($file)"
    ;;
  esac
done
(($(q 'SELECT count(*) FROM OV_ACCOUNT') == count)) || fail "an account was deleted though the question was answered No"

# 8.
xdotool windowactivate --sync "$main"
xdotool key alt+f x
timeout 30 tail --pid="$pid" -f /dev/null || fail "orvane did not end within 30 seconds of File > Exit"
code=0
wait "$pid" || code=$?
((code == 0)) || fail "orvane exited with $code"
echo "orvane_wm: under openbox the maximised window took clicks and keys where they were aimed; the accounts hold what was typed"
