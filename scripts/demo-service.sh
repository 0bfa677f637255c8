# Sourced by scripts/demo.sh and scripts/run-window.sh: orvantide-service on
# free loopback ports for a client of the demo, and the client's site.xml.
#
#   make_demo_work NAME        a fresh work directory /tmp/NAME.XXXXXX in `work`,
#                              with service/, client/ and a runtime directory
#                              of its own (XDG_RUNTIME_DIR), so that its client
#                              never meets a client the user runs (one copy per
#                              user and runtime directory); the script's
#                              clean-up removes it
#   stop_pids PID...           ends each process and waits for it
#   start_demo_service WORK [ARG...]
#                              starts build/service/orvantide-service with its
#                              data in WORK/service (and the further serve
#                              arguments); sets service_pid and the ports
#                              http, tunnel and proxy
#   write_site_xml DIR         points the client in DIR at that service

make_demo_work() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  mkdir -p "$work/service" "$work/client"
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run"
}

stop_pids() {
  for pid in "$@"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

start_demo_service() {
  local work=$1 line
  shift
  "$service" serve --data "$work/service" --listen 127.0.0.1:0 --tunnel 127.0.0.1:0 \
    --proxy 127.0.0.1:0 --quiet "$@" >"$work/listening" &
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
}

write_site_xml() {
  cat >"$1/site.xml" <<SITE
<site>
    <service_host value="127.0.0.1"/>
    <service_port value="$http"/>
    <tunnel_port value="$tunnel"/>
    <wap_proxy_host value="127.0.0.1"/>
    <wap_proxy_port value="$proxy"/>
</site>
SITE
}
