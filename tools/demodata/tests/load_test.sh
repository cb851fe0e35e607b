#!/usr/bin/env bash
# orvane-demodata's statements on a copy of the built sample database: 60 accounts and 180
# contacts more, each contact under its account, the sample's own rows kept, the same rows from a
# second run's statements; a count out of range is refused.
set -uo pipefail
demodata=$1 database=$2 sqlite3=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
cp "$database" "$work/orvane.db"
db() { "$sqlite3" "$work/orvane.db" "$1"; }
before_accounts=$(db "SELECT COUNT(*) FROM OV_ACCOUNT") before_contacts=$(db "SELECT COUNT(*) FROM OV_CONTACT")
own=$(db "SELECT * FROM OV_ACCOUNT ORDER BY ROW_ID; SELECT * FROM OV_CONTACT ORDER BY ROW_ID")
"$demodata" > "$work/demo.sql" || fail "the statements exit with $?"
"$demodata" | cmp -s - "$work/demo.sql" || fail "a second run writes other statements"
"$sqlite3" -bail "$work/orvane.db" < "$work/demo.sql" || fail "the statements do not load: $?"
[[ $(db "SELECT COUNT(*) FROM OV_ACCOUNT") == $((before_accounts + 60)) ]] || fail "60 accounts more"
[[ $(db "SELECT COUNT(*) FROM OV_CONTACT") == $((before_contacts + 180)) ]] || fail "180 contacts more"
orphans=$(db "SELECT COUNT(*) FROM OV_CONTACT c WHERE c.ROW_ID LIKE '0-DC%' AND NOT EXISTS
              (SELECT 1 FROM OV_ACCOUNT a WHERE a.ROW_ID = c.ACCOUNT_ID)")
[[ $orphans == 0 ]] || fail "$orphans contacts without their account"
mains=$(db "SELECT COUNT(*) FROM OV_ACCOUNT a JOIN OV_CONTACT c ON c.ROW_ID = a.MAIN_CONTACT_ID
            AND c.ACCOUNT_ID = a.ROW_ID WHERE a.ROW_ID LIKE '0-DA%'")
[[ $mains == 60 ]] || fail "each account's main contact is one of its own: $mains"
[[ $(db "SELECT COUNT(*) FROM OV_CONTACT WHERE LAST_NAME = 'O''Dowd'") -gt 0 ]] || fail "a name with a quote"
kept=$(db "SELECT * FROM OV_ACCOUNT WHERE ROW_ID NOT LIKE '0-DA%' ORDER BY ROW_ID;
           SELECT * FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-DC%' ORDER BY ROW_ID")
[[ $kept == "$own" ]] || fail "the sample's own rows changed"
"$demodata" --accounts 9999 > /dev/null 2>&1 && fail "a count out of range is taken"
"$demodata" --accounts > /dev/null 2>&1 && fail "a missing count is taken"
((failures == 0)) && echo "all demo data checks passed"
exit $((failures > 0))
