#!/usr/bin/env bash
# The replay checker alone on the sample's own transaction log: a copy of the built sample set up
# as a mobile user's local database (logging on), its state kept before, then orvane-data's
# --set (of the base and of the extension table), --new-contact and --delete-contact; the log
# those wrote, replayed onto the kept copy, gives the database. A log row taken away makes the
# replay differ, naming the row that differs.
set -uo pipefail
bin=$1 sample=$2 password_file=$3 sqlite3=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../../data/tests/client_root.sh"
copy_client_root "$sample" "$work"
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
db() { "$sqlite3" "$work/orvane.db" "$1"; }
run() { "$bin/orvane-data" /C "$work/ORVANE.CFG" "$@" < "$password_file" > "$work/out" 2> "$work/err" ||
          { fail "orvane-data $*"; cat "$work/err"; }; }

db "UPDATE OV_SYSTEM_PREF SET VAL = 'TRUE' WHERE NAME = 'Mobile:Log Transactions'"
db "VACUUM INTO '$work/before.db'"
run --set 0-ACC1 Location Porto
run --set 0-ACC2 Region "North East"
run --new-contact 0-ACC3 Ferreira
run --delete-contact 0-CON1
entries=$(db "SELECT COUNT(*) FROM OV_TXN_LOG")
((entries >= 5)) || fail "the runs wrote $entries log rows"

if ! "$bin/soak" replay --database "$work/orvane.db" --before "$work/before.db" > "$work/replay" 2>&1; then
  fail "the replay of the sample's log"
fi
grep -q "the replayed copy equals the database" "$work/replay" || fail "no equal copy"
cat "$work/replay"

# Without the log row of the location's update the copy differs there.
db "DELETE FROM OV_TXN_LOG WHERE rowid = (SELECT MIN(rowid) FROM OV_TXN_LOG WHERE ITEM = 'OV_ACCOUNT' AND OPERATION = 'U'
                                          AND TXN_ROW_ID = '0-ACC1')"
if "$bin/soak" replay --database "$work/orvane.db" --before "$work/before.db" > "$work/replay" 2>&1; then
  fail "a log without the update replays to the same database"
fi
grep -q 'OV_ACCOUNT 0-ACC1 LOCATION: replayed "Lisbon", database "Porto"' "$work/replay" ||
  { fail "the difference is not named"; cat "$work/replay"; }

((failures == 0)) && echo "the replay of the sample's log: passed"
exit $((failures > 0))
