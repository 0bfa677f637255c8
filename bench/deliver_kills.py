#!/usr/bin/env python3
"""Kills `orvantide-service deliver` at random moments and retries as a mail
server does, then counts what the database holds.

    bench/deliver_kills.py [--build DIR] [--kills 300] [--seed S] [--keep]

A user "alice" in a fresh data directory; for each of --kills messages
(unique subjects, half of them with a Message-ID, bodies of 1 to 200 KB)
one `deliver` is started, fed the message and killed with SIGKILL after a
random delay between 0 and 0.6 of the time one delivery takes (measured
first); then, as a mail server after any exit status but 0, `deliver` is
run again with the same message until it exits 0. Prints how many runs
were killed before and after storing the mail (a duplicate once retried,
before a repeat was recognised) and how many ended first, and the
duplicates and losses in service.db; exit 1 when there is any duplicate or loss.
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def message(number, with_id, rng):
    subject = f"kill-{number:05d}"
    head = f"Message-ID: <{subject}@bench.example>\r\n" if with_id else ""
    body = "".join(rng.choice("abcdefghij \r\n") for _ in range(rng.randint(1000, 200000)))
    return (head + f"From: bench@example.org\r\nSubject: {subject}\r\n\r\n{body}\r\n").encode()


def stored(db, subject):
    return db.execute("SELECT count(*) FROM mails WHERE subject = ?", (subject,)).fetchone()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--kills", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    service = os.path.join(args.build, "service", "orvantide-service")
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="bench-deliver-")
    data = os.path.join(work, "data")
    deliver = [service, "deliver", "alice", "--data", data]
    try:
        subprocess.run([service, "user", "add", "alice", "--data", data], input=b"bench-pw\n",
                       check=True, stdout=subprocess.DEVNULL)
        start = time.monotonic()
        for _ in range(5):
            subprocess.run(deliver, input=message(0, False, rng), check=True,
                           stdout=subprocess.DEVNULL)
        one = (time.monotonic() - start) / 5
        started = time.monotonic()
        finished = 0  # exited 0 before the signal came
        killed_after = 0  # killed with the mail already stored: a duplicate before
        killed_before = 0
        retries = 0
        subjects = []
        for number in range(1, args.kills + 1):
            mail = message(number, number % 2 == 0, rng)
            subject = f"kill-{number:05d}"
            subjects.append(subject)
            run = subprocess.Popen(deliver, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            try:
                run.stdin.write(mail)
                run.stdin.close()
            except BrokenPipeError:
                pass
            time.sleep(rng.uniform(0, one * 0.6))
            run.send_signal(signal.SIGKILL)
            code = run.wait()
            with sqlite3.connect(os.path.join(data, "service.db")) as db:
                there = stored(db, subject) > 0
            if code == 0:
                finished += 1
            elif there:
                killed_after += 1
            else:
                killed_before += 1
            while code != 0:  # the mail server's retry
                retries += 1
                code = subprocess.run(deliver, input=mail, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL).returncode
        with sqlite3.connect(os.path.join(data, "service.db")) as db:
            counts = [stored(db, subject) for subject in subjects]
        duplicates = sum(count - 1 for count in counts if count > 1)
        losses = sum(1 for count in counts if count == 0)
        print(f"deliveries: {args.kills}, SIGKILL within 0 to {one * 600:.1f} ms "
              f"(0.6 of one delivery's time)")
        print(f"killed before storing: {killed_before}; killed after storing: {killed_after}; "
              f"done before the signal: {finished}; retries: {retries}")
        print(f"duplicates: {duplicates}; losses: {losses}; "
              f"time: {time.monotonic() - started:.1f} s")
        return 1 if duplicates or losses else 0
    finally:
        if args.keep:
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
