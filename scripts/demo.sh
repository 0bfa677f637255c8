#!/usr/bin/env bash
# The demo: builds the client's core and orvantide-service, starts the
# service on free loopback ports, lets the client register a user, open the
# push tunnel and react to the service's notifications, then stops both.
# Set ORV_SKIP_DEPS=1 to skip the package installation.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${ORV_SKIP_DEPS:-0}" != 1 ]; then
  scripts/install-deps.sh
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target orvantide-service orvantide-demo -j "$(nproc)" >/dev/null

work=$(mktemp -d /tmp/orvantide-demo.XXXXXX)
mkdir -p "$work/service" "$work/client"
service=build/service/orvantide-service
service_pid=
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

echo "== starting orvantide-service (data in $work/service)"
"$service" serve --data "$work/service" --listen 127.0.0.1:0 --tunnel 127.0.0.1:0 \
  --proxy 127.0.0.1:0 --quiet >"$work/listening" &
service_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/listening" && break
  sleep 0.1
done
line=$(cat "$work/listening")
echo "   $line"
http=$(sed -E 's/.*http=127\.0\.0\.1:([0-9]+).*/\1/' <<<"$line")
tunnel=$(sed -E 's/.*tunnel=127\.0\.0\.1:([0-9]+).*/\1/' <<<"$line")
proxy=$(sed -E 's/.*proxy=127\.0\.0\.1:([0-9]+).*/\1/' <<<"$line")

cat >"$work/client/site.xml" <<SITE
<site>
    <service_host value="127.0.0.1"/>
    <service_port value="$http"/>
    <tunnel_port value="$tunnel"/>
    <wap_proxy_host value="127.0.0.1"/>
    <wap_proxy_port value="$proxy"/>
</site>
SITE

echo "== the client registers 'demo' and keeps the push tunnel open (files in $work/client)"
echo "demo-password" | build/demo/orvantide-demo --dir "$work/client" --user demo --seconds 8 &
client_pid=$!
for _ in $(seq 100); do
  grep -q "tunnel: open for demo" "$work/service/service.log" 2>/dev/null && break
  sleep 0.1
done

for keyword in MESSAGE FILTER CONFIGURATION; do
  sleep 1
  echo "== the service notifies: $keyword"
  "$service" notify demo "$keyword" --data "$work/service" >/dev/null
done
wait "$client_pid"

echo "== the service's log"
sed 's/^/   /' "$work/service/service.log"
