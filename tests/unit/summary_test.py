"""The summary line's rules on small result folders: a run can only look green when nothing
that should have run is missing, and what a machine cannot run is excused by name only."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1))
import summary  # noqa: E402

PASS = '<testcase name="{0}" status="run"><system-out>ok</system-out></testcase>'
FAIL = ('<testcase name="{0}" status="fail"><failure message="Failed"/>'
        '<system-out>ok: prefix\ndemo: waited 30s in vain for a reports record\nFAIL: install\n</system-out></testcase>')
# As CTest writes them.
NOTRUN = ('<testcase name="{0}" status="notrun"><skipped message="Unable to find executable"/>'
          '<system-out>Unable to find executable: /build/{0}</system-out></testcase>')
DISABLED = '<testcase name="{0}" status="disabled"><system-out>Disabled</system-out></testcase>'
# A fuzz run that found a fault: the sanitizer's lines, then libFuzzer's own last words.
FUZZ_FAIL = ('<testcase name="{0}" status="fail"><failure message="Failed"/><system-out>'
             'INFO: Seed: 1234\n#2 INITED cov: 10 ft: 10 corp: 1/1b\n'
             'ImageDecode.cpp:88:21: runtime error: signed integer overflow: 600000000 * 10 cannot be represented\n'
             'SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior ImageDecode.cpp:88:21\n'
             'MS: 1 ChangeByte-; base unit: 0\n'
             'artifact_prefix=\'./\'; Test unit written to ./crash-da39a3ee\n</system-out></testcase>')

# GoogleTest XML: cases passed, failed, skipped (GTEST_SKIP) and disabled.
G_PASS = '<testcase name="P{0}" status="run" result="completed" classname="S"/>'
G_FAIL = ('<testcase name="F{0}" status="run" result="completed" classname="S">'
          '<failure message="x.cpp:7&#x0A;Expected equality" type=""/></testcase>')
G_SKIP = ('<testcase name="K{0}" status="run" result="skipped" classname="S">'
          '<skipped message="needs the platform root"/></testcase>')
G_OFF = '<testcase name="DISABLED_D{0}" status="notrun" result="suppressed" classname="S"/>'


def gtest(*groups):
    """A GoogleTest XML of (template, how many) groups."""
    cases = "".join(template.format(i) for template, n in groups for i in range(n))
    return '<?xml version="1.0"?><testsuites><testsuite name="S">' + cases + "</testsuite></testsuites>"


def ran(name, xml, ok=True, least=3):
    """A preset with one GoogleTest program `name` stating MIN_CASES `least`, CTest's verdict `ok`."""
    return {"a": {"expected": [name], "junit": [(PASS if ok else FAIL).format(name)],
                  "minimums": {name: least}, "xml": {name: xml}}}


