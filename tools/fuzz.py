#!/usr/bin/env python3
"""Mutation runs over the game's readers: settings, save record, driver script and content.

    tools/fuzz.py [--runs N | --seconds S] [--game PATH] [--seed S] [--jobs J] [--only KIND]

Each run takes a good input of one reader (the shipped settings, a save record, a test script,
a content file), mutates it (bytes flipped, cut, repeated, spliced with hostile tokens such as
1e309, 3000000000, nan, invalid UTF-8, deep nesting) and starts the game on it. A run fails
when the game crashes, hangs, reports a sanitizer fault or ends with an uncaught exception, or
when it refuses the input without naming the file. The seed and the failing input are printed.
"""
import argparse
import concurrent.futures
import glob
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
APP = "jp.example.pelmora"
TOKENS = [b"1e309", b"-1e309", b"3000000000", b"-2147483649", b"9223372036854775808",
          b"18446744073709551616", b"nan", b"inf", b"-0", b"2.7", b"0", b"-1", b"1e10",
          b"\xff\xfe", b"\xc3\x28", b"\xed\xa0\x80", b"\x00", b"\x1b[2J", b"\r", b"\n", b"\t",
          b'"', b"\\", b"\\u0000", b"\\ud800", b"[" * 2000, b"{" * 2000, b"null", b"true",
          b"{}", b"[]", b'""', b":", b",", b"#", b"*", b"..", b"/", b"javascript:x",
          b"https:///x", b" " * 300, b"A" * 5000]
SLOW = 20  # seconds: a run that takes longer is a hang


