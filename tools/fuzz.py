#!/usr/bin/env python3
"""Mutation runs over the game's readers and what lies behind them: settings, save record,
driver script and content.

    tools/fuzz.py [--runs N | --seconds S] [--game PATH] [--seed S] [--jobs J] [--only KIND]

Each run takes a good input of one reader (the shipped settings, a save record, a test script,
a content file) and mutates it, in one of two ways:
- bytes: flipped, cut, repeated, spliced with hostile tokens such as 1e309, 3000000000, nan,
  invalid UTF-8, nesting 10^5 and 10^6 deep;
- values inside a structure the reader takes: a number in or out of its range, another type at
  a key (text, list, object, null, nesting 10^5 deep), another valid choice (a label, a class,
  a picture, an os that the same input uses elsewhere), a key left out.
Whatever the reader takes is then played: the monkey player runs on it for a while (and on a
stage's content, that stage's own scripts too), so that faults behind the readers are reached.
A run fails when the game crashes, hangs, reports a sanitizer fault or ends with an uncaught
exception, when it refuses an input without naming the file, when the monkey sees a fault, or
when a message is not UTF-8 text. The seed and the failing input are printed.
"""
import argparse
import concurrent.futures
import glob
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
APP = "jp.example.pelmora"
DEEP = [b"[" * 100000, b"{" * 100000, b'{"a":' * 100000, b"[" * 1000000]
TOKENS = [b"1e309", b"-1e309", b"3000000000", b"-2147483649", b"9223372036854775808",
          b"18446744073709551616", b"nan", b"inf", b"-0", b"2.7", b"0", b"-1", b"1e10",
          b"\xff\xfe", b"\xc3\x28", b"\xed\xa0\x80", b"\x00", b"\x1b[2J", b"\r", b"\n", b"\t",
          b'"', b"\\", b"\\u0000", b"\\ud800", b"[" * 2000, b"{" * 2000, b"null", b"true",
          b"{}", b"[]", b'""', b":", b",", b"#", b"*", b"..", b"/", b"javascript:x",
          b"https:///x", b" " * 300, b"A" * 5000] + DEEP
SLOW = 20  # seconds: a run that takes longer is a hang
PLAY_FRAMES = 3000  # frames of monkey play on what a reader took
LABELS = ["home", "select", "album", "end"] + ["st%d" % n for n in range(1, 26)]


def mutate(rng, data):
    """Byte-level changes."""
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


# ---- values inside a valid structure

class Raw:
    """JSON text written as it stands (numbers JSON has no value for, deep nesting)."""

    def __init__(self, text):
        self.text = text


def deep_value(rng):
    n = rng.choice([100000, 200000, 1000000])
    if rng.random() < 0.5:
        return Raw("[" * n + "]" * n)
    return Raw('{"a":' * n + "1" + "}" * n)


def other_number(rng, v):
    """Mostly a number near the value or a plain one (likely in its range), else one at an edge
    or far out of any range."""
    if isinstance(v, bool):
        v = int(v)
    near = [v + 1, v - 1, v * 2, v // 2 if isinstance(v, int) else v / 2, 0, 1, 2, 10, 60,
            rng.randint(0, 2 * abs(int(v)) + 10)]
    far = [-1, 240, 241, 100000, 2 ** 31 - 1, 2 ** 31, -2 ** 31, -2 ** 31 - 1, 2 ** 63, 0.5,
           2.5, -0.0, 1e-9, 1e300, Raw("1e309"), Raw("-1e309"), Raw("1e10")]
    return rng.choice(near if rng.random() < 0.6 else far)


def other_type(rng, v):
    pool = ["", "x", "ほげ", " " * 3, "a" * 3000, None, True, False, [], {}, [1, 2], {"a": 1},
            0, -1, 1.5]
    pool = [p for p in pool if type(p) is not type(v)]
    return deep_value(rng) if rng.random() < 0.15 else rng.choice(pool)


def leaves(node, path=()):
    """Every value in a JSON tree with its path: (path, value, key it sits under)."""
    out = []
    if isinstance(node, dict):
        for k, v in node.items():
            out.append((path + (k,), v, k))
            out.extend(leaves(v, path + (k,)))
    elif isinstance(node, list):
        for i, v in enumerate(node):
            key = path[-1] if path and isinstance(path[-1], str) else None
            out.append((path + (i,), v, key))
            out.extend(leaves(v, path + (i,)))
    return out


