#!/usr/bin/env python3
"""The mail path under crashes and a full disk.

orvantide-service serve runs on loopback; orvantided runs with its program
directory on a small tmpfs. MAILS mails, each with a unique subject and a
body of a few KB to tens of KB (some with an attachment), are delivered one
at a time with `orvantide-service deliver`, while one loop kills orvantided
with SIGKILL at random moments and starts it again and another fills the
tmpfs with a filler file and frees it again. Then the space is freed,
orvantided starts once more and settles, and the Maildir is checked with
Python's mailbox module: every delivered mail is there exactly once, with
its subject, body and attachment; the index has one row per file.

Needs root (it mounts the tmpfs, and always unmounts it at the end).

    bench/soak_mail.py [--build build] [--mails 1000] [--seed 1]

Exit code 0 when nothing is missing, doubled, damaged or unindexed.
"""

import argparse
import base64
import email
import email.policy
import email.utils
import mailbox
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

USER = "soakuser"
PASSWORD = "soak-password"
MAILDIR = os.path.join("mail", "墨隼")
INDEX = os.path.join("mail", "墨隼.db")
SUBJECT = re.compile(r"soak (\d+) ([0-9a-f]{16})")
WORDS = ("push mail client store index disk crash restart fetch list body "
         "attachment service tunnel login subject line word quick").split()


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build directory (build)")
    parser.add_argument("--mails", type=int, default=1000, help="mails delivered (1000)")
    parser.add_argument("--seed", type=int, default=1, help="the random seed (1)")
    parser.add_argument("--tmpfs-mb", type=int, default=64,
                        help="size of the client's file system in MiB (64)")
    parser.add_argument("--max-kills", type=int, default=400, help="kills at most (400)")
    parser.add_argument("--max-fills", type=int, default=100,
                        help="disk-full episodes at most (100)")
    parser.add_argument("--max-minutes", type=float, default=40,
                        help="the delivery ends after this many minutes (40)")
    parser.add_argument("--settle", type=float, default=180,
                        help="seconds the last run may take to fetch what waits (180)")
    parser.add_argument("--keep", action="store_true",
                        help="keep the work directory (a copy of the client's files)")
    return parser.parse_args()


