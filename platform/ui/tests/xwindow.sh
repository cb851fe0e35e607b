# Shared by the Xvfb test scripts; sourced, not run.
#
# find_window PATTERN [SECONDS]: the first visible window whose name matches, once one shows
# (within SECONDS of wall time, 90 by default). A search now and then fails when a window goes
# while xdotool walks the tree (X's BadWindow): it is tried again rather than taken as an answer.
find_window() {
  local found="" deadline=$((SECONDS + ${2:-90}))
  while :; do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || found=""
    [[ -n $found ]] && { echo "$found"; return 0; }
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
# window_gone PATTERN [SECONDS]: no visible window named so, twice in a row (a failed search is
# not taken for an empty one).
window_gone() {
  local deadline=$((SECONDS + ${2:-90})) out
  while :; do
    if out=$(xdotool search --onlyvisible --name "$1" 2>&1); then :
    elif [[ -z $out ]]; then
      sleep 0.1
      out=$(xdotool search --onlyvisible --name "$1" 2>&1) || [[ -n $out ]] || return 0
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
