#!/usr/bin/env python3
"""The content formatter: its layout, its check, and that the content it writes loads the same.

    format_content_test.py SOURCE_DIR GAME
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = GAME = None
TOKEN = re.compile(r'"(?:[^"\\]|\\.)*"|[,:\[\]{}]|[^\s",:\[\]{}]+')


def tokens(text):
    """The JSON text without its white space: what the formatter may not change."""
    return TOKEN.findall(text)


def parsed(text):
    """The parsed value with its key order, duplicate keys and number literals as written."""
    return json.loads(text, object_pairs_hook=list, parse_float=str, parse_int=str)


class FormatterTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pelmora-format-")
        self.tool = os.path.join(SOURCE, "tools", "format_content.py")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_tool(self, *args):
        return subprocess.run([sys.executable, self.tool, *args], capture_output=True, text=True)

    def write(self, name, text):
        path = os.path.join(self.tmp, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_layout(self):
        long_list = ", ".join(str(1000 + i) for i in range(30))
        wide = "あ" * 48  # 96 columns wide in 48 characters
        cases = [
            ("a small object on one line",
             '{\n "a": 1,\n "b": [\n  2,\n  3\n ]\n}', '{"a": 1, "b": [2, 3]}\n'),
            ("literals and escapes as written",
             '{"n": [1.50, -0, 1e309, 2E-3], "s": "\\u30da\\"ペ\\n", "t": [true, false, null]}',
             '{"n": [1.50, -0, 1e309, 2E-3], "s": "\\u30da\\"ペ\\n", "t": [true, false, null]}\n'),
            ("empty ones stay closed", '{"a": {}, "b": [ ]}', '{"a": {}, "b": []}\n'),
            ("what does not fit opens, one member a line",
             '{"xs": [' + long_list + '], "y": {"z": 1}}',
             '{\n  "xs": [\n' + ",\n".join("    " + str(1000 + i) for i in range(30)) +
             '\n  ],\n  "y": {"z": 1}\n}\n'),
            ("wide characters count two columns",
             '{"k": ["' + wide + '"], "m": 1}', '{\n  "k": ["' + wide + '"],\n  "m": 1\n}\n'),
            ("keys keep their order, duplicates too",
             '{"z": 1, "a": 2, "z": 3}', '{"z": 1, "a": 2, "z": 3}\n'),
        ]
        for what, given, want in cases:
            with self.subTest(what):
                path = self.write("case.json", given)
                self.assertEqual(self.run_tool(path).returncode, 0)
                with open(path, encoding="utf-8") as f:
                    self.assertEqual(f.read(), want)

    def test_check_names_each_file_out_of_layout_and_each_broken_one(self):
        self.write("good.json", '{"a": [1, 2]}\n')
        self.write("old.json", '{\n "a": [\n  1,\n  2\n ]\n}\n')
        self.write("broken.json", '{"a": [1, 2}\n')
        self.write("notes.txt", "not json, not looked at")
        r = self.run_tool("--check", self.tmp)
        self.assertEqual(r.returncode, 2)
        self.assertIn("old.json: not in the content layout", r.stdout)
        self.assertNotIn("good.json", r.stdout + r.stderr)
        self.assertIn("broken.json: line 1, column 12: ',' or ']' was expected", r.stderr)
        self.assertNotIn("Traceback", r.stderr)
        # Writing leaves the broken file as it was.
        self.run_tool(self.tmp)
        with open(os.path.join(self.tmp, "broken.json"), encoding="utf-8") as f:
            self.assertEqual(f.read(), '{"a": [1, 2}\n')
        os.remove(os.path.join(self.tmp, "broken.json"))
        self.assertEqual(self.run_tool("--check", self.tmp).returncode, 0)

    def test_bad_input_is_named_never_a_traceback(self):
        cases = [
            ("deep.json", "[" * 5000 + "]" * 5000, "nested deeper than"),
            ("latin1.json", None, "not UTF-8 text"),
            ("cut.json", '{"a": "open', "a string that is not closed"),
            ("empty.json", "", "a value is missing"),
            ("tail.json", "{} {}", "more after the end"),
        ]
        for name, text, says in cases:
            with self.subTest(name):
                path = os.path.join(self.tmp, name)
                with open(path, "wb") as f:
                    f.write(b'{"a": "\xe9"}' if text is None else text.encode())
                r = self.run_tool("--check", path)
                self.assertEqual(r.returncode, 2)
                self.assertIn(says, r.stderr)
                self.assertNotIn("Traceback", r.stderr)

    def test_the_shipped_content_formats_to_the_same_content_stably(self):
        copy = os.path.join(self.tmp, "content")
        shutil.copytree(os.path.join(SOURCE, "content"), copy)
        before = {}
        for root, _, files in os.walk(copy):
            for name in files:
                if name.endswith(".json"):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as f:
                        before[path] = f.read()
        self.assertGreater(len(before), 20)
        self.assertEqual(self.run_tool(copy).returncode, 0)
        once = {}
        for path, text in before.items():
            with open(path, encoding="utf-8") as f:
                once[path] = f.read()
            self.assertEqual(tokens(once[path]), tokens(text), path)
            self.assertEqual(parsed(once[path]), parsed(text), path)
        self.assertEqual(self.run_tool("--check", copy).returncode, 0)
        self.assertEqual(self.run_tool(copy).returncode, 0)
        for path in before:
            with open(path, encoding="utf-8") as f:
                self.assertEqual(f.read(), once[path], "formatting twice changed " + path)

        # The game loads the formatted copy and finds the same clip tree in it.
        def check(content):
            r = subprocess.run([GAME, "--check-content", "--content", content],
                               capture_output=True, text=True,
                               env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            return r.stdout
        self.assertEqual(check(copy), check(os.path.join(SOURCE, "content")))


if __name__ == "__main__":
    SOURCE, GAME = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
