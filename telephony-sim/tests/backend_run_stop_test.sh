#!/usr/bin/env bash
# `backend/run stop` after a start that failed half-way (a gateway that dies at once, after the
# database, the telephony stand-in and the mail capture are up) leaves no process behind.
#   backend_run_stop_test.sh REPO_ROOT TELEPHONY_SIM_BINARY POSTGRES_PHONE_MODULE
set -euo pipefail
root=$1
telsim=$2
export ZELMO_POSTGRES_PHONE=$3
work=$(mktemp -d)
chmod 711 "$work"  # postgres must reach its folder inside
state=$work/state
trap 'rm -rf "$work"' EXIT

alive() {
  local st
  st=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$st" ] && [ "$st" != Z ] && [ "$st" != X ]
}

gateway=$work/fake-gateway
cat > "$gateway" <<'SH'
#!/bin/sh
[ "$1" = keys ] && exit 0
echo "fake gateway: refusing to serve" >&2
exit 1
SH
chmod +x "$gateway"

if ZELMO_GATEWAY=$gateway ZELMO_TELEPHONY_SIM=$telsim "$root/backend/run" start "$state" >"$work/out" 2>&1; then
  echo "FAIL: start succeeded with a gateway that cannot serve"; exit 1
fi
grep -q "gateway did not start" "$work/out" || { cat "$work/out"; echo "FAIL: not the expected failure"; exit 1; }

pids=()
for name in telephony mail; do
  [ -f "$state/$name.pid" ] && pids+=("$(cat "$state/$name.pid")")
done
pids+=("$(head -1 "$state/pg/data/postmaster.pid")")
[ ${#pids[@]} -ge 2 ] || { echo "FAIL: the failed start left no processes to stop"; exit 1; }
for pid in "${pids[@]}"; do
  alive "$pid" || { echo "FAIL: process $pid was not running after the failed start"; exit 1; }
done

"$root/backend/run" stop "$state"

for pid in "${pids[@]}"; do
  if alive "$pid"; then echo "FAIL: process $pid still running after stop"; exit 1; fi
done
if ls "$state"/*.pid >/dev/null 2>&1; then echo "FAIL: pid files left"; exit 1; fi
echo "ok: ${#pids[@]} processes stopped"
