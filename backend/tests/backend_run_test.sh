#!/usr/bin/env bash
# `backend/run` from a state folder deep enough that a socket inside it could not be bound: a start
# whose gateway dies at once (after the database, the telephony stand-in and the mail capture are up)
# fails on the gateway and leaves no process behind; a start with the real gateway serves, and its stop
# leaves nothing behind either.
#   backend_run_test.sh REPO_ROOT TELEPHONY_SIM_BINARY POSTGRES_PHONE_MODULE GATEWAY_BINARY
set -euo pipefail
root=$1
telsim=$2
export ZELMO_POSTGRES_PHONE=$3
real_gateway=$4
work=$(mktemp -d)
chmod 711 "$work"  # postgres must reach its folder inside
state=$work/a-folder-as-deep-as-a-clone-in-a-home-folder/build-sanitize-with-a-long-name/backend-state
mkdir -p "$state"
chmod -R 711 "$work"
trap 'ZELMO_GATEWAY=$real_gateway "$root/backend/run" stop "$state" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
[ ${#state} -gt 107 ] || { echo "FAIL: state folder not deep enough (${#state} bytes)"; exit 1; }

fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null; exit 1; }

# Processes whose command line names the work folder (postgres, the stand-in, the mail capture).
left_running() {
  local f pid
  for f in /proc/[0-9]*/cmdline; do
    pid=${f#/proc/}; pid=${pid%/cmdline}
    [ "$pid" = $$ ] && continue
    { tr '\0' ' ' <"$f"; } 2>/dev/null | grep -qF "$work" || continue
    awk '/^State:/ { exit ($2 == "Z" || $2 == "X") }' "/proc/$pid/status" 2>/dev/null && echo "$pid"
  done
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
  fail "start succeeded with a gateway that cannot serve"
fi
grep -q "gateway did not start" "$work/out" || fail "not the expected failure"
[ -z "$(left_running)" ] || fail "the failed start left processes running: $(left_running)"
if ls "$state"/*.pid >/dev/null 2>&1; then fail "the failed start left pid files"; fi
[ ! -f "$state/pg/socket-dir" ] || fail "the failed start left its socket folder"

ZELMO_GATEWAY=$real_gateway ZELMO_TELEPHONY_SIM=$telsim "$root/backend/run" start "$state" >"$work/out" 2>&1 \
  || fail "start from a deep folder failed"
sock=$(cat "$state/pg/socket-dir")
# shellcheck disable=SC1091
(source "$state/env" && [ "$(psql "$ZELMO_BACKEND_DB" -qtAX -c 'select 1')" = 1 ] \
  && curl -sf -o /dev/null "$ZELMO_BACKEND_URL/auth/v1/health" -H "apikey: $ZELMO_BACKEND_ANON_KEY") \
  || fail "the backend started from a deep folder does not answer"
ZELMO_GATEWAY=$real_gateway "$root/backend/run" stop "$state" >"$work/out" 2>&1 || fail "stop failed"
[ -z "$(left_running)" ] || fail "stop left processes running: $(left_running)"
[ ! -e "$sock" ] || fail "stop left the socket folder $sock"
echo "ok"
