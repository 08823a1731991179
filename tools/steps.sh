# Shared by play, test and .ci/run (sourced, not run): one line per step with its duration;
# what the tools print goes to a log file, whose path and tail are shown when a step fails.
#   step "Building the game (release)" some command and its arguments
# A step may write a short result ("1068 tests passed") to "$STEP_NOTE"; it ends the line.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log_dir="${SUPERMARKET_LOG_DIR:-$root/build/logs}"

# The build folder of a flavour: release or sanitize.
flavour_dir() {
  case "$1" in
    release)  echo "$root/build" ;;
    sanitize) echo "$root/build-asan" ;;
    *) echo "unknown build flavour: $1 (release or sanitize)" >&2; return 2 ;;
  esac
}

duration() {
  local s=$1
  if [ "$s" -ge 60 ]; then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

# Sets CHILD_CPU to the CPU seconds used by the finished child processes of this shell so far
# (in this shell, not a subshell: a subshell has its own count).
child_cpu() {
  local t
  times >"$log_dir/.times"
  t="$(tail -n 1 "$log_dir/.times")"  # "1m2.345s 0m3.000s": user and system
  CHILD_CPU=0
  [[ "$t" =~ ([0-9]+)m([0-9]+)\.[0-9]+s\ ([0-9]+)m([0-9]+)\.[0-9]+s ]] &&
    CHILD_CPU=$((BASH_REMATCH[1] * 60 + 10#${BASH_REMATCH[2]} + BASH_REMATCH[3] * 60 + 10#${BASH_REMATCH[4]}))
  return 0
}

step() {
  local label="$1"; shift
  mkdir -p "$log_dir"
  local name
  name="$(echo "$label" | tr 'A-Z' 'a-z' | tr -cs 'a-z0-9' '-' | sed 's/^-//; s/-$//')"
  local log="$log_dir/$name.log"
  export STEP_LOG="$log"
  export STEP_NOTE="$log_dir/$name.note"
  : >"$log"; : >"$STEP_NOTE"
  local start=$SECONDS rc=0
  child_cpu
  local cpu_start=$CHILD_CPU
  printf '%s ... ' "$label"
  # The command runs as a job of its own so that `set -e` holds inside the functions it calls.
  ( "$@" ) >>"$log" 2>&1 &
  local pid=$!
  if [ -t 1 ]; then
    # On a terminal the build's and the tests' done/total counter shows in place.
    local count
    while kill -0 "$pid" 2>/dev/null; do
      count="$(tail -c 4000 "$log" | grep -oE '^(\[[0-9]+/[0-9]+\]| *[0-9]+/[0-9]+ Test)' | tail -n 1 |
        grep -oE '[0-9]+/[0-9]+')" || true
      printf '\r%s ... %-12s' "$label" "$count"
      sleep 0.5
    done
    printf '\r%s ... %-12s\r%s ... ' "$label" "" "$label"
  fi
  wait "$pid" || rc=$?
  local took
  took="$(duration $((SECONDS - start)))"
  # CI machines are shared: the processor time tells more than the clock there.
  if [ -n "${CI:-}" ]; then child_cpu; took="$took, $(duration $((CHILD_CPU - cpu_start))) of CPU"; fi
  local note=""
  [ -s "$STEP_NOTE" ] && note="$(tail -n 1 "$STEP_NOTE")"
  if [ "$rc" -ne 0 ]; then
    echo "failed after $took${note:+: $note}"
    echo "---- last lines of $log ----"
    tail -n "${SUPERMARKET_LOG_TAIL:-40}" "$log"
    echo "---- the whole output is in $log ----"
    return "$rc"
  fi
  echo "${note:-done} ($took)"
}

# Installs the Debian packages that are missing; asks for the sudo password first, on the
# terminal, since the install itself writes only to its log.
install_missing() {
  local missing
  missing="$("$root/tools/deps.sh" --missing | wc -l)"
  if [ "$missing" -eq 0 ]; then
    step "Checking the packages" note "all installed"
    return
  fi
  if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing Debian packages: $("$root/tools/deps.sh" --missing | tr '\n' ' ')"
      echo "Install them as root (or install sudo), then run this again."
      return 1
    fi
    sudo -v
  fi
  local what="$missing missing packages"
  [ "$missing" -eq 1 ] && what="1 missing package"
  step "Installing $what" "$root/tools/deps.sh"
}

# Ends a step's line with a short result.
note() { echo "$*" >>"$STEP_NOTE"; }

# Runs the tests of a build folder on every core; extra arguments go to ctest.
run_tests() {
  local dir="$1"; shift
  cd "$dir"
  local rc=0
  ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@" || rc=$?
  # ctest's own summary: "100% tests passed, 0 tests failed out of 1068"
  local summary
  summary="$(grep -E '^[0-9]+% tests passed' "$STEP_LOG" | tail -n 1)" || true
  [[ "$summary" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]] &&
    note "$((BASH_REMATCH[2] - BASH_REMATCH[1])) of ${BASH_REMATCH[2]} tests passed"
  return "$rc"
}
