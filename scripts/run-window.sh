#!/usr/bin/env bash
# The client with its window against a local service: builds the Qt program
# Orvantide and orvantide-service, starts the service on free loopback
# ports with a user 'demo_user' (password 'demo-password') who has a mailbox
# account, puts the program and a site.xml naming the service into a fresh
# program directory and starts the window there. Log in as 'demo_user' (or
# register a user of your own); while the window runs, the commands shown
# make the service push changes and mail to it. Closing the window through
# its menu ("退出") or Ctrl-C ends the window and the service.
# Needs a desktop (X11 or Wayland); set ORV_SKIP_DEPS=1 to skip the package
# installation.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/demo-service.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run-window.sh: no desktop here (neither DISPLAY nor WAYLAND_DISPLAY is set);" >&2
  echo "  scripts/demo.sh runs without one, and ui_tests --render shows every screen" >&2
  exit 2
fi
if [ "${ORV_SKIP_DEPS:-0}" != 1 ]; then
  scripts/install-deps.sh
fi
echo "== building the service and the window in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target orvantide-service Orvantide orv_package_files \
  -j "${ORV_JOBS:-$(nproc)}"

make_demo_work orvantide-window
client="$work/client"
service=build/service/orvantide-service
service_pid=
window_pid=
cleanup() {
  # shellcheck disable=SC2086 # empty when not running
  stop_pids $window_pid $service_pid
  rm -rf "$work"
}
trap cleanup EXIT

echo "== starting orvantide-service (data in $work/service)"
start_demo_service "$work"
data=(--data "$work/service")
echo "demo-password" | "$service" user add demo_user "${data[@]}"
echo "mailbox-password" | "$service" account add demo_user demo@163.com --name 工作 "${data[@]}"

# The program keeps its files beside itself: settings, log.txt, the
# Maildir, and the new-mail sound and the help page it finds there.
cp build/ui/Orvantide build/packaging/newmail.wav packaging/index.html "$client/"
write_site_xml "$client"

cat <<TRY
== the window (program directory $client)
   log in as 'demo_user' with the password 'demo-password', or register a user of your own
   meanwhile, in another terminal:
     $service notify demo_user MESSAGE ${data[*]}
     $service filter add demo_user spam@example.org ${data[*]}
     echo other-password | $service account add demo_user demo@example.org --receive pop.example.org --send smtp.example.org ${data[*]}
     $service deliver demo_user ${data[*]} < some-mail.eml
   the client's mail: $client/mail/墨隼 (neomutt -f '$client/mail/墨隼')
TRY
"$client/Orvantide" &
window_pid=$!
trap 'kill -TERM "$window_pid" 2>/dev/null || true' INT
# Ctrl-C interrupts the wait; wait again while the window shuts down in order.
set +e
code=0
while kill -0 "$window_pid" 2>/dev/null; do
  wait "$window_pid"
  code=$?
done
set -e
window_pid=
echo "== the window ended (exit code $code); the end of its log.txt:"
tail -n 20 "$client/log.txt" 2>/dev/null | sed "s/^/   /" || true
