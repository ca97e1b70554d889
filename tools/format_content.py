#!/usr/bin/env python3
"""Writes the content's JSON files in one readable layout, or checks that they are in it.

The layout: an object or array that fits in WIDTH columns (indent and key included) stands on
one line ({"a": 1, "b": [2, 3]}); one that does not opens a line, holds one member a line, two
spaces further in, and closes on a line of its own. Nothing else changes: keys keep their
order, and every string, number, true, false and null is written exactly as it stood (escapes,
"1.50", "1e3" and the Japanese text as they are), so the content loads the same. Formatting a
file twice gives the same bytes as once.

    tools/format_content.py [PATH ...]          rewrite the files in the layout
    tools/format_content.py --check [PATH ...]  name each file not in it (exit status 1)

A PATH is a .json file or a folder searched for them; without one, content/ beside tools/.
A file that is not JSON is named with its line and column, and left as it is (exit status 2).
"""

import argparse
import os
import re
import signal
import sys
import unicodedata

WIDTH = 110
INDENT = 2
MAX_DEPTH = 100

_NUMBER = re.compile(r"-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?")
_STRING = re.compile(r'"(?:[^"\\\x00-\x1f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"')
_SPACE = re.compile(r"[ \t\n\r]*")


class BadJson(Exception):
    def __init__(self, text, pos, what):
        line = text.count("\n", 0, pos) + 1
        col = pos - (text.rfind("\n", 0, pos) + 1) + 1
        super().__init__(f"line {line}, column {col}: {what}")


# A parsed value: ("raw", token) for a scalar as written, ("obj", [(key token, value), ...]),
# or ("arr", [value, ...]).
def parse(text):
    pos = _SPACE.match(text, 0).end()
    value, pos = _value(text, pos, 0)
    pos = _SPACE.match(text, pos).end()
    if pos != len(text):
        raise BadJson(text, pos, "more after the end of the value")
    return value


def _value(text, pos, depth):
    if depth > MAX_DEPTH:
        raise BadJson(text, pos, f"nested deeper than {MAX_DEPTH}")
    if pos >= len(text):
        raise BadJson(text, pos, "a value is missing at the end")
    c = text[pos]
    if c == "{":
        return _members(text, pos, depth, "}", True)
    if c == "[":
        return _members(text, pos, depth, "]", False)
    if c == '"':
        m = _STRING.match(text, pos)
        if not m:
            raise BadJson(text, pos, "a string that is not closed or holds a bad escape")
        return ("raw", m.group()), m.end()
    for word in ("true", "false", "null"):
        if text.startswith(word, pos):
            return ("raw", word), pos + len(word)
    m = _NUMBER.match(text, pos)
    if m and m.end() > pos:
        return ("raw", m.group()), m.end()
    raise BadJson(text, pos, f"unexpected {text[pos]!r}")


def _members(text, pos, depth, close, keyed):
    items = []
    pos = _SPACE.match(text, pos + 1).end()
    if pos < len(text) and text[pos] == close:
        return ("obj" if keyed else "arr", items), pos + 1
    while True:
        if keyed:
            m = _STRING.match(text, pos)
            if not m:
                raise BadJson(text, pos, "a key (a string) was expected")
            key = m.group()
            pos = _SPACE.match(text, m.end()).end()
            if pos >= len(text) or text[pos] != ":":
                raise BadJson(text, pos, "':' was expected after the key")
            pos = _SPACE.match(text, pos + 1).end()
        value, pos = _value(text, pos, depth + 1)
        items.append((key, value) if keyed else value)
        pos = _SPACE.match(text, pos).end()
        if pos < len(text) and text[pos] == ",":
            pos = _SPACE.match(text, pos + 1).end()
            continue
        if pos < len(text) and text[pos] == close:
            return ("obj" if keyed else "arr", items), pos + 1
        raise BadJson(text, pos, f"',' or '{close}' was expected")


def columns(s):
    """The width of a line as a terminal shows it: wide (CJK) characters take two columns."""
    return sum(2 if unicodedata.east_asian_width(ch) in "WF" else 1 for ch in s)


def _flat(v):
    kind, body = v
    if kind == "raw":
        return body
    if kind == "obj":
        return "{" + ", ".join(f"{k}: {_flat(x)}" for k, x in body) + "}"
    return "[" + ", ".join(_flat(x) for x in body) + "]"


def _lines(v, indent, prefix, suffix, out):
    pad = " " * indent
    line = pad + prefix + _flat(v) + suffix
    kind, body = v
    if kind == "raw" or not body or columns(line) <= WIDTH:
        out.append(line)
        return
    out.append(pad + prefix + ("{" if kind == "obj" else "["))
    for i, item in enumerate(body):
        comma = "," if i + 1 < len(body) else ""
        if kind == "obj":
            _lines(item[1], indent + INDENT, item[0] + ": ", comma, out)
        else:
            _lines(item, indent + INDENT, "", comma, out)
    out.append(pad + ("}" if kind == "obj" else "]") + suffix)


def format_text(text):
    """The text in the layout; raises BadJson when it is not JSON."""
    out = []
    _lines(parse(text), 0, "", "", out)
    return "\n".join(out) + "\n"


def json_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, dirs, files in os.walk(path):
                dirs.sort()
                for name in sorted(files):
                    if name.endswith(".json"):
                        yield os.path.join(root, name)
        else:
            yield path


def main(argv):
    ap = argparse.ArgumentParser(description="Writes or checks the layout of content JSON files.")
    ap.add_argument("--check", action="store_true", help="only name the files not in the layout")
    ap.add_argument("paths", nargs="*", help="files or folders (default: content/)")
    args = ap.parse_args(argv)
    paths = args.paths or [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")]
    status = 0
    seen = 0
    for path in json_files(paths):
        seen += 1
        shown = os.path.relpath(path)
        if shown.startswith(".."):
            shown = os.path.normpath(path)
        try:
            with open(path, "rb") as f:
                raw = f.read()
            text = raw.decode("utf-8")
            formatted = format_text(text)
        except OSError as e:
            print(f"{shown}: cannot read: {e.strerror}", file=sys.stderr)
            status = 2
            continue
        except UnicodeDecodeError as e:
            print(f"{shown}: byte {e.start}: not UTF-8 text", file=sys.stderr)
            status = 2
            continue
        except BadJson as e:
            print(f"{shown}: {e}", file=sys.stderr)
            status = 2
            continue
        if formatted == text:
            continue
        if args.check:
            print(f"{shown}: not in the content layout (tools/format_content.py {shown} writes it)")
            status = max(status, 1)
        else:
            aside = path + ".formatting"
            with open(aside, "w", encoding="utf-8", newline="\n") as f:
                f.write(formatted)
            os.replace(aside, path)
    if seen == 0:
        print("format_content: no .json file in " + " ".join(paths), file=sys.stderr)
        return 2
    return status


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that stops early (| head) ends it
    sys.exit(main(sys.argv[1:]))
