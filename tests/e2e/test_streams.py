"""Closed standard streams: started with descriptor 0, 1 or 2 closed (as some
launchers start programs), tumblix still plays, exports on Ctrl+S and ends
with status 0 when its window is closed. Without care the X connection would
take the closed number, and with 2 closed every message would go into it."""
import os
import tempfile
import unittest

import harness as H

LAST = "out-placement.txt"   # the export writes it last


def closing(fds):
    def close():
        for fd in fds:
            os.close(fd)
    return close


class Streams(unittest.TestCase):
    def frame_shown(self, run, frames):
        """The index of the frame the window shows now, or None."""
        w, h, rows = run.screenshot()
        return frames.index(rows) if (w, h) == (H.WIN, H.WIN) and rows in frames else None

    def test_plays_exports_and_ends_with_a_stream_closed(self):
        figure = H.fixture_figure()
        frames = [H.compose(figure, i) for i in range(8)]
        for fds in ((0,), (1,), (2,), (0, 1, 2)):
            with self.subTest(closed=fds), tempfile.TemporaryDirectory() as d, H.Xvfb() as xvfb:
                body = H.write_figure(d, figure)
                with H.Tumblix([body], d, xvfb.display, preexec_fn=closing(fds)) as run:
                    run.find_window()
                    # Plays: the window shows one composed frame, then another.
                    first = H.wait_until(lambda: self.frame_shown(run, frames) is not None,
                                         what="a composed frame in the window")
                    first = self.frame_shown(run, frames)
                    H.wait_until(lambda: self.frame_shown(run, frames) not in (None, first),
                                 what="the next frame")
                    run.keys("ctrl+s")
                    H.wait_until(lambda: os.path.exists(os.path.join(d, LAST)), what=LAST)
                    for i in range(8):
                        _w, _h, _b, _c, _i, pixels = H.read_bmp(os.path.join(d, "out%02d.bmp" % (7 - i)))
                        self.assertEqual(H.diff(pixels, frames[i]), "", "frame %d" % i)
                    self.assertEqual(H.handover_faults(d, frames), [])
                    run.close()
                    status, err = run.wait()
                    self.assertEqual(status, 0)
                    # Where standard error is open it holds the lines of any run.
                    want = "" if 2 in fds else H.STARTED + H.saving_lines()
                    self.assertEqual(err, want)


if __name__ == "__main__":
    unittest.main(verbosity=2)
