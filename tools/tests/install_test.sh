#!/usr/bin/env bash
# The install step end to end, on a registry file of the test's own: scripts/install into a folder
# with a blank in its name, its configuration's paths expanded, its uninstall entry written, the
# installed programs working on the installed sample; a second installation under another
# folder; then the first one's marker libraries removed: regsweep -v -n lists its entries and
# changes nothing, regsweep -v lists and deletes them, and the second keeps all of its own.
set -uo pipefail
build=$1 source_dir=$2 project_version=$3 password_file=$4
work="$build/testwork/install_flow"
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
export ORVANE_REGISTRY="$work/registry.reg" ORVANE_INSTALL_BUILD_DIR="$build" ORVANE_LOCK_DIR="$work/locks"
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
expect() {  # expect <what> <fixed text> <file>
  grep -qF -- "$2" "$3" || { echo "FAILED: $1: no \"$2\" in:"; cat "$3"; failures=$((failures + 1)); }
}
refuse() {  # refuse <what> <fixed text> <file>
  ! grep -qF -- "$2" "$3" || { echo "FAILED: $1: \"$2\" in:"; cat "$3"; failures=$((failures + 1)); }
}
uninstall='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
one="$work/my orvane" two="$work/orvane-two"

"$source_dir/scripts/install" "$one" > "$work/one.out" 2> "$work/one.err" || { fail "the install exits with $?"; cat "$work/one.err"; }
expect "the first line" "Installing Orvane Sales into '$one'" "$work/one.out"
expect "the registry step" "Cleaning Registry" "$work/one.out"
expect "the configuration's expansion" "Expanding 'sample/install/ORVANE.CFG.in' into '$one/ORVANE.CFG'" "$work/one.out"
# The version of the program's language version file: the project's, in four numbers.
version=$("$build/bin/orvane" --version) || fail "orvane --version exits with $?"
version=${version#Orvane }
[[ $version == "$project_version".* ]] || fail "orvane --version gives the project's version $project_version: $version"
[[ $(tail -n 1 "$work/one.out") == "Installed version: $version" ]] || fail "the installed version last: $(tail -n 1 "$work/one.out")"
for folder in BIN HELP MSGTEMPL OBJECTS REPORTS/ENU TEMP; do [[ -d "$one/$folder" ]] || fail "no folder $folder"; done
for file in BIN/orvane BIN/libobjmgr.so BIN/libdatamgr.so BIN/libcommonlib.so BIN/libverinfo.so BIN/verrespack.ENU \
            BIN/sqlanyconn.so OBJECTS/orvane.rep orvane.db; do
  [[ -f "$one/$file" ]] || fail "no file $file"
done
[[ $(stat -c %a "$one/BIN/ORVDEMO") == 700 ]] || fail "the user's folder is no longer the user's alone"

expect "the client root" "ClientRootDir            = $one" "$one/ORVANE.CFG"
expect "the temporary folder" "TempDir                  = $one/TEMP" "$one/ORVANE.CFG"
expect "the version" "Orvane $version, written" "$one/ORVANE.CFG"
refuse "no token left" '$(' "$one/ORVANE.CFG"
expect "the desktop entry's program" "Exec=\"$one/BIN/orvane\" /C \"$one/ORVANE.CFG\"" "$one/orvane.desktop"
refuse "no token left in the desktop entry" '$(' "$one/orvane.desktop"

expect "the uninstall entry" "[$uninstall\\Orvane $one]" "$ORVANE_REGISTRY"
expect "its name" '"DisplayName"="Orvane Sales"' "$ORVANE_REGISTRY"
expect "its version" "\"DisplayVersion\"=\"$version\"" "$ORVANE_REGISTRY"

# The installed programs on the installed sample.
"$one/BIN/orvane-data" /C "$one/ORVANE.CFG" < "$password_file" > "$work/data.out" 2>&1 || { fail "orvane-data exits with $?"; cat "$work/data.out"; }
expect "the installed sample's accounts" "0-ACC1   Harbour Supplies  Lisbon" "$work/data.out"

"$source_dir/scripts/install" "$two" > "$work/two.out" 2>&1 || { fail "the second install exits with $?"; cat "$work/two.out"; }
expect "the second entry" "[$uninstall\\Orvane $two]" "$ORVANE_REGISTRY"
expect "the first entry kept" "[$uninstall\\Orvane $one]" "$ORVANE_REGISTRY"
refuse "the first installation is there: nothing to clean" "Deleting" "$work/two.out"

# What other setups register for the two installations.
for dir in "$one" "$two"; do
  cat >> "$ORVANE_REGISTRY" <<EOF

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls]
"$dir/BIN/libobjmgr.so"="1"
[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample $dir]
"Database"="$dir/orvane.db"
[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources]
"Orvane Sample $dir"="Orvane Driver"
EOF
done
lines_of_two() { grep -F -- "$two" "$ORVANE_REGISTRY" | sort; }
before_two=$(lines_of_two)

rm -f "$one/BIN/libobjmgr.so" "$one/BIN/libdatamgr.so" "$one/BIN/libcommonlib.so" "$one/BIN/libverinfo.so"
cp "$ORVANE_REGISTRY" "$work/registry.before"
"$build/bin/regsweep" -v -n > "$work/list.out" 2>&1 || fail "regsweep -v -n exits with $?"
cmp -s "$ORVANE_REGISTRY" "$work/registry.before" || fail "regsweep -v -n changed the registry file"
cat > "$work/list.want" <<EOF
Deleting key "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample $one"
Deleting key "$uninstall\\Orvane $one"
Deleting value "$one/BIN/libobjmgr.so" in "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls"
Deleting value "Orvane Sample $one" in "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources"
EOF
cmp -s "$work/list.out" "$work/list.want" || { fail "regsweep -v -n lists the first installation's entries:"; diff "$work/list.want" "$work/list.out"; }

"$build/bin/regsweep" -v > "$work/sweep.out" 2>&1 || fail "regsweep -v exits with $?"
cmp -s "$work/sweep.out" "$work/list.want" || { fail "regsweep -v lists what it deletes:"; diff "$work/list.want" "$work/sweep.out"; }
refuse "the first installation's entries gone" "$one" "$ORVANE_REGISTRY"
[[ $(lines_of_two) == "$before_two" ]] || fail "the second installation keeps all of its own"
expect "the second installation's entry" "[$uninstall\\Orvane $two]" "$ORVANE_REGISTRY"
"$build/bin/regsweep" -v > "$work/again.out" 2>&1
[[ ! -s "$work/again.out" ]] || fail "a second sweep finds more: $(cat "$work/again.out")"

# A folder the configuration cannot carry is refused before anything is done.
if "$source_dir/scripts/install" "$work/bad\$(x)" > "$work/bad.out" 2>&1; then fail "a folder with \"\$\" is installed"; fi
expect "the refusal" "cannot be an installation folder" "$work/bad.out"
[[ ! -e "$work/bad\$(x)" ]] || fail "the refused folder was made"

((failures == 0)) && echo "install_flow: every check passed"
exit $((failures > 0))
