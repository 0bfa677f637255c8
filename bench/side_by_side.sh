#!/usr/bin/env bash
# The client's figures beside the tools a Linux mail user would otherwise
# run, measured alternately in one run on one machine, each with its ratio:
#   store write      bench_store (1000 x 10 KB, fsync)   vs mbsync pulling the same
#                    number of 10 KB mails from Dovecot into a Maildir (FSync yes)
#   waiting mail     bench_push --waiting: N mails waiting at orvantide-service,
#                    client start -> all in its Maildir   vs the same mbsync pull;
#                    the client gets the very mails mbsync pulls (--from)
#   push latency     bench_push: `deliver` returning -> file in new/ (median)
#   small part       a 1 KB compressed container part     vs zlib compress2 of it
#   idle             orvantided in push mode (bench/idle_headless.sh), wake-ups
#                    per second             vs an IMAP IDLE client on the same Dovecot
# Ratios are "ours / anchor" for rates and "anchor / ours" for times, so a
# ratio above 1 is always in the client's favour (wake-ups are given as they
# are, the smaller the better).
#
#   bench/side_by_side.sh [BUILD_DIR]     (as root: Dovecot's mail uid)
#   env: RUNS=3  MAILS=1000  SIZE=10240  IDLE_SECONDS=120  PORT=10143
# Every run is pinned with taskset to CPUS (2-14). The mails are dated in
# the last MAILS minutes, so the client's clean-up of old mail keeps them.
set -euo pipefail

build=$(realpath "${1:-build}")
RUNS=${RUNS:-3}
MAILS=${MAILS:-1000}
SIZE=${SIZE:-10240}
IDLE_SECONDS=${IDLE_SECONDS:-120}
PORT=${PORT:-10143}
CPUS=${CPUS:-2-14}
here=$(cd "$(dirname "$0")" && pwd)
HOST=127.0.0.1
USERNAME=bench
PASSWORD=benchpw

