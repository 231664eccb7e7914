"""--help and --version: answered on standard output with status 0 before SDL
starts, so they work without a display; anything else on the command line is
as it was."""
import os
import subprocess
import tempfile
import unittest

import harness as H

NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}


def run(*args, cwd=None):
    return subprocess.run([H.binary()] + list(args), cwd=cwd, env=H.program_env(None, NO_DISPLAY),
                          capture_output=True, text=True, timeout=H.DEFAULT_TIMEOUT)


def version():
    """The version CMake's project() declares."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top) as f:
        for line in f:
            if line.startswith("project(tumblix VERSION "):
                return line.split()[2]
    raise AssertionError("no project() line in " + top)


class Help(unittest.TestCase):
    def test_help_lists_usage_files_and_keys(self):
        for flag in ("--help", "-h"):
            with self.subTest(flag):
                got = run(flag)
                self.assertEqual((got.returncode, got.stderr), (0, ""))
                out = got.stdout
                self.assertTrue(out.startswith("Usage: tumblix BODY-IMAGE"), out)
                for text in ("seq/leg-0.png", "seq/grenade2-000.png", "seq/arm-l-0.png",
                             "seq/arm-r-0.png", "seq/foot-0.png", "out07.bmp", "out-sheet.png",
                             "out-sheet.json", "out-preview.gif",
                             "Keypad 4 or Left", "Keypad 9 or Page Up", "Keypad 1 or End",
                             "Shift+W", "+ or Keypad +", "- or Keypad -", "Print Screen",
                             "--alpha", "--check", "--desktop", "Ctrl+S", "Space", "O",
                             "--export", "--name NAME", "--out DIR", "--trim", "out-preview.webp",
                             "--padding P", "--extrude E", "--scale K", "--layers"):
                    self.assertIn(text, out)

    def test_version(self):
        got = run("--version")
        self.assertEqual((got.returncode, got.stdout, got.stderr), (0, "tumblix %s\n" % version(), ""))
        self.assertEqual(version(), "1.2.0")

    def test_other_command_lines_are_unchanged(self):
        """Status 4, nothing on standard output, the usage line first; then
        the mistake named, but for no argument at all and two body images."""
        usage = "Syntax:  tumblix bgnd.bmp\n"
        none = "no body image given"
        for args, hint in (([], ""), (["--help", "x"], "--help goes alone"),
                           (["--version", "--help"], "--version goes alone"), (["--alpha"], none),
                           (["--check"], none), (["--alpha", "--check"], none), (["b.png", "c.png"], ""),
                           (["--alpha", "b.png", "--alpha"], "--alpha is given twice"),
                           (["--check", "b.png", "--check"], "--check is given twice"),
                           (["--alpha", "--help"], "--help goes alone"), (["b.png", "--version"], "--version goes alone"),
                           (["--check", "-h"], "-h goes alone")):
            with self.subTest(args):
                got = run(*args)
                said = usage + (hint + " (tumblix --help)\n" if hint else "")
                self.assertEqual((got.returncode, got.stdout, got.stderr), (4, "", said))
        # A body image named like an option is given by its path; with no
        # display the run then fails at the video, not at the argument; so
        # does a run with --alpha, before or after the path.
        no_video = "Couldn't start video: no display (set DISPLAY, or run under Xvfb)\n"
        with tempfile.TemporaryDirectory() as d:
            for name in ("--help", "--alpha", "--check"):
                open(os.path.join(d, name), "wb").close()
            for args in (["./--help"], ["./--alpha"], ["--alpha", "./--check"], ["./--alpha", "--alpha"]):
                with self.subTest(args):
                    got = run(*args, cwd=d)
                    self.assertEqual((got.returncode, got.stdout, got.stderr), (255, "", no_video))
            # --check reads the file named --check as the body, and there is no seq/.
            got = run("--check", "./--check", cwd=d)
        self.assertEqual((got.returncode, got.stdout, got.stderr), (5, "", (
            "Couldn't load body image ./--check: not an image\n"
            "also seq/: no such folder here; run tumblix from the folder that holds seq/\n"
            "41 files: 41 failed, 0 with warnings\n")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
