#!/usr/bin/env bash
# What a user reaches in the main window, tried on a real display: a private X server (xvfb-run
# -a, 1280 x 1024) with the openbox window manager, orvane on the xcb platform on a copy of the
# built sample (the sample user's preferences and broadcast messages with it), driven by xdotool.
#   1. The logon; the start-up view "Account List View" with the toolbars, the navigation bars and
#      the message bar.
#   2. File, Import of a CSV file of two accounts (the source "Account List"): both in SQLite.
#   3. File, Export List to a CSV file: python3's csv module reads the list's rows from it.
#   4. Go, Drill Down on the current account: "Account Detail View"; Go, Back: the list again,
#      the message bar scrolling the sample's messages by now: the README's picture.
#   5. The pointer over the toolbar's New button (found in a screenshot by its picture): a tip
#      window shows; a click: a new record, named by typing, written at File, Exit.
# Every wait is on a window name or a file, and bounded. Skipped (77) without xvfb-run, xdotool,
# openbox, wmctrl or python3.
#   xvfb_reach_test.sh BIN_DIR SAMPLE_DIR PASSWORD_FILE WORK_DIR ICON_DIR PICTURES_DIR
set -euo pipefail
bin=$1 sample=$2 password_file=$3 work=$4 icons=$5 pictures=$6
source "$(dirname "$0")/xvfb_common.sh"
xvfb_begin orvane_xvfb_reach "xvfb-run xdotool openbox wmctrl python3 sqlite3" "$0" "$@"

rm -rf "$work"
mkdir -p "$(dirname "$work")" "$pictures"
mkdir -m 700 "$work"
root=$work/root
source "$(dirname "$0")/../../tools/data/tests/client_root.sh"
copy_client_root "$sample" "$root"
cp "$sample/MSGTEMPL/broadcast.txt" "$root/MSGTEMPL/"
install -d -m 700 "$root/BIN/ORVDEMO"
cp "$sample/BIN/ORVDEMO/orvane.pre" "$root/BIN/ORVDEMO/"
sed -i "s|^TempDir *=.*|TempDir = $root/TEMP|" "$root/ORVANE.CFG"
db=$root/orvane.db
sql() { sqlite3 -separator '|' "$db" "$1"; }

export QT_QPA_PLATFORM=xcb
export HOME=$work  # openbox's and the platform's settings stay in the test's folder
openbox --sm-disable > "$work/openbox.out" 2>&1 &
wm_pid=$!
pid=""
stop() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  kill "$wm_pid" 2>/dev/null || true
}
trap stop EXIT
fail() {
  echo "orvane_xvfb_reach: FAILED: $1"
  echo "--- orvane's output:"; cat "$work/orvane.out" 2>/dev/null || true
  exit 1
}
for _ in $(seq 100); do
  wmctrl -m > /dev/null 2>&1 && break
  sleep 0.1
done
wmctrl -m > /dev/null 2>&1 || fail "openbox did not start"

"$bin/orvane" /C "$root/ORVANE.CFG" > "$work/orvane.out" 2>&1 &
pid=$!
# The named window once it shows, activated through the window manager; prints its name.
window() { find_window "$1"; }
focus() {
  local found
  found=$(window "$1") && xdotool windowactivate --sync "$found" 2>/dev/null && xdotool getwindowname "$found"
}
# Waits for no visible window named so (a dialog that closed).
gone() { window_gone "$1"; }
# The message bar's text scrolls, so the screen never holds still: a look of at most 2 seconds.
shot() { "$bin/ovscreenshot" "$1" 2 > "$work/shot.out" 2>&1 || fail "the screenshot $1: $(cat "$work/shot.out")"; }

# 1. The legal terms when they come (the program folder's first start), the logon, the view.
xvfb_logon "$password_file"
main=$(window '^Orvane Sales - Sample Database - Accounts$') || fail "the start-up view did not come"
xdotool windowactivate --sync "$main"
shot "$work/start.png"

# 2. File, Import: the file, OK; the columns' mapping, OK; the outcome, OK.
accounts_before=$(sql 'SELECT COUNT(*) FROM OV_ACCOUNT')
printf 'Name,Location,Main Phone\nYarrowby Works,Ghent,+32 9 000 4411\nZennor Crafts,Graz,+43 316 000 4412\n' \
  > "$work/two.csv"