class Soak:
    def __init__(self, args):
        self.args = args
        self.service_bin = os.path.join(args.build, "service", "orvantide-service")
        self.client_bin = os.path.join(args.build, "headless", "orvantided")
        self.work = tempfile.mkdtemp(prefix="orvantide-soak.", dir="/tmp")
        self.service_dir = os.path.join(self.work, "service")
        self.client_dir = os.path.join(self.work, "client")
        self.logs = os.path.join(self.work, "logs")
        self.mounted = False
        self.service = None
        self.client = None
        self.client_lock = threading.Lock()
        self.stop = threading.Event()
        self.delivered = {}  # number -> (token, body, attachment name, attachment bytes)
        self.refused = 0
        self.kills = 0
        self.starts = 0
        self.fills = 0
        self.env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(self.work, "run"))

    # ---- the set-up ----

    def set_up(self):
        for program in (self.service_bin, self.client_bin):
            if not os.access(program, os.X_OK):
                sys.exit(f"no {program}: build the targets orvantide-service and orvantided")
        os.makedirs(self.service_dir)
        os.makedirs(self.client_dir)
        os.makedirs(self.logs)
        os.mkdir(self.env["XDG_RUNTIME_DIR"], 0o700)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={self.args.tmpfs_mb}m",
                        "tmpfs", self.client_dir], check=True)
        self.mounted = True
        self.service = subprocess.Popen(
            [self.service_bin, "serve", "--data", self.service_dir, "--listen", "127.0.0.1:0",
             "--tunnel", "127.0.0.1:0", "--proxy", "127.0.0.1:0", "--keepalive", "5", "--quiet"],
            stdout=subprocess.PIPE, text=True, env=self.env)
        line = self.service.stdout.readline()
        ports = dict(re.findall(r"(\w+)=127\.0\.0\.1:(\d+)", line))
        if "http" not in ports:
            sys.exit(f"serve did not start: {line!r}")
        with open(os.path.join(self.client_dir, "site.xml"), "w") as site:
            site.write("<site>\n"
                       "    <service_host value=\"127.0.0.1\"/>\n"
                       f"    <service_port value=\"{ports['http']}\"/>\n"
                       f"    <tunnel_port value=\"{ports['tunnel']}\"/>\n"
                       "    <wap_proxy_host value=\"127.0.0.1\"/>\n"
                       f"    <wap_proxy_port value=\"{ports['proxy']}\"/>\n"
                       "</site>\n")
        subprocess.run([self.client_bin, "--dir", self.client_dir, "--register", USER],
                       input=PASSWORD + "\n", text=True, check=True, env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The whole mail at once, attachments included.
        self.service_command("config", "set", USER, "download=3")

    def service_command(self, *words, data=None):
        return subprocess.run([self.service_bin, *words, "--data", self.service_dir],
                              input=data, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env=self.env).returncode

    def tear_down(self):
        self.stop.set()
        self.stop_client(signal.SIGKILL)
        if self.service is not None and self.service.poll() is None:
            self.service.terminate()
            try:
                self.service.wait(10)
            except subprocess.TimeoutExpired:
                self.service.kill()
                self.service.wait()
        if self.mounted:
            if self.args.keep:
                shutil.copytree(self.client_dir, os.path.join(self.work, "client-copy"),
                                symlinks=True, ignore_dangling_symlinks=True)
            if subprocess.run(["umount", self.client_dir]).returncode != 0:
                subprocess.run(["umount", "-l", self.client_dir])
            self.mounted = False
        if self.args.keep:
            print(f"work directory kept: {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    # ---- the client ----

    def start_client(self):
        with self.client_lock:
            if self.client is not None:
                return
            self.starts += 1
            err = open(os.path.join(self.logs, "orvantided.err"), "ab")
            self.client = subprocess.Popen([self.client_bin, "--dir", self.client_dir],
                                           stdout=subprocess.DEVNULL, stderr=err, env=self.env)
            err.close()

    def stop_client(self, how):
        with self.client_lock:
            if self.client is None:
                return False
            self.client.send_signal(how)
            try:
                self.client.wait(30)
            except subprocess.TimeoutExpired:
                self.client.kill()
                self.client.wait()
            self.client = None
            return True

    def killer(self, rng, deadline):
        while not self.stop.is_set() and self.kills < self.args.max_kills and time.time() < deadline:
            self.start_client()
            if self.stop.wait(rng.uniform(0.2, 4.0)):
                break
            if self.stop_client(signal.SIGKILL):
                self.kills += 1
            if self.stop.wait(rng.uniform(0.0, 0.5)):
                break
        self.start_client()

    # ---- the full disk ----

    def filler_path(self):
        return os.path.join(self.client_dir, "filler")

    def fill(self):
        chunk = b"\0" * (1 << 20)
        with open(self.filler_path(), "wb", buffering=0) as filler:
            size = len(chunk)
            while size >= 512:
                try:
                    filler.write(chunk[:size])
                except OSError:
                    size //= 2

    def filler(self, rng, deadline):
        while not self.stop.is_set() and self.fills < self.args.max_fills and time.time() < deadline:
            if self.stop.wait(rng.uniform(1.0, 8.0)):
                break
            self.fill()
            self.fills += 1
            self.stop.wait(rng.uniform(0.5, 5.0))
            os.unlink(self.filler_path())

    # ---- the mails ----

    @staticmethod
    def make_mail(number, rng):
        token = "%016x" % rng.getrandbits(64)
        subject = f"soak {number:04d} {token}"
        lines = []
        size = rng.randint(2 * 1024, 40 * 1024)
        while sum(len(line) + 1 for line in lines) < size:
            lines.append(f"{number:04d} " + " ".join(rng.choice(WORDS) for _ in range(10)))
        body = "\n".join(lines)
        attachment_name, attachment = None, None
        if rng.random() < 0.2:
            attachment_name = f"soak-{number:04d}.bin"
            attachment = rng.randbytes(rng.randint(1024, 30 * 1024))
        head = (f"From: Sender {number} <sender{number}@example.org>\r\n"
                f"To: {USER}@example.org\r\n"
                f"Subject: {subject}\r\n"
                f"Date: {email.utils.formatdate()}\r\n"
                f"Message-ID: <soak.{number}.{token}@example.org>\r\n"
                "MIME-Version: 1.0\r\n")
        text = body.replace("\n", "\r\n") + "\r\n"
        if attachment is None:
            message = (head + "Content-Type: text/plain; charset=us-ascii\r\n"
                       "Content-Transfer-Encoding: 7bit\r\n\r\n" + text)
        else:
            encoded = base64.encodebytes(attachment).decode().replace("\n", "\r\n")
            message = (head + "Content-Type: multipart/mixed; boundary=\"b-soak\"\r\n\r\n"
                       "--b-soak\r\nContent-Type: text/plain; charset=us-ascii\r\n"
                       "Content-Transfer-Encoding: 7bit\r\n\r\n" + text +
                       "--b-soak\r\nContent-Type: application/octet-stream\r\n"
                       f"Content-Disposition: attachment; filename=\"{attachment_name}\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\n" + encoded +
                       "--b-soak--\r\n")
        return token, body, attachment_name, attachment, message.encode()

    def deliver(self, rng, deadline):
        for number in range(1, self.args.mails + 1):
            if time.time() >= deadline:
                break
            token, body, name, attachment, message = self.make_mail(number, rng)
            if self.service_command("deliver", USER, data=message) != 0:
                self.refused += 1
                continue
            self.delivered[number] = (token, body, name, attachment)
            time.sleep(rng.uniform(0.0, 0.5))

    # ---- the check ----

    def maildir_path(self):
        return os.path.join(self.client_dir, MAILDIR)

    def stored_count(self):
        try:
            return sum(len(os.listdir(os.path.join(self.maildir_path(), sub)))
                       for sub in ("new", "cur"))
        except OSError:
            return 0

    def settle(self):
        self.start_client()
        started = time.time()
        last, steady = -1, time.time()
        while time.time() - started < self.args.settle:
            count = self.stored_count()
            if count != last:
                last, steady = count, time.time()
            if count >= len(self.delivered) and time.time() - steady > 5:
                break
            time.sleep(0.5)
        # A clean stop, so that the index is in its final state.
        self.stop_client(signal.SIGTERM)

    def check(self):
        seen = {}  # number -> count
        damaged = []
        strangers = 0
        box = mailbox.Maildir(self.maildir_path(), factory=None, create=False)
        for key in box.keys():
            msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
            found = SUBJECT.fullmatch(str(msg["subject"] or ""))
            if found is None or int(found.group(1)) not in self.delivered:
                strangers += 1
                continue
            number = int(found.group(1))
            seen[number] = seen.get(number, 0) + 1
            problem = self.compare(number, found.group(2), msg)
            if problem:
                damaged.append(f"{number}: {problem}")
        missing = sorted(set(self.delivered) - set(seen))
        doubled = sorted(n for n, c in seen.items() if c > 1)
        unindexed, stale = self.check_index()
        return seen, missing, doubled, damaged, strangers, unindexed, stale

    def compare(self, number, token, msg):
        want_token, want_body, want_name, want_attachment = self.delivered[number]
        if token != want_token:
            return "another mail's subject"
        part = msg.get_body(preferencelist=("plain",))
        body = part.get_content() if part is not None else ""
        if body.replace("\r\n", "\n").rstrip("\n") != want_body:
            return f"body of {len(body)} characters, {len(want_body)} delivered"
        if want_name is None:
            return None
        for attachment in msg.iter_attachments():
            if attachment.get_filename() != want_name:
                continue
            if attachment.get_content_type() == "message/external-body":
                return "attachment not fetched"
            data = attachment.get_payload(decode=True)
            return None if data == want_attachment else (
                f"attachment of {len(data or b'')} bytes, {len(want_attachment)} delivered")
        return "attachment missing"

    def check_index(self):
        """The files of every folder against the index's message rows."""
        files = set()
        for top, dirs, names in os.walk(self.maildir_path()):
            if os.path.basename(top) in ("new", "cur"):
                files.update(name.split(":", 1)[0] for name in names)
        rows = set()
        db = sqlite3.connect(f"file:{os.path.join(self.client_dir, INDEX)}?mode=ro", uri=True)
        try:
            rows = {row[0] for row in db.execute("SELECT uniq FROM message")}
            row_count = db.execute("SELECT COUNT(*) FROM message").fetchone()[0]
        finally:
            db.close()
        unindexed = len(files - rows)
        stale = len(rows - files) + (row_count - len(rows))
        return unindexed, stale


def main():
    args = parse_args()
    if os.geteuid() != 0:
        sys.exit("run as root: the client's directory is a tmpfs mounted for the run")
    soak = Soak(args)

    def interrupted(signum, _frame):
        raise SystemExit(128 + signum)

    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGINT, interrupted)
    started = time.time()
    try:
        soak.set_up()
        deadline = started + args.max_minutes * 60
        loops = [threading.Thread(target=soak.killer, args=(random.Random(args.seed + 1), deadline)),
                 threading.Thread(target=soak.filler, args=(random.Random(args.seed + 2), deadline))]
        for loop in loops:
            loop.start()
        try:
            soak.deliver(random.Random(args.seed), deadline)
        finally:
            soak.stop.set()
            for loop in loops:
                loop.join()
        if os.path.exists(soak.filler_path()):
            os.unlink(soak.filler_path())
        soak.stop_client(signal.SIGKILL)
        soak.settle()
        seen, missing, doubled, damaged, strangers, unindexed, stale = soak.check()
        elapsed = time.time() - started
        print(f"delivered: {len(soak.delivered)} (refused by deliver: {soak.refused})")
        print(f"stored: {sum(seen.values())} files, {len(seen)} distinct mails"
              + (f", {strangers} other files" if strangers else ""))
        print(f"missing: {len(missing)}" + (f" {missing[:20]}" if missing else ""))
        print(f"doubled: {len(doubled)}" + (f" {doubled[:20]}" if doubled else ""))
        print(f"damaged: {len(damaged)}" + (f" {damaged[:5]}" if damaged else ""))
        print(f"index: {unindexed} files without a row, {stale} rows without a file")
        print(f"kills: {soak.kills} (starts: {soak.starts})")
        print(f"disk-full episodes: {soak.fills} (tmpfs of {args.tmpfs_mb} MiB)")
        print(f"time: {elapsed:.0f} s (seed {args.seed})")
        failed = missing or doubled or damaged or unindexed or stale
        return 1 if failed else 0
    finally:
        soak.tear_down()


if __name__ == "__main__":
    sys.exit(main())
