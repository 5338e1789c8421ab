#!/usr/bin/env bash
# Three selected applications keep idle connections to servers that close
# them after 13 s, 25 s and 60 s: with the agent and ecosockd the connections
# are batch-closed while the radio is still connected; without, each server's
# close wakes the radio again. The times are replayed through an LTE model.
set -uo pipefail
: "${BUILD:?}" "${SANDBOX_RUN:?}"
exec "$SANDBOX_RUN" "$BUILD/tools/ecosock-radio/ecosock-radio"