def set_at(root, path, value):
    node = root
    for p in path[:-1]:
        node = node[p]
    if value is KeyError:
        if isinstance(node, dict):
            del node[path[-1]]
        else:
            node.pop(path[-1])
    else:
        node[path[-1]] = value


def dump(tree):
    """JSON text, with Raw values written as they stand."""
    raws = []

    def enc(x):
        if isinstance(x, Raw):
            raws.append(x.text)
            return "\u0000RAW%d\u0000" % (len(raws) - 1)
        if isinstance(x, dict):
            return {k: enc(v) for k, v in x.items()}
        if isinstance(x, list):
            return [enc(v) for v in x]
        return x

    text = json.dumps(enc(tree), ensure_ascii=False, indent=1)
    text = re.sub(r'"\\u0000RAW(\d+)\\u0000"', lambda m: raws[int(m.group(1))], text)
    return text.encode("utf-8")


def mutate_values(rng, tree, choices):
    """Changes 1 to 3 values of a JSON tree; `choices` maps a key to the values the input
    gives it elsewhere (other valid choices)."""
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        spots = leaves(tree)
        if not spots:
            return tree
        # Plain values first: those are what the readers let through to the game.
        plain = [s for s in spots if not isinstance(s[1], (dict, list))]
        path, v, key = rng.choice(plain if plain and rng.random() < 0.85 else spots)
        r = rng.random()
        if r < 0.08 and isinstance(path[-1], str):
            new = KeyError  # the key left out
        elif r < 0.25:
            new = other_type(rng, v)
        elif isinstance(v, (int, float)) and not isinstance(v, bool) and r < 0.75:
            new = other_number(rng, v)
        elif isinstance(v, bool) and r < 0.6:
            new = not v
        else:
            pool = [c for c in choices.get(key, []) if c != v]
            if pool:
                new = rng.choice(pool)
            elif isinstance(v, (int, float)) and not isinstance(v, bool):
                new = other_number(rng, v)
            else:
                new = other_type(rng, v)
        set_at(tree, path, new)
    return tree


def choices_of(tree, extra=None):
    """The plain values each key takes somewhere in the tree."""
    out = {}
    for _, v, key in leaves(tree):
        if key is not None and isinstance(v, (str, int, float, bool)):
            out.setdefault(key, set()).add(v)
    for k, vs in (extra or {}).items():
        out.setdefault(k, set()).update(vs)
    return {k: sorted(vs, key=repr) for k, vs in out.items()}


SETTINGS_CHOICES = {"os": ["android", "ios", "other"], "simulate": ["error", "complete"],
                    "manufacturer": ["Apple iOS", "iOS", "Generic", ""],
                    "fill": [True, False]}

SAVE_BOOL = ["soundd", "ft", "reb", "endf"] + ["stc%d" % n for n in range(2, 26)]
SAVE_INT = ["st%dhint" % n for n in range(3, 26)] + ["fcat%d" % n for n in range(1, 22)]


def good_save():
    keys = ["soundd b true", "stc2 b true", "stc3 b true", "st3hint i 2", "fcat1 i 1",
            "fcat2 i 2", "ft b true", "reb b false", "endf b false"]
    return ("pelmora-save 1\n" + "\n".join(sorted(keys)) + "\n").encode()


def save_values(rng):
    """A well-formed record whose values reach past what the game writes: hint counts and
    failure states out of their range, Booleans as numbers and numbers as Booleans, keys the
    game does not know."""
    keys = {}
    for k in rng.sample(SAVE_BOOL + SAVE_INT, rng.randint(1, 30)):
        r = rng.random()
        if k in SAVE_BOOL:
            keys[k] = rng.choice(["b true", "b false"]) if r < 0.7 else "i %d" % rng.choice(
                [0, 1, 2, -1, 7, 2 ** 31 - 1, -2 ** 31])
        else:
            keys[k] = "i %d" % rng.choice([0, 1, 2, 3, -1, 100, 2 ** 31 - 1, -2 ** 31]) \
                if r < 0.8 else rng.choice(["b true", "b false"])
    for _ in range(rng.randint(0, 3)):
        keys["zz%d" % rng.randint(0, 99)] = rng.choice(["b true", "i 5"])
    return ("pelmora-save 1\n" + "".join("%s %s\n" % kv for kv in sorted(keys.items()))).encode()