class SummaryRules(unittest.TestCase):
    def run_summary(self, presets, args=()):
        """presets: {name: (expected tests, junit cases) or {"expected", "junit", "minimums",
        "xml": {test: GoogleTest XML text, or None for none}}}; returns (exit code, printed lines)."""
        with tempfile.TemporaryDirectory() as root:
            expected_dir = os.path.join(root, "expected")
            os.mkdir(expected_dir)
            dirs = []
            for preset, setup in presets.items():
                if isinstance(setup, tuple):
                    setup = {"expected": setup[0], "junit": setup[1]}
                with open(os.path.join(expected_dir, f"{preset}.txt"), "w") as f:
                    f.write("\n".join(setup["expected"]) + "\n")
                if setup["junit"] is None:
                    continue
                results = os.path.join(root, "build", preset, "test-results")
                os.makedirs(results)
                with open(os.path.join(root, "build", preset, "test-expectations.txt"), "w") as f:
                    f.write("".join(f"{name} {n}\n" for name, n in setup.get("minimums", {}).items()))
                with open(os.path.join(results, "ctest-junit.xml"), "w") as f:
                    f.write("<testsuite>" + "".join(setup["junit"]) + "</testsuite>")
                for name, text in setup.get("xml", {}).items():
                    if text is not None:
                        with open(os.path.join(results, f"{name}.xml"), "w") as f:
                            f.write(text)
                dirs.append(results)
            summary.EXPECTED_DIR = expected_dir
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                rc = summary.main(dirs + list(args))
            return rc, out.getvalue().splitlines()

    def test_counts(self):
        cases = [
            # what ran, what is excused, the last line, a line that must be there
            ("all pass", {"a": (["t1", "t2"], [PASS.format("t1"), PASS.format("t2")])}, [],
             "2 passed, 0 failed", None),
            ("a listed test that did not run",
             {"a": (["t1", "t2"], [PASS.format("t1")])}, [], "1 passed, 1 failed", "t2 (missing"),
            ("a failed script says why",
             {"a": (["t1"], [FAIL.format("t1")])}, [], "0 passed, 1 failed",
             "t1 (failed: demo: waited 30s in vain for a reports record | FAIL: install)"),
            ("a failed fuzz run is named by its sanitizer's lines",
             {"a": (["f1"], [FUZZ_FAIL.format("f1")])}, [], "0 passed, 1 failed",
             "f1 (failed: ImageDecode.cpp:88:21: runtime error: signed integer overflow: 600000000 * 10 cannot be "
             "represented | SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior ImageDecode.cpp:88:21)"),
            ("a preset given no results", {"a": (["t1"], [PASS.format("t1")]), "b": (["u1"], None)}, [],
             "1 passed, 1 failed", "preset b (no test results given)"),
            ("a preset this machine cannot run",
             {"a": (["t1"], [PASS.format("t1")]), "b": (["u1"], None)}, ["--cannot-run", "b"],
             "1 passed, 0 failed", "not run on this machine (its kernel cannot run 32-bit programs): b"),
            ("one test excused, another missing still fails",
             {"a": (["t1", "t2", "t3"], [PASS.format("t1")])}, ["--cannot-run", "a:t2"],
             "1 passed, 1 failed", "t3 (missing"),
            ("an excused test that did run and failed still counts",
             {"a": (["t1"], [FAIL.format("t1")])}, ["--cannot-run", "a:t1"], "0 passed, 1 failed", None),
            # A script test not run, and a GoogleTest program not run: as many failures as it
            # has cases at least.
            ("a script test CTest did not run",
             {"a": (["t1"], [NOTRUN.format("t1")])}, [], "0 passed, 1 failed",
             "t1 (not run: Unable to find executable)"),
            ("a program CTest did not run counts its MIN_CASES",
             {"a": {"expected": ["g"], "junit": [NOTRUN.format("g")], "minimums": {"g": 4}, "xml": {"g": None}}},
             [], "0 passed, 4 failed", "g (not run:"),
            ("a disabled test the preset must have",
             {"a": (["t1", "t2"], [PASS.format("t1"), DISABLED.format("t2")])}, [], "1 passed, 1 failed",
             "t2 (disabled)"),
            ("a disabled test the preset does not list",
             {"a": (["t1"], [PASS.format("t1"), DISABLED.format("t2")])}, [], "1 passed, 0 failed", None),
            ("all cases of a program pass", ran("g", gtest((G_PASS, 3))), [], "3 passed, 0 failed", None),
            ("failed cases are named", ran("g", gtest((G_PASS, 2), (G_FAIL, 1)), ok=False), [],
             "2 passed, 1 failed", "g (1 of 3 cases failed: S.F0 at x.cpp:7)"),
            ("a program without its XML", ran("g", None), [], "0 passed, 3 failed", "g (no GoogleTest XML)"),
            ("a program whose XML does not parse", ran("g", "<testsuites><testsuite"), [], "0 passed, 3 failed",
             "g (GoogleTest XML does not parse)"),
            ("a filter that matches no case", ran("g", gtest()), [], "0 passed, 3 failed",
             "g (ran 0 cases, expects at least 3)"),
            ("fewer cases than MIN_CASES", ran("g", gtest((G_PASS, 2))), [], "2 passed, 1 failed",
             "g (ran 2 cases, expects at least 3)"),
            ("skipped and disabled cases are not passed ones", ran("g", gtest((G_PASS, 2), (G_SKIP, 2), (G_OFF, 1))),
             [], "2 passed, 1 failed", "g (ran 2 cases, expects at least 3)"),
            ("skipped cases beside enough passed ones", ran("g", gtest((G_PASS, 3), (G_SKIP, 1))), [],
             "3 passed, 0 failed", None),
            ("CTest saw it fail although every case passed", ran("g", gtest((G_PASS, 3)), ok=False), [],
             "3 passed, 1 failed", "g (CTest saw it fail although every case passed)"),
        ]
        for name, presets, args, last, line in cases:
            with self.subTest(name):
                rc, lines = self.run_summary(presets, args)
                self.assertEqual(lines[-1], last, lines)
                self.assertEqual(rc, 0 if last.endswith(" 0 failed") else 1)
                if line:
                    self.assertTrue(any(line in l for l in lines), lines)


if __name__ == "__main__":
    unittest.main()