die() { echo "ERROR: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || die "run as root (Dovecot runs the mail as another user)"
for program in service/orvantide-service headless/orvantided bench/bench_store bench/bench_push \
  bench/bench_container; do
  [ -x "$build/$program" ] || die "no $build/$program: configure with -DORV_BENCH=ON and build it"
done
command -v dovecot >/dev/null && command -v mbsync >/dev/null || die "needs dovecot-imapd and isync"
if (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null; then die "port $PORT is in use (set PORT=...)"; fi
pin() { taskset -c "$CPUS" "$@"; }

T=$(mktemp -d -t side-by-side.XXXXXX)
chmod 755 "$T"
DPID=
IDLE_PID=
cleanup() {
  for pid in $IDLE_PID $DPID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---- Dovecot on loopback, nothing from /etc/dovecot ------------------------
MUID=$(id -u nobody)
MGID=$(id -g nobody)
mkdir -p "$T/run" "$T/state" "$T/mail" "$T/home/$USERNAME" "$T/mails" "$T/disk"
chown "$MUID:$MGID" "$T/mail" "$T/home/$USERNAME"
echo "$USERNAME:{PLAIN}$PASSWORD:::::" >"$T/passwd"
chmod 644 "$T/passwd"
cat >"$T/dovecot.conf" <<CONF
base_dir = $T/run
state_dir = $T/state
instance_name = side-by-side-$$
log_path = $T/dovecot.log
protocols = imap
listen = $HOST
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
default_internal_user = dovecot
default_login_user = dovenull
first_valid_uid = 1
mail_location = maildir:$T/mail/%u/Maildir
mail_uid = $MUID
mail_gid = $MGID
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $T/passwd
}
userdb {
  driver = static
  args = uid=$MUID gid=$MGID home=$T/home/%u
}
service imap-login {
  inet_listener imap {
    address = $HOST
    port = $PORT
  }
  inet_listener imaps {
    port = 0
  }
}
CONF

# The anchor's mails (UTF-8 headers and text, as anchor-mbsync.sh makes
# them), dated in the last MAILS minutes; a copy of each in $T/mails for the
# client's service.
md="$T/mail/$USERNAME/Maildir"
mkdir -p "$md/cur" "$md/new" "$md/tmp"
perl -MMIME::Base64 -MPOSIX=strftime -e '
    use strict; use warnings;
    my ($dir, $copies, $n, $size) = @ARGV;
    my $base = time() - $n * 60;
    for my $i (1 .. $n) {
        my $t = $base + $i * 60;
        my $subject = "\xe6\xb5\x8b\xe8\xaf\x95\xe9\x82\xae\xe4\xbb\xb6 $i";
        my $hdr = "Message-ID: <anchor.$i.$t\@bench.example.org>\n"
            . "Date: " . strftime("%a, %d %b %Y %H:%M:%S +0000", gmtime($t)) . "\n"
            . "From: =?UTF-8?B?" . encode_base64("\xe5\xbc\xa0\xe4\xb8\x89", "") . "?= <sender\@example.org>\n"
            . "To: Bench User <bench\@example.org>\n"
            . "Subject: =?UTF-8?B?" . encode_base64($subject, "") . "?=\n"
            . "MIME-Version: 1.0\n"
            . "Content-Type: text/plain; charset=UTF-8\n"
            . "Content-Transfer-Encoding: 8bit\n\n";
        my $body = "";
        my $l = 0;
        while (length($hdr) + length($body) < $size) {
            $l++;
            $body .= sprintf("msg %06d line %05d: The quick brown fox jumps over the lazy dog. \xe4\xb8\xad\xe6\x96\x87\xe6\xb5\x8b\xe8\xaf\x95\n", $i, $l);
        }
        my $fn = sprintf("%d.M%dP%d.bench,S=%d:2,", $t, $i, $$, length($hdr . $body));
        for my $path ("$dir/cur/$fn", sprintf("%s/%06d.eml", $copies, $i)) {
            open(my $fh, ">", $path) or die "$path: $!";
            print $fh $hdr . $body;
            close($fh);
        }
    }' "$md" "$T/mails" "$MAILS" "$SIZE"
chown -R "$MUID:$MGID" "$T/mail"

dovecot -F -c "$T/dovecot.conf" >"$T/dovecot.out" 2>&1 &
DPID=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null && break
  sleep 0.1
done
(exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null || die "dovecot did not come up: $(cat "$T/dovecot.out")"

cat >"$T/mbsyncrc" <<RC
FSync yes

IMAPAccount bench
Host $HOST
Port $PORT
User $USERNAME
Pass $PASSWORD
SSLType None
AuthMechs PLAIN

IMAPStore far
Account bench

MaildirStore near
Path $T/local/
Inbox $T/local/INBOX
SubFolders Verbatim

Channel bench
Far :far:INBOX
Near :near:INBOX
Create Near
Sync Pull New
Expunge None
SyncState $T/syncstate/
RC

# ---- one measurement each ---------------------------------------------------
mbsync_rate() {  # mails per second of one pull into an empty Maildir
  rm -rf "$T/local" "$T/syncstate"
  mkdir -p "$T/local" "$T/syncstate"
  sync
  local t0 t1 got
  t0=$(date +%s%N)
  pin mbsync -q -c "$T/mbsyncrc" bench >"$T/mbsync.out" 2>&1 || die "mbsync: $(cat "$T/mbsync.out")"
  t1=$(date +%s%N)
  got=$(find "$T/local/INBOX/cur" "$T/local/INBOX/new" -type f | wc -l)
  [ "$got" -eq "$MAILS" ] || die "mbsync pulled $got of $MAILS mails"
  awk -v n="$MAILS" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", n / ((b - a) / 1e9) }'
}

store_rate() {  # mails per second of bench_store's 1000 x 10 KB
  rm -rf "$T/disk/store"
  mkdir -p "$T/disk/store"
  sync
  pin "$build/bench/bench_store" "$T/disk/store" | sed -nE 's/^received mails: .*: ([0-9.]+) mails\/s$/\1/p'
}

waiting_run() {  # bench_push's report into $T/push.out
  sync
  (cd "$T/disk" && pin "$build/bench/bench_push" --service "$build/service/orvantide-service" \
    --waiting --from "$T/mails" --singles 21) >"$T/push.out"
}
waiting_rate() { sed -nE 's/.*waiting at the service -> client Maildir: ([0-9.]+) mails\/s.*/\1/p' "$T/push.out"; }
push_median() { sed -nE 's/.*new\/: median ([0-9.]+) ms.*/\1/p' "$T/push.out"; }

part_time() {  # microseconds per iteration of one bench_container benchmark
  "$@" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 { t = $4; u = $5; printf "%.2f", u == "ms" ? t * 1000 : u == "ns" ? t / 1000 : t }'
}
part_times() {  # "ours zlib" in microseconds: a 1 KB compressed part, compress2 of it
  local ours zlib
  ours=$(part_time pin "$build/bench/bench_container" --benchmark_filter='BM_Serialise/1024/1$')
  # compress2 makes and frees its 270 KB state on every call; left to
  # glibc's defaults the heap is trimmed and regrown each time, which costs
  # it about seven times its compression. The anchor is zlib at its best.
  zlib=$(GLIBC_TUNABLES=glibc.malloc.trim_threshold=67108864:glibc.malloc.mmap_threshold=4194304 \
    part_time pin "$build/bench/bench_container" --benchmark_filter='BM_ZlibDeflate/1024$')
  echo "$ours $zlib"
}

switches_of() {  # context switches of every thread of a process
  cat /proc/"$1"/task/*/status | awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s}'
}

imap_idle_rate() {  # wake-ups per second of an IMAP IDLE client at rest
  pin python3 - "$HOST" "$PORT" "$USERNAME" "$PASSWORD" >"$T/idle.out" 2>&1 <<'PY' &
import socket, sys
host, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
s = socket.create_connection((host, port))
f = s.makefile("rb")
def command(tag, text):
    s.sendall(f"{tag} {text}\r\n".encode())
    while True:
        line = f.readline()
        if not line:
            sys.exit("connection closed")
        if line.startswith(tag.encode() + b" "):
            if b" OK" not in line:
                sys.exit(line.decode())
            return
f.readline()  # greeting
command("a1", f"LOGIN {user} {password}")
command("a2", "SELECT INBOX")
s.sendall(b"a3 IDLE\r\n")
print("idling", flush=True)
while f.readline():  # the server's "* OK Still here" and any news
    pass
PY
  IDLE_PID=$!
  for _ in $(seq 100); do grep -q idling "$T/idle.out" 2>/dev/null && break; sleep 0.1; done
  grep -q idling "$T/idle.out" || die "the IMAP IDLE client did not start: $(cat "$T/idle.out")"
  sleep 2
  local s0 s1 t0 t1
  s0=$(switches_of "$IDLE_PID")
  t0=$(date +%s.%N)
  sleep "$IDLE_SECONDS"
  s1=$(switches_of "$IDLE_PID")
  t1=$(date +%s.%N)
  kill "$IDLE_PID" 2>/dev/null || true
  wait "$IDLE_PID" 2>/dev/null || true
  IDLE_PID=
  awk -v a="$s0" -v b="$s1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.3f", (b - a) / (t1 - t0) }'
}

client_idle_rate() {
  pin "$here/idle_headless.sh" "$build" "$IDLE_SECONDS" | sed -nE 's/^wake-ups: ([0-9.]+) per second.*/\1/p'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# ---- alternating runs ---------------------------------------------------------
echo "# $(nproc) CPUs, kernel $(uname -r), $(dovecot --version | cut -d' ' -f1 | sed 's/^/dovecot /'), $(mbsync --version)"
echo "# $MAILS mails of $SIZE bytes; disk of $T: $(findmnt -no FSTYPE -T "$T"); runs pinned to CPUs $CPUS"
mbsync_rate >/dev/null  # warm-up: Dovecot builds its index, the page cache fills
summary=()
for run in $(seq "$RUNS"); do
  echo "## run $run"
  anchor=$(mbsync_rate)
  ours=$(store_rate)
  echo "   store write:  ours $ours mails/s   mbsync $anchor mails/s   ratio $(ratio "$ours" "$anchor")"
  summary+=("store-write $(ratio "$ours" "$anchor")")
  anchor=$(mbsync_rate)
  waiting_run
  ours=$(waiting_rate)
  echo "   waiting mail: ours $ours mails/s   mbsync $anchor mails/s   ratio $(ratio "$ours" "$anchor")"
  echo "   push latency: median $(push_median) ms (deliver returned -> file in new/)"
  summary+=("waiting-mail $(ratio "$ours" "$anchor")" "push-median-ms $(push_median)")
  read -r ours anchor <<<"$(part_times)"
  echo "   1 KB part:    ours $ours us   zlib compress2 $anchor us   ratio $(ratio "$anchor" "$ours")"
  summary+=("small-part $(ratio "$anchor" "$ours")")
  # The two idle measurements run side by side: each counts only its own
  # process's switches, and the pair then takes one idle period per run.
  imap_idle_rate >"$T/anchor-idle" &
  anchor_job=$!
  ours=$(client_idle_rate)
  wait "$anchor_job"
  anchor=$(cat "$T/anchor-idle")
  echo "   idle:         ours $ours wake-ups/s   IMAP IDLE client $anchor wake-ups/s"
  summary+=("idle-wakeups $ours")
done
echo
printf '%s\n' "${summary[@]}" | awk '{ v[$1] = v[$1] " " $2 } END { for (k in v) print "RESULT " k ":" v[k] }' | sort
