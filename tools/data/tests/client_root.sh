# Sourced by the tests that run orvane-data on a copy of the built sample.
# copy_client_root SAMPLE WORK: WORK becomes a client root as the built sample is (its folders, the
# configuration, the database and the repository), with its own lock folder.
copy_client_root() {
  local sample=$1 work=$2 folder
  for folder in BIN HELP MSGTEMPL OBJECTS REPORTS/ENU TEMP; do mkdir -p "$work/$folder"; done
  cp "$sample/ORVANE.CFG" "$sample/orvane.db" "$work/"
  cp "$sample/OBJECTS/orvane.rep" "$work/OBJECTS/"
  export ORVANE_LOCK_DIR="$work/locks"
}
