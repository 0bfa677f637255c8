#!/usr/bin/env bash
# Runs bench_gateway against a Dovecot of its own on loopback (the demo's,
# scripts/demo-gateway.sh: a test CA, user bob); needs dovecot-imapd.
#
#   bench/gateway_bench.sh [BUILD_DIR] [--mails 50] [--accounts 1000] [--idle-seconds 20]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/demo-service.sh
. scripts/demo-gateway.sh
build=${1:-build}
shift || true
servers=$(mktemp -d /tmp/bench-dovecot.XXXXXX)
dovecot_pid=
trap 'stop_pids $dovecot_pid; rm -rf "$servers"' EXIT
start_demo_dovecot "$servers"
"$build/bench/bench_gateway" --service "$build/service/orvantide-service" --imap "$imap" \
  --imaps "$imaps" --ca-file "$servers/ca.crt" "$@"