xdotool key alt+f i
focus '^Import$' >/dev/null || fail "File, Import opened no dialog"
xdotool type "$work/two.csv"
xdotool key Return
focus '^Map the Columns$' >/dev/null || fail "no mapping of the columns"
xdotool key Return
gone '^Map the Columns$' || fail "the mapping did not close"
focus '^Import$' >/dev/null || fail "no outcome of the import"
shot "$work/import-outcome.png"
xdotool key Return
gone '^Import$' || fail "the outcome did not close"
# A phone number is stored as its digits (and the format of its country after a line break).
imported=$(sql "SELECT NAME || '/' || LOCATION || '/' || substr(MAIN_PHONE, 1, instr(MAIN_PHONE || char(10), char(10)) - 1)
                FROM OV_ACCOUNT WHERE NAME IN ('Yarrowby Works', 'Zennor Crafts') ORDER BY NAME")
[[ $imported == $'Yarrowby Works/Ghent/+3290004411\nZennor Crafts/Graz/+433160004412' ]] ||
  fail "the imported accounts: $imported"
(($(sql 'SELECT COUNT(*) FROM OV_ACCOUNT') == accounts_before + 2)) || fail "not two accounts more"

# 3. File, Export List: all records, comma separated, to the file; OK.
xdotool windowactivate --sync "$main"
xdotool key alt+f e
focus '^Export$' >/dev/null || fail "File, Export List opened no dialog"
xdotool key alt+l alt+c alt+f ctrl+a
xdotool type "$work/list.csv"
xdotool key Return
for _ in $(seq 300); do [[ -s $work/list.csv ]] && break; sleep 0.1; done
gone '^Export$' || fail "the export did not end"
[[ -s $work/list.csv ]] || fail "the export wrote no $work/list.csv"
python3 - "$work/list.csv" "$db" <<'PY' || fail "the exported list does not read back as the accounts"
import csv, sqlite3, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
names = sorted(r[0] for r in sqlite3.connect(sys.argv[2]).execute("SELECT NAME FROM OV_ACCOUNT"))
header, body = rows[0], rows[1:]
assert header[0] == "Name", header
assert sorted(r[0] for r in body) == names, (body, names)
assert any(r[0] == "Zennor Crafts" and "Graz" in r for r in body), body
print("exported", len(body), "accounts in", len(header), "columns")
PY

# 4. Go, Drill Down: the account's detail with its contacts; Go, Back: the list again.
xdotool key alt+g d
focus '^Orvane Sales - Sample Database - Account$' >/dev/null || fail "the drill-down did not open the account's detail"
shot "$work/account-detail.png"
xdotool key alt+Left  # Go, Back by its accelerator
focus '^Orvane Sales - Sample Database - Accounts$' >/dev/null || fail "Go, Back did not return to the list"

# 5. The toolbar's New button, found by its picture: the pointer over it shows a tip window; a
# click makes a new record, named by typing and written when the program ends.
# The list as the README shows it: by now the message bar has read the sample's messages.
shot "$pictures/orvane-account-view.png"
at=$("$bin/ovscreenshot" --find "$pictures/orvane-account-view.png" "$icons/record-new.bmp") || fail "no New button on the screen"
read -r x y <<<"$at"
# The program's visible windows (a failed search, see window(), is tried again).
windows_of() { for _ in 1 2 3; do xdotool search --onlyvisible --pid "$pid" 2>/dev/null && return; sleep 0.1; done; }
tips_before=$(windows_of | sort)
xdotool mousemove "$((x - 1))" "$y" mousemove "$x" "$y"
tip=""
for _ in $(seq 50); do
  tip=$(comm -13 <(echo "$tips_before") <(windows_of | sort) | head -1)
  [[ -n $tip ]] && break
  sleep 0.1
done
[[ -n $tip ]] || fail "no tip over the New button"
# Just below the pointer.
eval "$(xdotool getwindowgeometry --shell "$tip")"
((X <= x && x < X + WIDTH && Y > y && Y < y + 40)) || fail "the tip is at $X,$Y ($WIDTH x $HEIGHT), not under the pointer at $x,$y"
shot "$work/tip.png"
xdotool click 1
xdotool type "Quillan Clickworks"
xdotool key Tab
xdotool key alt+f x
timeout 30 tail --pid="$pid" -f /dev/null || fail "orvane did not end within 30 seconds of File > Exit"
code=0
wait "$pid" || code=$?
pid=""
[[ $code == 0 ]] || fail "orvane exited with $code"
[[ $(sql "SELECT COUNT(*) FROM OV_ACCOUNT WHERE NAME = 'Quillan Clickworks'") == 1 ]] ||
  fail "the New button's record is not in the database"
echo "orvane_xvfb_reach: import, export, drill-down and back, the New button and its tip went through;" \
     "the pictures are $pictures/orvane-account-view.png and $work/*.png"