def mutate(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        op = rng.randrange(7)
        pos = rng.randint(0, len(data))
        if op == 0 and data:  # flip a byte
            i = rng.randrange(len(data))
            data[i] = rng.randrange(256)
        elif op == 1:  # hostile token
            data[pos:pos] = rng.choice(TOKENS)
        elif op == 2 and data:  # cut
            n = rng.randint(1, min(64, len(data)))
            del data[pos:pos + n]
        elif op == 3 and data:  # repeat a chunk
            n = rng.randint(1, min(200, len(data)))
            data[pos:pos] = data[pos:pos + n] * rng.randint(1, 4)
        elif op == 4:  # truncate
            del data[pos:]
        elif op == 5 and data:  # replace a number by a token
            digits = [i for i, c in enumerate(data) if 48 <= c <= 57]
            if digits:
                i = rng.choice(digits)
                data[i:i + 1] = rng.choice(TOKENS[:13])
        else:  # swap two lines
            lines = bytes(data).split(b"\n")
            if len(lines) > 2:
                a, b = rng.randrange(len(lines)), rng.randrange(len(lines))
                lines[a], lines[b] = lines[b], lines[a]
                data = bytearray(b"\n".join(lines))
    return bytes(data)


def good_save():
    keys = ["soundd b true", "stc2 b true", "stc3 b true", "st3hint i 2", "fcat1 i 1",
            "fcat2 i 2", "ft b true", "reb b false", "endf b false"]
    return ("pelmora-save 1\n" + "\n".join(sorted(keys)) + "\n").encode()


class Runner:
    def __init__(self, game, env):
        self.game = game
        self.env = env

    def run(self, args, timeout=SLOW):
        t = time.time()
        try:
            r = subprocess.run([self.game] + args, env=self.env, capture_output=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, b"", time.time() - t
        return r.returncode, r.stderr, time.time() - t


def verdict(rc, err, names):
    """None when the run is acceptable, else what is wrong."""
    if rc is None:
        return "hang: no end within %d s" % SLOW
    text = err.decode("utf-8", "replace")
    for bad in ("AddressSanitizer", "LeakSanitizer", "runtime error:", "terminate called",
                "unexpected error"):
        if bad in text:
            return "fault: " + bad
    if rc < 0 or rc >= 128:
        return "crash: exit status %d" % rc
    if rc != 0 and not any(n in text for n in names):
        return "a refusal that does not name its file"
    try:
        err.decode("utf-8")
    except UnicodeDecodeError:
        return "a message that is not UTF-8 text"
    return None


def one(kind, seed, runner, work):
    rng = random.Random(seed)
    d = os.path.join(work, "%s-%d" % (kind, seed))
    os.makedirs(d)
    save = os.path.join(d, "save")
    try:
        if kind == "settings":
            with open(os.path.join(CONTENT, "settings.json"), "rb") as f:
                data = mutate(rng, f.read())
            path = os.path.join(d, "settings.json")
            with open(path, "wb") as f:
                f.write(data)
            rc, err, _ = runner.run(["--headless", "--frames", "40", "--content", CONTENT,
                                     "--settings", path, "--save-dir", save])
            names = [path]
        elif kind == "save":
            data = mutate(rng, good_save())
            os.makedirs(save)
            path = os.path.join(save, APP + ".save")
            with open(path, "wb") as f:
                f.write(data)
            rc, err, _ = runner.run(["--headless", "--frames", "200", "--content", CONTENT,
                                     "--save-dir", save])
            names = [path]
            # A warning about the record names it too.
            if b"save" in err and path.encode() not in err and rc == 0:
                for line in err.decode("utf-8", "replace").splitlines():
                    if "save" in line and path not in line and "refused the key" not in line:
                        return kind, seed, "a save warning that does not name the record", data
        elif kind == "script":
            scripts = sorted(glob.glob(os.path.join(ROOT, "tests/scripts/**/*.pel"),
                                       recursive=True))
            with open(rng.choice(scripts), "rb") as f:
                data = mutate(rng, f.read())
            path = os.path.join(d, "script.pel")
            with open(path, "wb") as f:
                f.write(data)
            rc, err, _ = runner.run(["--headless", "--content", CONTENT, "--save-dir", save,
                                     "--script", path])
            names = [path]
        else:  # content
            tree = os.path.join(d, "content")
            shutil.copytree(CONTENT, tree, symlinks=True,
                            ignore=shutil.ignore_patterns("*.png", "*.mp3", "*.wav", "*.ogg"))
            for pat in ("**/*.png", "**/*.mp3", "**/*.wav", "**/*.ogg"):
                for src in glob.glob(os.path.join(CONTENT, pat), recursive=True):
                    dst = os.path.join(tree, os.path.relpath(src, CONTENT))
                    os.makedirs(os.path.dirname(dst), exist_ok=True)
                    os.symlink(src, dst)
            files = sorted(glob.glob(os.path.join(tree, "**/*.json"), recursive=True))
            files = [f for f in files if not f.endswith("settings.json")]
            target = rng.choice(files)
            with open(target, "rb") as f:
                data = mutate(rng, f.read())
            with open(target, "wb") as f:
                f.write(data)
            rc, err, _ = runner.run(["--check-content", "--content", tree])
            # A broken file may show in another that refers to it (a palette colour, a clip
            # class): the refusal names a content file, not always the mutated one.
            names = [os.path.relpath(f, tree) for f in files]
        why = verdict(rc, err, names)
        if why:
            return kind, seed, why + "\n" + err.decode("utf-8", "replace")[-2000:], data
        return kind, seed, None, None
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=0)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--game", default=os.path.join(ROOT, "build/asan/pelmora"))
    ap.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--only", choices=["settings", "save", "script", "content"])
    args = ap.parse_args()
    kinds = [args.only] if args.only else ["settings", "save", "script", "content"]
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    runner = Runner(args.game, env)
    work = tempfile.mkdtemp(prefix="pelmora-fuzz-")
    print("fuzz: seed %d, %s, readers: %s" % (
        args.seed, "%d runs" % args.runs if args.runs else "%g s" % args.seconds,
        ", ".join(kinds)))
    start = time.time()
    done = {k: 0 for k in kinds}
    failures = []
    n = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        pending = set()
        while True:
            more = (n < args.runs) if args.runs else (time.time() - start < args.seconds)
            while more and len(pending) < args.jobs * 2:
                kind = kinds[n % len(kinds)]
                pending.add(pool.submit(one, kind, args.seed * 1000003 + n, runner, work))
                n += 1
                more = (n < args.runs) if args.runs else (time.time() - start < args.seconds)
            if not pending:
                break
            finished, pending = concurrent.futures.wait(
                pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in finished:
                kind, seed, why, data = fut.result()
                done[kind] += 1
                if why:
                    failures.append((kind, seed, why, data))
    shutil.rmtree(work, ignore_errors=True)
    for kind, seed, why, data in failures[:10]:
        keep = os.path.join(tempfile.gettempdir(), "pelmora-fuzz-%s-%d" % (kind, seed))
        with open(keep, "wb") as f:
            f.write(data)
        print("fuzz: %s run %d FAILED (input kept as %s): %s" % (kind, seed, keep, why))
    print("fuzz: %s in %.1f s, %d failed" % (
        ", ".join("%d %s" % (done[k], k) for k in kinds), time.time() - start, len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
