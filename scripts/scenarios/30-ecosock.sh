#!/usr/bin/env bash
# ecosockd with three agents: a timeout one agent learnt answers another's
# query, and a batch closure waits for the next connection anybody opens.
set -uo pipefail
: "${BUILD:?}" "${SANDBOX_RUN:?}"

play() {
  mkdir -p /data/data
  "$BUILD/ecosock/controller/ecosockd" 2>/tmp/ecosockd.log &
  local daemon=$!
  for _ in $(seq 100); do [ -S /data/data/ecosockSocket ] && break; sleep 0.05; done
  sleep 0.2
  "$BUILD/tools/ecosock-load/ecosock-talk" <<'SCRIPT'
# three agents connect: mail, browser and news
connect mail
connect browser
connect news
# mail saw its server close an idle connection after 61 s and reports it
send mail 200 12 93.184.216.34 443 61
# the browser opens a connection to the same server and asks
send browser 100 7 93.184.216.34 443 0
recv browser
# an unknown server is answered with 0
send browser 100 8 198.51.100.7 80 0
recv browser
# news opens a connection of its own (its socket 9)
send news 100 9 198.51.100.20 443 0
recv news
# it goes idle (guard timeout 30 s) and news asks for a batch close;
# not urgent, so the controller holds it back
send news 300 30 4242
send news 100 0 127.0.0.1 1 0
recv news
# mail opens a connection: now news is told to close its idle connections
send mail 100 13 203.0.113.5 443 0
recv news
recv mail
# news closes that connection and tells the controller
send news 500 9 4242
close news
close browser
close mail
SCRIPT
  local rc=$?
  kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  echo "--- ecosockd log (it logs only failures)"
  if [ -s /tmp/ecosockd.log ]; then cat /tmp/ecosockd.log; else echo "(empty)"; fi
  return $rc
}

export -f play
exec "$SANDBOX_RUN" bash -c play
