#!/usr/bin/env bash
# The demo: builds the client and orvantide-service, starts the service on
# free loopback ports, gives it a user with a mailbox account and sync
# settings, lets the client log in for the first time (downloading them),
# open the push tunnel and react to the changes the service's commands
# make, hands a mail to the service as a mail server would and shows it
# arriving in the client's Maildir as a mail program reads it; a second
# user 'demo_user2' starts a client of their own, 'demo_user' writes to demo_user2 with
# orvantide-sendmail and the mail arrives by push in demo_user2's Maildir; then
# the headless client orvantided runs with the stored user, a second start is
# refused, and SIGTERM ends it in order. Set ORV_SKIP_DEPS=1 to skip the
# package installation.
#
#   scripts/demo.sh             the demo, then everything stops
#   scripts/demo.sh --headless  the service and orvantided keep running
#                               (notify commands shown) until Ctrl-C
#   scripts/demo.sh --gateway   only the collection of a real mailbox: a
#                               mail appended at a local Dovecot arrives by
#                               push in the client's Maildir
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/demo-service.sh
keep=0
gateway=0
case "${1:-}" in
  --headless) keep=1 ;;
  --gateway) gateway=1 ;;
  "") ;;
  *) echo "usage: scripts/demo.sh [--headless | --gateway]" >&2; exit 2 ;;
esac

if [ "${ORV_SKIP_DEPS:-0}" != 1 ]; then
  scripts/install-deps.sh
fi
echo "== building the service and the clients in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target orvantide-service orvantide-demo orvantided \
  orvantide-sendmail -j "${ORV_JOBS:-$(nproc)}"

make_demo_work orvantide-demo
mkdir -p "$work/client2"
service=build/service/orvantide-service
headless=build/headless/orvantided
service_pid=
client_pid=
client2_pid=
headless_pid=
cleanup() {
  # shellcheck disable=SC2086 # empty when not running
  stop_pids $headless_pid $client2_pid $client_pid $service_pid
  rm -rf "$work"
}
trap cleanup EXIT

# Prints each mail of a Maildir as a mail program reads it.
show_maildir() {
  python3 - "$1" <<'PY'
import mailbox, sys, email.policy
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
for key in box.keys():
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    print("   From:   ", msg["from"])
    print("   To:     ", msg["to"])
    print("   Subject:", msg["subject"])
    print("   Date:   ", msg["date"])
    print("   ", msg.get_body(preferencelist=("plain",)).get_content().strip())
    for part in msg.iter_attachments():
        print("   attachment:", part.get_filename(), "-", part["content-description"])
PY
}
if [ "$gateway" = 1 ]; then
  . scripts/demo-gateway.sh
  run_gateway_demo
  exit 0
fi

echo "== starting orvantide-service (data in $work/service)"
start_demo_service "$work"
write_site_xml "$work/client"
write_site_xml "$work/client2"

data=(--data "$work/service")
echo "== the service gets a user 'demo_user' with a mailbox account and sync settings"
echo "demo-password" | "$service" user add demo_user "${data[@]}"
echo "mailbox-password" | "$service" account add demo_user demo@163.com --name 工作 "${data[@]}"
"$service" config set demo_user allday=0 starttime=480 endtime=1200 "${data[@]}"

echo "== the client logs in as 'demo_user' for the first time (files in $work/client)"
echo "demo-password" | build/demo/orvantide-demo --dir "$work/client" --user demo_user --login \
  --seconds 16 &
client_pid=$!
for _ in $(seq 100); do
  grep -q "tunnel: open for demo_user" "$work/service/service.log" 2>/dev/null && break
  sleep 0.1
done

sleep 1
echo "== the service adds a second mailbox account (ACCOUNT)"
echo "other-password" | "$service" account add demo_user demo@example.org --receive pop.example.org \
  --send smtp.example.org "${data[@]}"
sleep 1
echo "== the service adds a sender to the black list (FILTER)"
"$service" filter add demo_user spam@example.org "${data[@]}"
sleep 1
echo "== the service changes the sync settings (CONFIGURATION)"
"$service" config set demo_user download=3 "${data[@]}"
sleep 1
echo "== the service notifies: MESSAGE"
"$service" notify demo_user MESSAGE "${data[@]}" >/dev/null
sleep 1
echo "== a mail server hands a mail to the service: orvantide-service deliver demo_user < mail.eml"
cat >"$work/mail.eml" <<'MAIL'
From: =?UTF-8?B?5byg5LiJ?= <zhang@example.com>
To: demo@163.com
Subject: =?UTF-8?B?5Lya6K6u6YCa55+l?=
Date: Wed, 1 Oct 2008 11:04:05 +0800
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="b1"

--b1
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: 8bit

