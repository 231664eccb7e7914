"""--alpha: transparency read from the images themselves. Every pixel the
decoder calls transparent, or gives alpha below 128, becomes magenta before
keying; every other pixel shows at full strength. Checked on each kind of
transparency a file can carry, on reloads, and on the example figure saved
with alpha instead of magenta."""
import os
import shutil
import subprocess
import tempfile
import unittest

import harness as H

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "figure")


def export(run, d, offsets=None):
    """Presses Print Screen; the eight files' bytes once all are written."""
    before = H.file_id(os.path.join(d, "out00.bmp"))
    run.keys("Print")
    run.wait_stderr(H.saving_lines(offsets=offsets))
    H.wait_replaced(os.path.join(d, "out00.bmp"), before)
    return H.exported(d)


class Alpha(unittest.TestCase):
    def assert_frames(self, d, figure):
        for n in range(8):
            got = H.read_bmp(os.path.join(d, "out%02d.bmp" % n))[5]
            self.assertEqual(H.diff(got, H.compose(figure, 7 - n, alpha=True)), "", "out%02d.bmp" % n)

    def test_every_kind_exported_pixel_exact(self):
        """Alpha channels of 8 and 16 bits, grey and alpha, palettes with one
        and with several transparent entries, a tRNS colour, a GIF's
        transparent colour: alpha 127 is magenta, 128 full colour. No "alpha
        below 255" warning, but one for partial alpha where there is some;
        the near-magenta and size warnings stay. The option may follow the
        body path, and reloads follow the same rule."""
        figure = H.transparency_figure()
        want = H.warning_lines(figure, alpha=True)
        self.assertNotIn("alpha below", want)
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            H.write_transparency_figure(d, figure)
            with H.Tumblix(["body.bmp", "--alpha"], d, xvfb.display) as run:
                expected = want + H.LOADED
                self.assertEqual(run.wait_lines(expected), expected)
                run.find_window()
                export(run, d)
                expected += H.saving_lines()
                self.assert_frames(d, figure)
                # A face frame resaved with alpha, 127 and 128 side by side.
                face = [[(200, 10 * (x % 8), 20 * (y % 4), (127, 128, 0, 255)[(x + y) % 4]) for x in range(16)]
                        for y in range(12)]
                figure["face"][3] = face
                path = os.path.join(d, "seq/grenade2-003.png")
                H.TRANSPARENCY_KINDS[0][1](path + ".new", face)
                os.rename(path + ".new", path)
                expected += "Reloaded seq/grenade2-003.png\n" + "".join(
                    line for line in H.warning_lines(figure, alpha=True).splitlines(True)
                    if line.startswith("seq/grenade2-003.png: "))
                self.assertEqual(run.wait_lines(expected), expected)
                export(run, d)
                self.assert_frames(d, figure)
                run.keys("F5")
                expected += H.saving_lines() + "Reloaded 41 files\n" + H.warning_lines(figure, alpha=True)
                self.assertEqual(run.wait_lines(expected), expected)
                run.close()
                self.assertEqual(run.wait(), (0, expected))

    def test_partial_alpha_is_said_once_per_file(self):
        """With --alpha, pixels of alpha 1 to 254 are all or nothing: one
        line per file counts them. Magenta pixels, whatever their alpha, and
        alpha 0 and 255 count for nothing; without --alpha the usual line."""
        shadow = (40, 40, 40, 89)   # a 35 % shadow
        line = lambda n: "seq/arm-r-2.png: %s of partial alpha will show fully (alpha 128 and above) or not at all\n" % n
        # (case, the frame's pixels, --alpha, its line)
        cases = [
            ("a shadow under opaque pixels", [[shadow] * 12, [(200, 30, 30, 255)] * 12] * 4 + [[shadow] * 12] * 4,
             True, line("96 pixels")),
            ("every partial alpha", [[(10, 200, 10, a) for a in range(k, k + 127)] for k in (1, 128)],
             True, line("254 pixels")),
            ("one pixel", [[(10, 200, 10, 255), (10, 200, 10, 1), (10, 200, 10, 0)]], True, line("1 pixel")),
            ("magenta of any alpha, opaque and clear pixels", [[H.MAGENTA + (a,) for a in (1, 89, 254)]
                                                               + [(10, 200, 10, 255), (10, 200, 10, 0)]],
             True, ""),
            ("without --alpha", [[shadow] * 3], False,
             "seq/arm-r-2.png: 3 pixels with alpha below 255 will show at full strength %s; "
             "or run with --alpha\n" % H.ONLY_MAGENTA),
        ]
        figure = H.fixture_figure()
        for name, pixels, alpha, want in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                figure["armr"][2] = pixels
                H.write_figure(d, figure)
                got = subprocess.run([H.binary(), "--check", "body.bmp"] + ["--alpha"] * alpha, cwd=d,
                                     env=H.program_env(None), capture_output=True, text=True,
                                     timeout=H.DEFAULT_TIMEOUT)
                said = [l + "\n" for l in got.stderr.splitlines() if l.startswith("seq/arm-r-2.png")]
                self.assertEqual("".join(said), want)
                self.assertEqual(got.stderr, H.warning_lines(figure, alpha=alpha) + got.stderr.splitlines(True)[-1])

    def test_example_saved_with_alpha_exports_as_the_original(self):
        """The example figure with every magenta pixel made transparent black
        by ImageMagick, played with --alpha, exports byte for byte what the
        magenta original exports."""
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as top:
            original = os.path.join(top, "original")
            shutil.copytree(EXAMPLE, original)
            rgba = os.path.join(top, "rgba")
            os.makedirs(os.path.join(rgba, "seq"))
            names = [("bgnd.bmp", "bgnd.png")] + [("seq/" + n, "seq/" + n)
                                                   for n in sorted(os.listdir(os.path.join(original, "seq")))]
            for src, dst in names:
                subprocess.run([H.tool("convert"), os.path.join(original, src), "-alpha", "set",
                                "-channel", "RGBA", "-fill", "rgba(0,0,0,0)", "-opaque", "magenta",
                                "PNG32:" + os.path.join(rgba, dst)], check=True, timeout=H.DEFAULT_TIMEOUT)
            exports = {}
            for d, args in ((original, ["bgnd.bmp"]), (rgba, ["--alpha", "bgnd.png"])):
                with H.Tumblix(args, d, xvfb.display) as run:
                    self.assertEqual(run.wait_lines(H.LOADED), H.LOADED)
                    run.find_window()
                    exports[d] = export(run, d)
                    run.close()
                    self.assertEqual(run.wait(), (0, H.LOADED + H.saving_lines()))
            differ = [n for n in range(8) if exports[rgba][n] != exports[original][n]]
            self.assertEqual(differ, [], "these outNN.bmp differ")
            # Without --alpha the copy would not do: its transparent pixels are black.
            check = subprocess.run([H.binary(), "--check", "bgnd.png"], cwd=rgba,
                                   env=H.program_env(None), capture_output=True, text=True,
                                   timeout=H.DEFAULT_TIMEOUT)
            self.assertEqual(check.returncode, 1, check.stderr)
            self.assertIn("or run with --alpha", check.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
