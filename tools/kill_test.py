#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it writes its save record.

    tools/kill_test.py [--kills N] [--game PATH] [--seed S]

Each round starts the headless game on one save folder with a script that writes key after key
(each write is flushed at once, and the game says `saved KEY VALUE` once a flush has
completed) and kills it a moment after a random one of its flushes. While it runs, a reader
reads the record again and again: every read must be a whole record as the game writes it.
After every kill the record must hold exactly what the game had saved: every key of the last
flush it reported (earlier rounds' keys included, with their values), and at most the one
flush after it that it may have finished without having said so yet. No damaged copy may have
been set aside, and only the killed writer's own unfinished file may be left. The game itself
then reads the record at a restart and must find every key.
"""
import argparse
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = "jp.example.pelmora"
LINE = re.compile(r"^([A-Za-z0-9_]+) (b (true|false)|i -?[0-9]+)$")


def parse_record(data):
    text = data.decode("ascii")
    lines = text.split("\n")
    if lines[0] != "pelmora-save 1" or lines[-1] != "":
        raise ValueError("not a whole record: %r" % text[:80])
    values = {}
    for line in lines[1:-1]:
        m = LINE.match(line)
        if not m or m.group(1) in values:
            raise ValueError("bad line %r" % line)
        key, typ, val = line.split(" ")
        values[key] = val
    return values


def read_record(path):
    with open(path, "rb") as f:
        return parse_record(f.read())


class Reader(threading.Thread):
    """Reads the record as fast as it can until stopped; keeps the first bad read."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.stop = threading.Event()
        self.bad = None
        self.reads = 0

    def run(self):
        while not self.stop.is_set() and self.bad is None:
            try:
                with open(self.path, "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                continue
            self.reads += 1
            try:
                parse_record(data)
            except (ValueError, UnicodeDecodeError) as e:
                self.bad = str(e)


def fail(msg):
    sys.exit("kill test: " + msg)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kills", type=int, default=50)
    ap.add_argument("--game", default=os.path.join(ROOT, "build/asan/pelmora"))
    ap.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    print("kill test: seed %d, %d kills of %s" % (args.seed, args.kills, args.game))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    content = os.path.join(ROOT, "content")
    work = tempfile.mkdtemp(prefix="pelmora-kill-")
    saves = os.path.join(work, "save")
    record = os.path.join(saves, APP + ".save")
    held = {}  # the record as the last round left it
    reported = reads = 0
    start = time.time()
    for rnd in range(args.kills):
        # This round's writes, in order; earlier keys are written again now and then (a
        # rewrite must not lose them either).
        writes = []
        for i in range(400):
            writes.append(("r%d_%d" % (rnd, i), str(i * 7 - 1000)))
            if held and rng.random() < 0.1:
                old = rng.choice(sorted(held))
                writes.append((old, held[old]))
        script = os.path.join(work, "write.pel")
        with open(script, "w") as f:
            f.write("".join("set save %s %s\n" % w for w in writes) + "wait 10000000\n")
        err_path = os.path.join(work, "err")
        with open(err_path, "wb") as err:
            p = subprocess.Popen([args.game, "--headless", "--content", content, "--save-dir",
                                  saves, "--script", script], env=env, stdout=subprocess.PIPE,
                                 stderr=err)
        reader = Reader(record)
        reader.start()
        said = []  # the game's reports of completed flushes, whole lines only
        # The kill comes while the game writes, however fast its disk: a moment after a
        # random one of its first flushes (a round stays short: the start is most of it).
        target = rng.randint(1, 150)
        reached = threading.Event()

        def listen():
            for line in p.stdout:
                if line.endswith(b"\n"):
                    said.append(line.decode("ascii", "replace").rstrip("\n"))
                    if len(said) >= target:
                        reached.set()
            reached.set()

        listener = threading.Thread(target=listen, daemon=True)
        listener.start()
        reached.wait(120)
        time.sleep(rng.uniform(0, 0.003))
        p.send_signal(signal.SIGKILL)
        p.wait()
        listener.join()
        reader.stop.set()
        reader.join()
        reads += reader.reads
        with open(err_path, "rb") as f:
            err = f.read().decode("utf-8", "replace")
        if p.returncode != -signal.SIGKILL:
            fail("round %d: the game ended by itself (%s):\n%s" % (rnd, p.returncode, err))
        if not said:
            fail("round %d: the game said no flush had completed:\n%s" % (rnd, err))
        if reader.bad:
            fail("round %d: a reader saw a record that is not whole: %s" % (rnd, reader.bad))
        n = len(said)
        for i, line in enumerate(said):
            if i >= len(writes) or line != "saved %s %s" % writes[i]:
                fail("round %d: report %d is %r, not the write %r" %
                     (rnd, i + 1, line, writes[i] if i < len(writes) else None))
        try:
            values = read_record(record)
        except (OSError, ValueError, UnicodeDecodeError) as e:
            fail("round %d: the record is not readable after a kill: %s" % (rnd, e))
        # What the record must be after the m first writes of this round.
        def state(m):
            s = dict(held)
            s.update(writes[:m])
            return s
        if values != state(n) and (n == len(writes) or values != state(n + 1)):
            lost = sorted(k for k, v in state(n).items() if values.get(k) != v)
            fail("round %d: the game reported %d flushes, but the record %s (%d keys; "
                 "lost or changed: %s)" % (rnd, n, "lacks some of them" if lost else
                                           "holds something else", len(values),
                                           ", ".join(lost[:8]) or "none"))
        reported += n
        held = values
        names = sorted(os.listdir(saves))
        aside = [x for x in names if ".broken-" in x]
        if aside:
            fail("round %d: a damaged record was set aside: %s" % (rnd, aside))
        left = [x for x in names if x not in (APP + ".save", APP + ".save.lock") and
                x != "%s.save.tmp-%d" % (APP, p.pid)]
        if left:
            fail("round %d: files that are not the record's: %s" % (rnd, left))
    # The game's own reader at a restart: every key there, no warning.
    check = os.path.join(work, "check.pel")
    with open(check, "w") as f:
        for k, v in sorted(held.items()):
            f.write("expect save %s %s\n" % (k, v))
    r = subprocess.run([args.game, "--headless", "--content", content, "--save-dir", saves,
                        "--script", check], env=env, capture_output=True, text=True)
    if r.returncode != 0 or r.stderr.strip():
        fail("the restart did not read the record back (%d):\n%s" % (r.returncode, r.stderr))
    subprocess.run(["rm", "-rf", work])
    print("kill test: %d kills, %d reported flushes all kept (%d keys in the record), "
          "%d reads of the record while it was written, all whole, read back at restart, %.1f s"
          % (args.kills, reported, len(held), reads, time.time() - start))


if __name__ == "__main__":
    main()