明天上午十点在三楼会议室开会，议程见附件。
--b1
Content-Type: text/plain; charset=utf-8
Content-Disposition: attachment; filename*=UTF-8''%E8%AE%AE%E7%A8%8B.txt
Content-Description: the agenda

1. 去年的总结
2. 今年的计划
--b1--
MAIL
"$service" deliver demo_user "${data[@]}" <"$work/mail.eml" | sed 's/^/   /'
maildir="$work/client/mail/墨隼"
# Whether a Maildir holds a mail (ls of new and cur prints their names even
# when both are empty, so it cannot tell).
has_mail() { [ -n "$(find "$1/new" "$1/cur" -type f 2>/dev/null)" ]; }
for _ in $(seq 100); do
  has_mail "$maildir" && break
  sleep 0.05
done
echo "== the mail is in the client's Maildir:"
(cd "$maildir" && ls new cur | sed 's/^/   /')

echo "== what a mail program reads there (Python's mailbox module, as mutt or neomutt would)"
show_maildir "$maildir"
cat <<READ
== to read it with a mail program yourself:
   neomutt -f '$maildir'          (or: mutt -f '$maildir')
   flag a mail that arrived as a header only (F in neomutt) while the client
   runs, and the client fetches the rest of it; README.md shows a full set-up.
   ($work goes when the demo ends; scripts/demo.sh --headless keeps it until Ctrl-C)
READ

echo "== the service gets a second user 'demo_user2' with the mailbox account demo2@example.net"
echo "demo2-password" | "$service" user add demo_user2 "${data[@]}"
echo "mailbox-password" | "$service" account add demo_user2 demo2@example.net \
  --receive pop.example.net --send smtp.example.net "${data[@]}"
echo "== demo_user2 runs a client of its own (files in $work/client2; its lines marked demo_user2)"
echo "demo2-password" | build/demo/orvantide-demo --dir "$work/client2" --user demo_user2 --login \
  --seconds 6 > >(sed -u 's/^/   demo_user2| /') &
client2_pid=$!
for _ in $(seq 100); do
  grep -q "tunnel: open for demo_user2" "$work/service/service.log" 2>/dev/null && break
  sleep 0.1
done
sleep 0.5

echo "== demo_user writes to demo_user2 with orvantide-sendmail, as a mail program does:"
echo "   build/sendmail/orvantide-sendmail -t -oi --dir $work/client < reply.eml"
cat >"$work/reply.eml" <<'MAIL'
From: demo@163.com
To: =?UTF-8?B?5p2O5Zub?= <demo2@example.net>
Subject: =?UTF-8?B?5Zue5aSN77ya5Lya6K6u6YCa55+l?=
MIME-Version: 1.0
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: 8bit

议程收到了，明天十点见。
MAIL
build/sendmail/orvantide-sendmail -t -oi --dir "$work/client" <"$work/reply.eml"
maildir2="$work/client2/mail/墨隼"
for _ in $(seq 100); do
  has_mail "$maildir2" && break
  sleep 0.05
done
wait "$client2_pid"
client2_pid=
wait "$client_pid"
client_pid=
echo "== the mail came by push into demo_user2's Maildir; what a mail program reads there:"
show_maildir "$maildir2"
echo "== demo_user's client keeps it in its Sent folder:"
(cd "$maildir/.Sent" && ls new cur | sed 's/^/   /')

echo "== the headless client orvantided logs in with the stored user record"
"$headless" --dir "$work/client" 2> >(sed -u 's/^/   orvantided: /') &
headless_pid=$!
for _ in $(seq 100); do
  [ "$(grep -c "tunnel: open for demo_user" "$work/service/service.log")" -ge 2 ] && break
  sleep 0.1
done

if [ "$keep" = 1 ]; then
  echo "== running until Ctrl-C; in another terminal, for example:"
  echo "   $service notify demo_user MESSAGE ${data[*]}"
  echo "   $service filter add demo_user spam2@example.org ${data[*]}"
  echo "   kill -TERM $headless_pid"
  trap 'kill -TERM "$headless_pid" 2>/dev/null || true' INT
  wait "$headless_pid" || true
  headless_pid=
  exit 0
fi

sleep 1
echo "== the service adds a sender to the white list (FILTER)"
"$service" filter add demo_user friend@example.org --type white "${data[@]}"
sleep 1
echo "== a second start finds the client running and ends with -1"
set +e
"$headless" --dir "$work/client" 2> >(sed -u 's/^/   second start: /')
echo "   exit code $?"
set -e
sleep 0.5
echo "== SIGTERM: orvantided shuts down in order"
set +e
kill -TERM "$headless_pid"
wait "$headless_pid"
echo "   exit code $?"
set -e
headless_pid=
echo "   statistic.xml: $(cat "$work/client/statistic.xml")"
echo "   filter.xml: $(tr -d '\n' <"$work/client/filter.xml")"

echo "== the service's log"
sed 's/^/   /' "$work/service/service.log"
