"""Exports do not depend on the display: under Xvfb screens of 8, 15, 16 and
24 bits the eight files are byte for byte the same, 24-bit, with the exact
magenta ground and the images' exact colours, and so are the sheet, its data
file and the preview. The window shows the frame as closely as the display's
colours allow. SDL2 cannot open a window on an 8-bit screen: there the program
says the display has too few colours and writes nothing."""
import os
import tempfile
import unittest

import harness as H

# Xvfb offers no 32-bit screen ("Couldn't add screen"); its 24-bit screen
# already keeps 32 bits a pixel, as a 32-bit X display does.
DEPTHS = (8, 15, 16, 24)
KEYS = ("KP_4", "w", "KP_8", "w", "KP_7")
OFFSETS = dict(H.ZERO, bgoffx=-1, bgoffy=-1, armw=-2, faceoffy=-1)
TOO_FEW_COLOURS = ("Couldn't open the window: the display has too few colours "
                   "(15 bits a pixel or more needed)\n")


class Depths(unittest.TestCase):
    def export_at(self, depth):
        """Runs the program on a screen of depth bits, moves parts, exports;
        returns the eight files' bytes by number and the other three's by
        name, once the window has shown a frame (the first comes 100 ms after
        the start)."""
        H.play_fixture(self, depth=depth)
        last = os.path.join(self.dir, "out00.bmp")
        self.run_.keys(*KEYS, "Print")
        self.run_.wait_stderr(H.saving_lines(offsets=OFFSETS))
        H.wait_replaced(last, None)
        files = H.exported(self.dir)
        for name in H.HANDOVER:
            with open(os.path.join(self.dir, name), "rb") as f:
                files[name] = f.read()
        self.assertEqual(H.handover_faults(self.dir, self.frames), [], "depth %d" % depth)
        H.wait_until(lambda: self.shows_a_frame(depth), interval=0.1,
                     what="a frame in the window at depth %d" % depth)
        self.doCleanups()
        return files

    def shows_a_frame(self, depth):
        """Whether the window shows one of the eight frames as a screen of
        that depth can; at 8 bits, whose palette is the X server's, whether
        its ground is near magenta."""
        shot = self.run_.screenshot()[2]
        if depth == 8:
            r, g, b = shot[0][0]
            return r > 200 and g < 50 and b > 200
        return any(H.shown_as(shot, want, depth) for want in self.frames)

    def refused_at_8_bits(self):
        """SDL2 makes no window on an 8-bit screen: one line, status 1, no file."""
        with H.Xvfb(depth=8) as xvfb, tempfile.TemporaryDirectory() as d:
            body = H.write_figure(d, H.fixture_figure())
            before = sorted(os.listdir(d))
            with H.Tumblix([body], d, xvfb.display) as run:
                self.assertEqual(run.wait(), (1, TOO_FEW_COLOURS))
            self.assertEqual(sorted(os.listdir(d)), before)

    def test_exports_alike_at_every_depth(self):
        self.frames = [H.compose(H.fixture_figure(), i, OFFSETS) for i in range(8)]
        base = self.export_at(24)
        for n in range(8):
            path = "out%02d.bmp" % n
            w, h, bpp, compression, infosize, pixels = H.read_bmp_bytes(base[n])
            self.assertEqual((w, h, bpp, compression, infosize), (128, 128, 24, 0, 40), path)
            self.assertEqual(H.diff(pixels, self.frames[7 - n]), "", path)
        for depth in DEPTHS[:-1]:
            with self.subTest(depth=depth):
                if depth == 8 and H.sdl12_compat():
                    self.refused_at_8_bits()
                    continue
                files = self.export_at(depth)
                for n in list(range(8)) + list(H.HANDOVER):
                    self.assertTrue(files[n] == base[n], "%s differs at depth %d" % (n, depth))


if __name__ == "__main__":
    unittest.main(verbosity=2)