SCRIPT_NUMBERS = re.compile(rb"(?<![A-Za-z_.])-?\d+(\.\d+)?")


def script_values(rng, data, corpus):
    """Operands of a test script changed to other valid ones: labels, paths and numbers that
    the scripts use elsewhere."""
    lines = data.split(b"\n")
    words = sorted({w for line in corpus for w in line.split()[1:]})
    for _ in range(rng.randint(1, 4)):
        i = rng.randrange(len(lines))
        parts = lines[i].split(b" ")
        if len(parts) < 2 or parts[0].startswith(b"#"):
            continue
        j = rng.randrange(1, len(parts))
        r = rng.random()
        if r < 0.3:
            parts[j] = rng.choice(LABELS).encode()
        elif r < 0.6 and SCRIPT_NUMBERS.fullmatch(parts[j]):
            parts[j] = str(rng.choice([0, 1, 2, 5, 60, 500, 10000, 2 ** 31 - 1, -1])).encode()
        else:
            parts[j] = rng.choice(words)
        lines[i] = b" ".join(parts)
    return b"\n".join(lines)


# ---- runs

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


def verdict(rc, err, names, allowed=(0,)):
    """None when the run is acceptable, else what is wrong. `allowed`: exit statuses that need
    no file named (a script's failed expectation is one)."""
    if rc is None:
        return "hang: no end within %d s" % SLOW
    text = err.decode("utf-8", "replace")
    for bad in ("AddressSanitizer", "LeakSanitizer", "runtime error:", "terminate called",
                "unexpected error"):
        if bad in text:
            return "fault: " + bad
    if rc < 0 or rc >= 128:
        return "crash: exit status %d" % rc
    if "monkey: seed" in text and ": frame " in text:
        return "the monkey saw a fault"
    if rc not in allowed and not any(n in text for n in names):
        return "a refusal that does not name its file"
    try:
        err.decode("utf-8")
    except UnicodeDecodeError:
        return "a message that is not UTF-8 text"
    return None


def play(runner, seed, args):
    """The monkey on what was read."""
    return runner.run(["--headless", "--monkey", str(seed), "--frames", str(PLAY_FRAMES)] + args)


