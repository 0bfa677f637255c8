#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh, lintian included), installs
# it, lets the installed orvantided receive a mail from the installed
# orvantide-service, then removes the package and checks that the user's
# mail is still there and that the removal said where.
#
# As root (CI) it installs with dpkg -i and removes with dpkg -r (then
# purges), and the client finds its program directory by itself
# ($XDG_DATA_HOME/orvantide/). Otherwise, where the machine has the package
# installed already, or with ORV_PACKAGE_ROOT=1, it unpacks into a fresh folder
# (dpkg -x), gives the client its directory with --dir and runs the
# package's removal script by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(scripts/package.sh | tail -1)
work=$(mktemp -d /tmp/orvantide-package.XXXXXX)
service_pid=
client_pid=
installed=0
ours=0
cleanup() {
  for pid in $client_pid $service_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # The removal keeps the package's removal script until a purge.
  if [ "$ours" = 1 ]; then dpkg --purge orvantide >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME" && mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
# A package the machine has already is left alone: the test unpacks then.
if [ "$(id -u)" -eq 0 ] && [ "${ORV_PACKAGE_ROOT:-0}" != 1 ] && ! dpkg -s orvantide >/dev/null 2>&1; then
  echo "== dpkg -i $deb"
  ours=1
  dpkg -i "$deb" >/dev/null
  installed=1
  root=
  client_dir="$XDG_DATA_HOME/orvantide/"
else
  echo "== dpkg -x $deb $work/root"
  dpkg -x "$deb" "$work/root"
  root="$work/root"
  client_dir="$work/client/"
fi
bin="$root/usr/bin"
if [ -n "$root" ]; then dir=(--dir "$client_dir"); else dir=(); fi

# What the package must carry beside the programs.
for file in usr/lib/systemd/user/orvantide.service usr/share/applications/orvantide.desktop \
  usr/share/icons/hicolor/scalable/apps/orvantide.svg usr/share/orvantide/index.html \
  usr/share/man/man1/orvantided.1.gz usr/share/man/man1/orvantide-sendmail.1.gz \
  usr/share/man/man1/orvantide-service.1.gz; do
  [ -s "$root/$file" ] || { echo "test-package: /$file is missing" >&2; exit 1; }
done
sound="$root/usr/share/orvantide/newmail.wav"
[ "$(head -c 4 "$sound")" = RIFF ] && [ "$(tail -c +9 "$sound" | head -c 4)" = WAVE ] ||
  { echo "test-package: newmail.wav is not a WAV file" >&2; exit 1; }

echo "== the installed orvantide-service with a user alice_01"
service="$bin/orvantide-service"
. scripts/demo-service.sh
mkdir -p "$work/service"
start_demo_service "$work"
data=(--data "$work/service")
echo "alice-password" | "$service" user add alice_01 "${data[@]}" >/dev/null
echo "mailbox-password" | "$service" account add alice_01 alice@example.org \
  --receive pop.example.org --send smtp.example.org "${data[@]}" >/dev/null

# The first start of an installed program makes its program directory
# (orvantide-sendmail then finds no mail account there yet); site.xml goes
# into it before the client first runs.
if [ -z "$root" ]; then
  if "$bin/orvantide-sendmail" -t </dev/null 2>/dev/null; then
    echo "test-package: orvantide-sendmail found an account that nobody made" >&2
    exit 1
  fi
  [ "$(stat -c %a "$client_dir")" = 700 ] ||
    { echo "test-package: $client_dir was not made" >&2; exit 1; }
else
  mkdir -p "$client_dir"
fi
write_site_xml "$client_dir"
echo "alice-password" | "$bin/orvantided" "${dir[@]}" --login alice_01
# The autostart entry starts the installed program, not one in its files.
"$bin/orvantided" "${dir[@]}" --autostart 2>/dev/null
grep -qF "Exec=\"$bin/orvantided\"" "$XDG_CONFIG_HOME/autostart/Orvantide.desktop" ||
  { echo "test-package: the autostart entry does not start $bin/orvantided" >&2; exit 1; }
echo "== the installed orvantided receives a mail (files in $client_dir)"
"$bin/orvantided" "${dir[@]}" 2>"$work/client.log" &
client_pid=$!
for _ in $(seq 100); do
  grep -q "tunnel: open for alice_01" "$work/service/service.log" 2>/dev/null && break
  sleep 0.1
done
printf 'From: bob@example.com\nTo: alice@example.org\nSubject: packaged\n\nhello\n' |
  "$service" deliver alice_01 "${data[@]}" >/dev/null
maildir="$client_dir/mail/墨隼"
for _ in $(seq 100); do
  [ -n "$(find "$maildir/new" "$maildir/cur" -type f 2>/dev/null)" ] && break
  sleep 0.1
done
grep -rqs "Subject: packaged" "$maildir/new" "$maildir/cur" ||
  { echo "test-package: the mail did not arrive" >&2; cat "$work/client.log" >&2; exit 1; }
kill -TERM "$client_pid"
wait "$client_pid"
client_pid=

echo "== removing the package"
if [ "$installed" = 1 ]; then
  dpkg -r orvantide >"$work/removal" 2>&1
  installed=0
  [ ! -e /usr/bin/orvantided ] || { echo "test-package: orvantided is still installed" >&2; exit 1; }
else
  dpkg-deb -e "$deb" "$work/control"
  sh "$work/control/postrm" remove >"$work/removal"
fi
sed 's/^/   /' "$work/removal"
grep -q "kept in ~/.local/share/orvantide/" "$work/removal" ||
  { echo "test-package: the removal did not say where the mail is" >&2; exit 1; }
grep -rqs "Subject: packaged" "$maildir/new" "$maildir/cur" ||
  { echo "test-package: the removal took the user's mail" >&2; exit 1; }
echo "== the package installs, receives mail and leaves the mail when it goes"
