#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it writes its save record.

    tools/kill_test.py [--kills N] [--game PATH] [--seed S]

Each round starts the headless game on one save folder with a script that writes key after key
(each write is flushed at once), waits until the record exists, then kills it at a random
moment. After every kill the record must be a readable record as the game writes it, no damaged
copy may have been set aside, every key that an earlier round left must still be there with its
value, and this round's keys must be a prefix of what it wrote (each flush holds all writes
before it). The game itself then reads the record at a restart and must find every key.
"""
import argparse
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = "jp.example.pelmora"
LINE = re.compile(r"^([A-Za-z0-9_]+) (b (true|false)|i -?[0-9]+)$")


def read_record(path):
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    lines = text.split("\n")
    if lines[0] != "pelmora-save 1" or lines[-1] != "":
        raise ValueError("not a complete record: %r" % text[:80])
    values = {}
    for line in lines[1:-1]:
        m = LINE.match(line)
        if not m or m.group(1) in values:
            raise ValueError("bad line %r" % line)
        values[m.group(1)] = line.split(" ", 1)[1]
    return values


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
    held = {}  # every key a completed flush held, with its value
    writes = 0
    start = time.time()
    for rnd in range(args.kills):
        keys = [("r%d_%d" % (rnd, i), "i %d" % (i * 7 - 1000)) for i in range(400)]
        # Earlier keys are written again now and then: a rewrite must not lose them either.
        lines = []
        for k, v in keys:
            lines.append("set save %s %s" % (k, v.split(" ")[1]))
            if held and rng.random() < 0.1:
                old = rng.choice(sorted(held))
                val = held[old].split(" ")[1]
                lines.append("set save %s %s" % (old, val))
        script = os.path.join(work, "write.pel")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\nwait 10000000\n")
        before = os.path.getmtime(record) if os.path.exists(record) else None
        p = subprocess.Popen([args.game, "--headless", "--content", content, "--save-dir", saves,
                              "--script", script], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        # Wait until this run has written, then kill it a random moment later.
        deadline = time.time() + 30
        while time.time() < deadline and p.poll() is None:
            if os.path.exists(record) and os.path.getmtime(record) != before:
                break
            time.sleep(0.002)
        time.sleep(rng.uniform(0, 0.25))
        p.send_signal(signal.SIGKILL)
        err = p.communicate()[1].decode("utf-8", "replace")
        if p.returncode != -signal.SIGKILL:
            sys.exit("kill test: round %d: the game ended by itself (%s):\n%s" %
                     (rnd, p.returncode, err))
        try:
            values = read_record(record)
        except (OSError, ValueError, UnicodeDecodeError) as e:
            sys.exit("kill test: round %d: the record is not readable after a kill: %s" % (rnd, e))
        for k, v in held.items():
            if values.get(k) != v:
                sys.exit("kill test: round %d: key %s lost or changed (%r, was %r)" %
                         (rnd, k, values.get(k), v))
        got = [k for k, _ in keys if k in values]
        if got != [k for k, _ in keys[:len(got)]]:
            sys.exit("kill test: round %d: this round's keys are not a prefix of its writes" % rnd)
        for k, v in keys[:len(got)]:
            if values[k] != v:
                sys.exit("kill test: round %d: key %s holds %r, not %r" % (rnd, k, values[k], v))
        writes += len(got)
        held = values
        aside = [n for n in os.listdir(saves) if ".broken-" in n]
        if aside:
            sys.exit("kill test: round %d: a damaged record was set aside: %s" % (rnd, aside))
    # The game's own reader at a restart: every key there, no warning.
    check = os.path.join(work, "check.pel")
    with open(check, "w") as f:
        for k, v in sorted(held.items()):
            f.write("expect save %s %s\n" % (k, v.split(" ")[1]))
    r = subprocess.run([args.game, "--headless", "--content", content, "--save-dir", saves,
                        "--script", check], env=env, capture_output=True, text=True)
    if r.returncode != 0 or r.stderr.strip():
        sys.exit("kill test: the restart did not read the record back (%d):\n%s" %
                 (r.returncode, r.stderr))
    subprocess.run(["rm", "-rf", work])
    print("kill test: %d kills, %d keys written and kept, record read back at restart, %.1f s" %
          (args.kills, writes, time.time() - start))


if __name__ == "__main__":
    main()
