"""--check: every file of a figure loaded as a run would load it, with no
window and no display; failures and warnings said as a run says them, then
one line that sums up; the status tells all good (0), warnings only (1), or
the failure a run would have ended with."""
import os
import re
import tempfile
import time
import unittest

import harness as H
import test_startup

NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "figure")
FILES = 41
SEQ_FILES = [H.PATTERNS[part] % i for part in H.PARTS for i in range(8)]


def check(args, cwd, user=None):
    """(status, stderr) of tumblix --check with args, with no display at all."""
    with H.Tumblix(["--check"] + list(args), cwd, None, NO_DISPLAY, preexec_fn=user) as run:
        return run.wait()


def summary(failed, warned):
    if not failed and not warned:
        return "%d files: all good\n" % FILES
    return "%d files: %d failed, %d with warnings\n" % (FILES, failed, warned)


class Check(unittest.TestCase):
    def test_example_figure_is_all_good_at_once(self):
        start = time.monotonic()
        got = check(["bgnd.bmp"], EXAMPLE)
        self.assertLess(time.monotonic() - start, 1.0)
        self.assertEqual(got, (0, summary(0, 0)))

    def test_warnings_only(self):
        """The fixture figure: alpha in its face frames, a legs frame wider
        than the window. --alpha takes the alpha warnings away; the option's
        place on the line is free."""
        figure = H.fixture_figure()
        with tempfile.TemporaryDirectory() as d:
            H.write_figure(d, figure)
            for alpha, args in ((False, ["body.bmp"]), (True, ["body.bmp", "--alpha"]),
                                (True, ["--alpha", "body.bmp"])):
                with self.subTest(args=args):
                    lines = H.warning_lines(figure, alpha=alpha)
                    self.assertEqual(check(args, d),
                                     (1, lines + summary(0, lines.count("\n"))))
            self.assertEqual(lines.count("\n"), 1)

    def test_the_startup_failures(self):
        """Each load failure of the start-up table: its lines first, as a run
        prints them, then the warnings of the files that loaded; its status."""
        figure = H.fixture_figure()
        warnings = H.warning_lines(figure).splitlines(True)
        for name, args, change, display, env, stderr, status in test_startup.CASES:
            if display != "x":
                continue   # failures before the figure is looked at
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, figure)
                if change:
                    change(d)
                failed = {m.group(1) for m in re.finditer(
                    r"^(?:also |Couldn't load body image )?([^ :]+): ", stderr, re.M)}
                if not os.path.isdir(os.path.join(d, "seq")):
                    failed = (failed - {"seq/"}) | set(SEQ_FILES)
                kept = [line for line in warnings if line.split(": ")[0] not in failed]
                user = test_startup.as_nobody if env == "nobody" else None
                got_status, got_err = check(args, d, user)
                self.assertEqual((H.own_lines(got_err), got_status),
                                 (stderr + "".join(kept) + summary(len(failed), len(kept)), status))


if __name__ == "__main__":
    unittest.main(verbosity=2)