def one(kind, seed, runner, work):
    rng = random.Random(seed)
    d = os.path.join(work, "%s-%d" % (kind, seed))
    os.makedirs(d)
    save = os.path.join(d, "save")
    structured = rng.random() < 0.65
    way = "values" if structured else "bytes"
    try:
        if kind == "settings":
            with open(os.path.join(CONTENT, "settings.json"), "rb") as f:
                good = f.read()
            if structured:
                tree = json.loads(good)
                data = dump(mutate_values(rng, tree, choices_of(tree, SETTINGS_CHOICES)))
            else:
                data = mutate(rng, good)
            path = os.path.join(d, "settings.json")
            with open(path, "wb") as f:
                f.write(data)
            rc, err, _ = play(runner, seed, ["--content", CONTENT, "--settings", path,
                                             "--save-dir", save])
            runs = [(rc, err, [path], (0,))]
        elif kind == "save":
            data = save_values(rng) if structured else mutate(rng, good_save())
            os.makedirs(save)
            path = os.path.join(save, APP + ".save")
            with open(path, "wb") as f:
                f.write(data)
            rc, err, _ = play(runner, seed, ["--content", CONTENT, "--save-dir", save])
            runs = [(rc, err, [path], (0,))]
            # A warning about the record names it too.
            if b"save" in err and path.encode() not in err and rc == 0:
                for line in err.decode("utf-8", "replace").splitlines():
                    if "save" in line and path not in line and "refused the key" not in line:
                        return kind, seed, way, True, \
                            "a save warning that does not name the record", data
        elif kind == "script":
            scripts = sorted(glob.glob(os.path.join(ROOT, "tests/scripts/**/*.pel"),
                                       recursive=True))
            with open(rng.choice(scripts), "rb") as f:
                good = f.read()
            if structured:
                corpus = []
                for s in rng.sample(scripts, min(8, len(scripts))):
                    with open(s, "rb") as f:
                        corpus.extend(f.read().split(b"\n"))
                data = script_values(rng, good, corpus)
            else:
                data = mutate(rng, good)
            path = os.path.join(d, "script.pel")
            with open(path, "wb") as f:
                f.write(data)
            rc, err, _ = runner.run(["--headless", "--content", CONTENT, "--save-dir", save,
                                     "--script", path])
            runs = [(rc, err, [path], (0,))]
        else:  # content
            tree_dir = os.path.join(d, "content")
            shutil.copytree(CONTENT, tree_dir, symlinks=True,
                            ignore=shutil.ignore_patterns("*.png", "*.mp3", "*.wav", "*.ogg"))
            for pat in ("**/*.png", "**/*.mp3", "**/*.wav", "**/*.ogg"):
                for src in glob.glob(os.path.join(CONTENT, pat), recursive=True):
                    dst = os.path.join(tree_dir, os.path.relpath(src, CONTENT))
                    os.makedirs(os.path.dirname(dst), exist_ok=True)
                    os.symlink(src, dst)
            files = sorted(glob.glob(os.path.join(tree_dir, "**/*.json"), recursive=True))
            files = [f for f in files if not f.endswith("settings.json")]
            target = rng.choice(files)
            with open(target, "rb") as f:
                good = f.read()
            if structured:
                tree = json.loads(good)
                data = dump(mutate_values(rng, tree, choices_of(tree)))
            else:
                data = mutate(rng, good)
            with open(target, "wb") as f:
                f.write(data)
            rc, err, _ = runner.run(["--check-content", "--content", tree_dir])
            # A broken file may show in another that refers to it (a palette colour, a clip
            # class): the refusal names a content file, not always the mutated one.
            names = [os.path.relpath(f, tree_dir) for f in files]
            runs = [(rc, err, names, (0,))]
            if rc == 0:
                # It loads: play it, and a stage's own scripts on its own stage.
                rc, err, _ = play(runner, seed, ["--content", tree_dir, "--save-dir", save])
                runs.append((rc, err, names, (0,)))
                m = re.search(r"stage(\d\d)\.json$", target)
                own = sorted(glob.glob(os.path.join(ROOT, "tests/scripts/stages/stage%s*.pel" %
                                                    m.group(1)))) if m else []
                if own:
                    s = rng.choice(own)
                    shutil.rmtree(save, ignore_errors=True)
                    rc, err, _ = runner.run(["--headless", "--content", tree_dir, "--save-dir",
                                             save, "--script", s])
                    runs.append((rc, err, [s], (0, 1)))
        # Whether the reader took the input, so that the game ran on it.
        taken = runs[0][0] == 0 or (kind == "script" and runs[0][0] == 1)
        for rc, err, names, allowed in runs:
            why = verdict(rc, err, names, allowed)
            if why:
                return kind, seed, way, taken, \
                    why + "\n" + err.decode("utf-8", "replace")[-2000:], data
        return kind, seed, way, taken, None, None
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
    done = {(k, w): 0 for k in kinds for w in ("bytes", "values")}
    taken = {k: 0 for k in kinds}
    failures = []
    n = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        pending = set()
        while True:
            more = (n < args.runs) if args.runs else (time.time() - start < args.seconds)
            while more and len(pending) < args.jobs:
                kind = kinds[n % len(kinds)]
                pending.add(pool.submit(one, kind, args.seed * 1000003 + n, runner, work))
                n += 1
                more = (n < args.runs) if args.runs else (time.time() - start < args.seconds)
            if not pending:
                break
            finished, pending = concurrent.futures.wait(
                pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in finished:
                kind, seed, way, took, why, data = fut.result()
                done[(kind, way)] += 1
                taken[kind] += took
                if why:
                    failures.append((kind, seed, way, why, data))
    shutil.rmtree(work, ignore_errors=True)
    for kind, seed, way, why, data in failures[:10]:
        keep = os.path.join(tempfile.gettempdir(), "pelmora-fuzz-%s-%d" % (kind, seed))
        with open(keep, "wb") as f:
            f.write(data)
        print("fuzz: %s run %d (%s) FAILED (input kept as %s): %s" % (kind, seed, way, keep, why))
    print("fuzz: %s in %.1f s, %d failed" % (
        ", ".join("%d %s (%d by values, %d taken and played)" % (
            done[(k, "bytes")] + done[(k, "values")], k, done[(k, "values")], taken[k])
            for k in kinds),
        time.time() - start, len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
