#!/usr/bin/env bash
# orvane-data on a copy of the built sample: lists the accounts with their contacts (all, or the
# first ones with the whole count), restricts them by a search condition, changes a field of the
# base and of the extension table, adds a contact to an account and deletes the primary contact
# (each read back from the database with sqlite3), refuses fields the write does not write and
# values that are no number of the field's type, leaving the database as it was, and fails
# cleanly on a wrong password, an unknown field, an unknown id and a client root without one of
# its folders; lists the calendar's week and another employee's day, refusing one not shared.
set -uo pipefail
bin=$1 sample=$2 password_file=$3 sqlite3=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/client_root.sh"
copy_client_root "$sample" "$work"
failures=0
run() { "$bin/orvane-data" /C "$work/ORVANE.CFG" "$@" < "$password_file" > "$work/out" 2> "$work/err"; }
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
expect() {  # expect <what> <grep pattern> <file>
  if ! grep -q -- "$2" "$3"; then
    echo "FAILED: $1: no \"$2\" in:"; cat "$3"; failures=$((failures + 1))
  fi
}
refuse() {  # refuse <what> <grep pattern> <file>
  if grep -q -- "$2" "$3"; then
    echo "FAILED: $1: \"$2\" in:"; cat "$3"; failures=$((failures + 1))
  fi
}
db() { "$sqlite3" "$work/orvane.db" "$1"; }
# Every account with its extension row and contacts, as the database holds them.
rows() { db "SELECT * FROM OV_ACCOUNT ORDER BY ROW_ID; SELECT * FROM OV_ACCOUNT_EXTRA ORDER BY ROW_ID;
             SELECT * FROM OV_CONTACT ORDER BY ROW_ID"; }
extension() { db "SELECT REGION || '|' || EMPLOYEES || '|' || MODIFICATION_NUM FROM OV_ACCOUNT_EXTRA
                  WHERE PAR_ROW_ID = '$1'"; }

run || { echo "FAILED: the listing exits with $?"; cat "$work/err"; failures=$((failures + 1)); }
expect "three accounts" "^Accounts: 3$" "$work/out"
expect "an account with its place" "0-ACC1   Harbour Supplies  Lisbon" "$work/out"
expect "its contacts" "contact: Rui  Teixeira" "$work/out"
refuse "no password in the output" "$(cat "$password_file")" "$work/out"

run --search "[Location] = 'leeds' OR [Name] LIKE 'Blue*'"
expect "a search ignoring case" "^Accounts where .*: 2$" "$work/out"
refuse "rows the search leaves out" "Harbour Supplies" "$work/out"

# The first accounts only, the whole count kept; a count that is no number is refused.
run --first 1
expect "the whole count" "^Accounts: 3$" "$work/out"
expect "the rest told" "^  ... and 2 more accounts$" "$work/out"
[[ $(grep -c "^  0-ACC" "$work/out") == 1 ]] || fail "one account listed: $(cat "$work/out")"
run --first 5
refuse "nothing more when all are listed" "more accounts" "$work/out"
run --first x && fail "a count that is no number is taken"

run --set 0-ACC1 Location Porto
expect "the change" 'Changed Location of 0-ACC1: "Lisbon" -> "Porto"' "$work/out"
run
expect "the change kept for the next run" "0-ACC1   Harbour Supplies  Porto" "$work/out"
written=$(db "SELECT LOCATION || '|' || MODIFICATION_NUM || '|' || LAST_UPD_BY FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'")
[[ $written == "Porto|1|0-EMP1" ]] ||
  fail "the base row holds the place with its modification number raised by one, by the user's employee: $written"

# A new contact of an account: one row more, its id under the session's prefix, the link's
# account set; the primary contact stays.
contacts() { db "SELECT ROW_ID || '|' || LAST_NAME || '|' || IFNULL(ACCOUNT_ID, '') FROM OV_CONTACT ORDER BY ROW_ID"; }
before=$(contacts)
run --new-contact 0-ACC1 Ferreira || { fail "a new contact exits with $?"; cat "$work/err"; }
expect "the new contact told" "Added the contact 1-[0-9]* Ferreira to 0-ACC1" "$work/out"
added=$(comm -13 <(echo "$before") <(contacts))
[[ $(db "SELECT COUNT(*) FROM OV_CONTACT") == 5 && $added =~ ^1-[0-9]+\|Ferreira\|0-ACC1$ ]] ||
  fail "one new contact row with a prefixed id under 0-ACC1: $added"
[[ $(db "SELECT MAIN_CONTACT_ID FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'") == 0-CON1 ]] ||
  fail "a new contact leaves the primary contact"

# Deleting the primary contact: its row and its association rows go, the account's primary
# contact moves on to the next contact.
run --delete-contact 0-CON1 || { fail "a delete of a contact exits with $?"; cat "$work/err"; }
expect "the delete told" "Deleted the contact 0-CON1" "$work/out"
[[ $(db "SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '0-CON1'") == 0 ]] || fail "0-CON1 is still there"
[[ $(db "SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1'") == 0 ]] ||
  fail "the association rows of 0-CON1 are still there"
[[ $(db "SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT") == 2 ]] || fail "other contacts' association rows went too"
[[ $(db "SELECT MAIN_CONTACT_ID FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'") == 0-CON2 ]] ||
  fail "the primary contact of 0-ACC1 is not 0-CON2"
run
expect "the new contact in the next run" "contact: Ferreira$" "$work/out"
refuse "the deleted contact in the next run" "Moreira" "$work/out"
expect "the other contact kept" "contact: Rui  Teixeira" "$work/out"

# The extension row of the account: each of its fields changed alone, the other one kept, its
# own modification number raised by one each time.
[[ $(extension 0-ACC1) == "South|120|0" ]] || fail "the seeded extension row: $(extension 0-ACC1)"
run --set 0-ACC1 Region North || { fail "a change of the extension table exits with $?"; cat "$work/err"; }
expect "the extension change" 'Changed Region of 0-ACC1: "South" -> "North"' "$work/out"
[[ $(extension 0-ACC1) == "North|120|1" ]] || fail "the region written, the employees kept: $(extension 0-ACC1)"
run --set 0-ACC1 Employees 130 || { fail "a change of a number of the extension table exits with $?"; cat "$work/err"; }
expect "the number's change" 'Changed Employees of 0-ACC1: "120" -> "130"' "$work/out"
[[ $(extension 0-ACC1) == "North|130|2" ]] || fail "the employees written, the region kept: $(extension 0-ACC1)"

# Fields the write does not write, and values that are no whole number, are refused with the
# system's message; nothing in the database changes.
before=$(rows)
refusals=(
  "Primary Contact Last Name|X|\[27368\] The field Primary Contact Last Name is read-only"   # joined
  "Contact Last Name|X|\[27368\] The field Contact Last Name is read-only"                   # multi-valued
  "Id|0-ACC9|\[27368\] The field Id is read-only"                                           # system fields
  "Mod Id|7|\[27368\] The field Mod Id is read-only"
  "Employees|abc|\[27472\] abc is not a whole number"
  "Employees|12.7|\[27472\] 12.7 is not a whole number"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r field value message <<< "$refusal"
  for id in 0-ACC1 0-ACC3; do
    run --set "$id" "$field" "$value" && fail "$field = $value of $id succeeds"
    expect "$field = $value of $id refused" "$message" "$work/err"
    refuse "$field = $value of $id reported as changed" "Changed" "$work/out"
  done
done
[[ $(rows) == "$before" ]] || { fail "a refused change changed the database:"; diff <(echo "$before") <(rows); }
[[ $(db "SELECT COUNT(*) FROM OV_ACCOUNT_EXTRA WHERE PAR_ROW_ID = '0-ACC3'") == 0 ]] ||
  fail "a refused number made an extension row"

run --search "[Nope] = 1" && fail "an unknown field succeeds"
expect "the system's message for an unknown field" "\[27366\] The field Nope is not a field" "$work/err"
unknown=(
  "--set|0-NONE|Location|X|no account with the id 0-NONE"
  "--new-contact|0-NONE|Ferreira||no account with the id 0-NONE"
  "--delete-contact|0-NONE|||no contact with the id 0-NONE"
  "--delete-contact|0-CON1' OR 'x' = 'x|||no contact with the id 0-CON1' OR 'x' = 'x"  # an id is data
  "--new-contact|0-ACC1|||\[27497\] The field Last Name needs a value"
)
before=$(rows; db "SELECT * FROM OV_CONTACT_ACCOUNT ORDER BY ROW_ID")
for c in "${unknown[@]}"; do
  IFS='|' read -r option a b v message <<< "$c"
  args=("$option" "$a")
  [[ $option != --delete-contact ]] && args+=("$b")
  [[ $option == --set ]] && args+=("$v")
  run "${args[@]}" && fail "${args[*]} succeeds"
  expect "${args[*]} refused" "$message" "$work/err"
done
[[ $(rows; db "SELECT * FROM OV_CONTACT_ACCOUNT ORDER BY ROW_ID") == "$before" ]] ||
  fail "a refused change changed the database"
echo wrong | "$bin/orvane-data" /C "$work/ORVANE.CFG" > "$work/out" 2> "$work/err" && fail "a wrong password logs on"
expect "a refused password" "\[27422\] The user name or the password was not accepted" "$work/err"
refuse "a refusal is no cancel" "27329" "$work/err"
refuse "no accounts without a logon" "Accounts" "$work/out"
"$bin/orvane-data" /C "$work/ORVANE.CFG" < /dev/null > "$work/out" 2> "$work/err" && fail "no password logs on"
expect "no password given cancels the logon" "\[27329\] The logon was cancelled" "$work/err"

# The calendar through its method names. The sample's rows are dated from the day it was built:
# that day's week holds the daily stand-up's occurrences from three days before it on, and the
# weekly review's occurrence of that day as its override changed it (14:30, its own description);
# the excluded appointment is not shown.
day() { db "SELECT strftime('%m/%d/%Y', START_DT, '$1') FROM OV_ACTIVITY WHERE ROW_ID = '0-ACT1'"; }
built=$(day '+0 days')
run --calendar "$built" WEEK || { fail "the calendar's week exits with $?"; cat "$work/err"; }
expect "the calendars the user may see" "^Calendars: 3$" "$work/out"
for who in "0-EMP1   ORVDEMO" "0-CEM1   TBRANDT" "0-CEM2   IOKAFOR"; do expect "the calendar of $who" "^  $who$" "$work/out"; done
monday=$(db "SELECT date(START_DT, '-' || ((strftime('%w', START_DT) + 6) % 7) || ' days') FROM OV_ACTIVITY WHERE ROW_ID = '0-ACT1'")
expect "the week from its Monday" "^Calendar of 0-EMP1, WEEK of $built: " "$work/out"
standups=$(db "SELECT 7 - max(0, julianday(date(START_DT, '-3 days')) - julianday('$monday')) FROM OV_ACTIVITY WHERE ROW_ID = '0-ACT1'")
[[ $(grep -c "09:00:00   15  Morning stand-up  \[0-CAS1[0-9/]*\]  (occurrence of 0-CAS1)$" "$work/out") == "${standups%.*}" ]] ||
  fail "${standups%.*} stand-ups of the week: $(cat "$work/out")"
expect "the review changed by its override" "^  $built 14:30:00   60  Team review, after lunch  \[0-CAS2$built\]  (occurrence of 0-CAS2)$" "$work/out"
refuse "the review at its series' time" "  Team review  \[" "$work/out"
expect "a plain appointment" "^  $built 14:00:00   30  Call Kettleby Mills about the spring order  \[0-ACT1\]$" "$work/out"
refuse "an excluded appointment" "Blocked for the trade fair" "$work/out"
# The director's calendar may be seen: her appointment of the next day; an employee whose calendar
# is not shared, or an id with quotes in it, is refused with the calendar's message.
next=$(day '+1 days')
run --calendar "$next" DAY --owner 0-CEM2 || { fail "the director's day exits with $?"; cat "$work/err"; }
expect "the director's day" "^Calendar of 0-CEM2, DAY of $next: 1 entries$" "$work/out"
expect "her appointment" "^  $next 15:00:00   45  Regional forecast call  \[0-CAT2\]$" "$work/out"
for owner in 0-EMP2 "0-CEM2' OR 'x' = 'x"; do
  run --calendar "$built" WEEK --owner "$owner" && fail "the calendar of $owner is shown"
  expect "the calendar of $owner refused" "\[27701\] You may not see the calendar of the employee $owner" "$work/err"
  refuse "no entries of $owner" "^Calendar of" "$work/out"
done

# The client root's folders are checked before anything is read.
mv "$work/MSGTEMPL" "$work/MSGTEMPL.away"
run && fail "a client root without MSGTEMPL loads"
expect "the missing folder named" "\[27058\].*MSGTEMPL" "$work/err"
refuse "no logon without the folders" "Logged on" "$work/out"
mv "$work/MSGTEMPL.away" "$work/MSGTEMPL"

[[ $failures -eq 0 ]] && echo "all passed"
exit $((failures > 0))
