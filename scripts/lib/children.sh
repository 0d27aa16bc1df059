# Sourced by the scripts that run servers and the program as children:
# fail, a wait for a condition, a check that a child still runs, and the
# children stopped (last started first) and the scratch paths removed when
# the script ends, however it ends.
#   CMD... &  then  pids+=($!)
#   scratch+=(DIR)        removed on exit

fail() { echo "$0: $*" >&2; exit 1; }

pids=()
scratch=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  [ ${#scratch[@]} -eq 0 ] || rm -rf "${scratch[@]}"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits for a command to succeed, up to WAIT_SECONDS (20) seconds: a server
# that takes longer on a busy machine has hung.
wait_for() {
  local what=$1 i
  shift
  for ((i = 0; i < ${WAIT_SECONDS:-20} * 10; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "timed out waiting for $what"
}

# alive PID NAME LOG: fails with the child's messages if it has ended.
alive() { kill -0 "$1" 2>/dev/null || fail "$2 ended early; its messages: $(cat "$3")"; }
