"""A soak of the real program under Xvfb: a minute of playing with a key press
every tenth of a second and three exports, its resident memory measured from
/proc. At the end it is within 1 MiB of what it was after the first export,
and the last export is still exactly right."""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as H  # noqa: E402

DURATION = 60.0          # seconds of playing
EXPORTS_AT = (0.0, 30.0, DURATION)
ALLOWED_GROWTH = 1024    # KiB
# One round of presses and what it does to the offsets; never the same key
# twice in a row (SDL could take the pair for auto-repeat).
ROUND = (("KP_4", "bgoffx", -1), ("KP_8", "bgoffy", -1), ("KP_9", "armoffy", -1),
         ("KP_6", "bgoffx", +1), ("KP_7", "faceoffy", -1), ("KP_2", "bgoffy", +1),
         ("w", "armw", -1), ("KP_3", "armoffy", +1), ("KP_1", "faceoffy", +1),
         ("KP_6", "bgoffx", +1))


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for %d" % pid)


class Soak(unittest.TestCase):
    def test_a_minute_of_play(self):
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            figure = H.fixture_figure()
            body = H.write_figure(d, figure)
            with H.Tumblix([body], d, xvfb.display) as run:
                run.wait_stderr(H.LOADED)
                run.find_window()
                pid = run.proc.pid
                offsets = dict(H.ZERO)
                expected_err = H.STARTED
                samples = []
                start = time.monotonic()
                presses = 0
                for at in EXPORTS_AT:
                    while time.monotonic() - start < at:
                        key, name, step = ROUND[presses % len(ROUND)]
                        run.keys(key)
                        offsets[name] += step
                        presses += 1
                        samples.append(rss_kib(pid))
                        time.sleep(0.1)
                    before = H.file_id(os.path.join(d, "out00.bmp"))
                    run.keys("Print")
                    expected_err += H.saving_lines(offsets=offsets)
                    self.assertEqual(run.wait_stderr(expected_err), expected_err)
                    H.wait_replaced(os.path.join(d, "out00.bmp"), before)
                    if at == EXPORTS_AT[0]:
                        after_first = rss_kib(pid)
                end = rss_kib(pid)
                print("%d presses in %.0f s; RSS after the first export %d KiB, at the end %d KiB,"
                      " at most %d KiB" % (presses, time.monotonic() - start, after_first, end,
                                           max(samples)), file=sys.stderr)
                self.assertLessEqual(end - after_first, ALLOWED_GROWTH)

                for n in range(8):
                    got = H.read_bmp(os.path.join(d, "out%02d.bmp" % n))[5]
                    self.assertEqual(H.diff(got, H.compose(figure, 7 - n, offsets)), "",
                                     "out%02d.bmp" % n)
                self.assertTrue(run.alive())
                run.close()
                self.assertEqual(run.wait(), (0, expected_err))


if __name__ == "__main__":
    unittest.main(verbosity=2)
