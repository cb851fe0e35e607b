#!/usr/bin/env bash
# orvane-data on a copy of the built sample: lists the accounts with their contacts, restricts
# them by a search condition, changes a field that a second run still shows, and fails
# cleanly on a wrong password, an unknown field and an unknown id.
set -uo pipefail
bin=$1 sample=$2 password_file=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample/ORVANE.CFG" "$sample/orvane.rep" "$sample/orvane.db" "$work/"
export ORVANE_LOCK_DIR="$work/locks"
failures=0
run() { "$bin/orvane-data" /C "$work/ORVANE.CFG" "$@" < "$password_file" > "$work/out" 2> "$work/err"; }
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

run || { echo "FAILED: the listing exits with $?"; cat "$work/err"; failures=$((failures + 1)); }
expect "three accounts" "^Accounts: 3$" "$work/out"
expect "an account with its place" "0-ACC1   Harbour Supplies  Lisbon" "$work/out"
expect "its contacts" "contact: Rui  Teixeira" "$work/out"
refuse "no password in the output" "$(cat "$password_file")" "$work/out"

run --search "[Location] = 'leeds' OR [Name] LIKE 'Blue*'"
expect "a search ignoring case" "^Accounts where .*: 2$" "$work/out"
refuse "rows the search leaves out" "Harbour Supplies" "$work/out"

run --set 0-ACC1 Location Porto
expect "the change" 'Changed Location of 0-ACC1: "Lisbon" -> "Porto"' "$work/out"
run
expect "the change kept for the next run" "0-ACC1   Harbour Supplies  Porto" "$work/out"

run --search "[Nope] = 1" && { echo "FAILED: an unknown field succeeds"; failures=$((failures + 1)); }
expect "the system's message for an unknown field" "\[27366\] The field Nope is not a field" "$work/err"
run --set 0-NONE Location X && { echo "FAILED: an unknown id succeeds"; failures=$((failures + 1)); }
expect "an unknown id" "no account with the id 0-NONE" "$work/err"
echo wrong | "$bin/orvane-data" /C "$work/ORVANE.CFG" > "$work/out" 2> "$work/err" &&
  { echo "FAILED: a wrong password logs on"; failures=$((failures + 1)); }
expect "a refused password" "refused the user name or password" "$work/err"
refuse "no accounts without a logon" "Accounts" "$work/out"

[[ $failures -eq 0 ]] && echo "all passed"
exit $((failures > 0))
