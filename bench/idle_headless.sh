#!/usr/bin/env bash
# The idle cost of the headless client: orvantided connected in push mode
# to orvantide-service on loopback for a while, doing nothing else. Prints
# the client's CPU seconds per hour, its wake-ups per second (context
# switches of all its threads, voluntary and not) and its resident memory.
#
#   bench/idle_headless.sh [BUILD_DIR] [SECONDS]     defaults: build, 600
set -euo pipefail
build=${1:-build}
seconds=${2:-600}
service=$build/service/orvantide-service
headless=$build/headless/orvantided
for program in "$service" "$headless"; do
  [ -x "$program" ] || { echo "no $program: build the targets orvantide-service and orvantided" >&2; exit 1; }
done

work=$(mktemp -d /tmp/orvantide-idle.XXXXXX)
mkdir -p "$work/service" "$work/client"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
service_pid=
client_pid=
cleanup() {
  for pid in $client_pid $service_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

"$service" serve --data "$work/service" --listen 127.0.0.1:0 --tunnel 127.0.0.1:0 \
  --proxy 127.0.0.1:0 --quiet >"$work/listening" &
service_pid=$!
for _ in $(seq 100); do grep -q listening "$work/listening" && break; sleep 0.1; done
line=$(cat "$work/listening")
http=$(sed -E 's/.*http=127\.0\.0\.1:([0-9]+).*/\1/' <<<"$line")
tunnel=$(sed -E 's/.*tunnel=127\.0\.0\.1:([0-9]+).*/\1/' <<<"$line")
printf '<site>\n    <service_host value="127.0.0.1"/>\n    <service_port value="%s"/>\n    <tunnel_port value="%s"/>\n</site>\n' \
  "$http" "$tunnel" >"$work/client/site.xml"
echo "idle12345" | "$headless" --dir "$work/client" --register idlebench 2>/dev/null

"$headless" --dir "$work/client" 2>"$work/client.err" &
client_pid=$!
for _ in $(seq 100); do
  [ "$(grep -c "tunnel: open for idlebench" "$work/service/service.log")" -ge 2 ] && break
  sleep 0.1
done
# The start-up's own work is done once the first application tick (30 s)
# has run the version check and the clean-up of old mail it starts.
sleep 35

# CPU time in nanoseconds of all threads (schedstat: finer than the clock
# ticks of /proc/PID/stat, which count 10 ms at a time).
cpu_ns() { cat /proc/"$client_pid"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'; }
switches() {
  cat /proc/"$client_pid"/task/*/status |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {sum += $2} END {print sum}'
}
threads_report() {
  [ -n "${ORV_IDLE_THREADS:-}" ] || return 0
  for task in /proc/"$client_pid"/task/*; do
    echo "  thread ${task##*/} in $(cat "$task/wchan"): $(awk '/ctxt_switches/ {printf "%s %s ", $1, $2}' "$task/status")"
  done
}
cpu0=$(cpu_ns); sw0=$(switches); t0=$(date +%s.%N)
threads_report  # with ORV_IDLE_THREADS=1: where each thread waits, and its switches
sleep "$seconds"
threads_report
cpu1=$(cpu_ns); sw1=$(switches); t1=$(date +%s.%N)
threads=$(ls /proc/"$client_pid"/task | wc -l)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$client_pid/status")
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$client_pid/status")
tunnels=$(grep -c "tunnel: open for idlebench" "$work/service/service.log")
awk -v c0="$cpu0" -v c1="$cpu1" -v s0="$sw0" -v s1="$sw1" -v t0="$t0" -v t1="$t1" \
  -v threads="$threads" -v rss="$rss" -v hwm="$hwm" -v tunnels="$tunnels" 'BEGIN {
    elapsed = t1 - t0
    printf "idle for %.0f s in push mode (%d threads, %d tunnel opens in all)\n", elapsed, threads, tunnels
    printf "CPU: %.4f s per hour\n", (c1 - c0) / 1e9 * 3600 / elapsed
    printf "wake-ups: %.3f per second (%d context switches)\n", (s1 - s0) / elapsed, s1 - s0
    printf "resident memory: %d KiB (peak %d KiB)\n", rss, hwm
  }'
kill -TERM "$client_pid"
wait "$client_pid" && echo "SIGTERM: exit 0" || echo "SIGTERM: exit $?"
client_pid=
