"""Warnings on real PNG files: an alpha channel with pixels below 255, and
near-magenta pixels that will show as a pink fringe. One line per file, just
before the Loaded line; the run goes on and draws the figure as before."""
import os
import tempfile
import unittest

import harness as H

# Few colours, so every frame still fits the preview GIF's palette.
OPAQUE = [[(10 + x % 4, 60, 90 + y % 3) for x in range(12)] for y in range(9)]


def with_alpha(rows, every):
    """The picture as RGBA, every n-th pixel at alpha 128 (a few at 0)."""
    out = []
    for y, row in enumerate(rows):
        out.append([px + ((0 if k % 3 == 0 else 128) if (y * len(row) + x) % every == 0 else 255,)
                    for x, px in enumerate(row) for k in [(y * len(row) + x) // every]])
    return out


def with_fringe(rows):
    """Near-magenta at the edges: the limits (239, 16, 239) and (255, 0, 254),
    and colours just outside them, which do not count; exact magenta holes."""
    rows = [list(row) for row in rows]
    rows[0][0:5] = [(239, 16, 239), (255, 0, 254), (250, 3, 247), (238, 0, 255), (255, 17, 255)]
    rows[1][0:2] = [H.MAGENTA, H.MAGENTA]
    return rows


class Warnings(unittest.TestCase):
    def test_alpha_and_fringe(self):
        figure = H.fixture_figure()
        figure["body"] = with_fringe(OPAQUE)                       # PNG body: fringe only
        figure["legs"][3] = with_alpha(with_fringe(OPAQUE), 7)      # both, on one line
        figure["feet"][0] = with_alpha(OPAQUE, 1)                   # every pixel translucent
        figure["arml"][5] = [[(255, 0, 255, 0), (1, 2, 3, 255)]]    # transparent magenta: no warning
        want = (
            "body.png: 3 near-magenta pixels will show as a pink fringe " + H.ONLY_MAGENTA + "\n"
            "seq/leg-3.png: 16 pixels with alpha below 255 will show at full strength and 3 "
            "near-magenta pixels as a pink fringe " + H.ONLY_MAGENTA + "; or run with --alpha\n")
        want += "".join(line + "\n" for line in H.warning_lines(H.fixture_figure()).splitlines()
                        if line.startswith("seq/grenade2"))
        want += ("seq/foot-0.png: 108 pixels with alpha below 255 will show at full strength "
                 + H.ONLY_MAGENTA + "; or run with --alpha\n")
        self.assertEqual(H.warning_lines(figure, "body.png"), want)   # the harness agrees
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            body = H.write_figure(d, figure, "body.png")
            with H.Tumblix([body], d, xvfb.display) as run:
                run.wait_stderr(H.LOADED)
                run.find_window()
                before = H.file_id(os.path.join(d, "out00.bmp"))
                run.keys("Print")
                run.wait_stderr(H.saving_lines())
                H.wait_replaced(os.path.join(d, "out00.bmp"), before)
                run.close()
                self.assertEqual(run.wait(), (0, want + H.LOADED + H.saving_lines()))
            # Drawn as before: alpha plays no part, near-magenta shows.
            for n in range(8):
                got = H.read_bmp(os.path.join(d, "out%02d.bmp" % n))[5]
                self.assertEqual(H.diff(got, H.compose(figure, 7 - n)), "", "out%02d.bmp" % n)

    def test_every_kind_of_transparency_at_every_load(self):
        """One line per file with the count of what the decoder calls
        transparent or translucent, whatever the kind; at start-up, after the
        file's own Reloaded line, and after F5's."""
        figure = H.transparency_figure()
        want = H.warning_lines(figure)
        self.assertIn("seq/leg-2.png: 60 \u00d7 184, larger than the 128 \u00d7 128 window; "
                      "only its middle shows\n", want)
        line = {name: text for name, _, text in (l.partition(": ") for l in want.splitlines(True))}
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            H.write_transparency_figure(d, figure)
            with H.Tumblix(["body.bmp"], d, xvfb.display) as run:
                expected = want + H.LOADED
                self.assertEqual(run.wait_lines(expected), expected)
                run.find_window()
                for name in ["seq/leg-2.png"] + [H.PATTERNS["feet"] % i
                                                 for i in range(len(H.TRANSPARENCY_KINDS))]:
                    H.resave(os.path.join(d, name))
                    expected += "Reloaded %s\n%s: %s" % (name, name, line[name])
                    self.assertEqual(run.wait_lines(expected), expected)
                run.keys("F5")
                expected += "Reloaded 41 files\n" + want
                self.assertEqual(run.wait_lines(expected), expected)
                run.close()
                self.assertEqual(run.wait(), (0, expected))

    def test_a_failed_run_prints_only_its_failure(self):
        figure = H.fixture_figure()
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            H.write_figure(d, figure)
            os.remove(os.path.join(d, "seq", "foot-7.png"))
            with H.Tumblix(["body.bmp"], d, xvfb.display) as run:
                self.assertEqual(run.wait(),
                                 (4, "Couldn't load feet\nseq/foot-7.png: no such file\n"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
