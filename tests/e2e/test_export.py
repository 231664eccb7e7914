"""Tuning keys and Print Screen, end to end: real key presses move the parts,
the eight exported BMP files hold exactly the frames those offsets give."""
import os
import tempfile
import unittest

import harness as H

LOADED = "Loaded nanananananana!\n"


class Export(unittest.TestCase):
    def setUp(self):
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.figure = H.fixture_figure()
        body = H.write_figure(self.dir, self.figure)
        self.run_ = H.Tumblix([body], self.dir, self.xvfb.display)
        self.addCleanup(self.run_.stop)
        self.run_.wait_stderr(LOADED)
        self.run_.find_window()
        self.exports = 0

    def export(self, *keys, shifted=()):
        """Presses keys, then with Shift held the keys in shifted, then Print,
        and waits for the export's eight lines; returns the eight files' bytes."""
        run = self.run_
        last = os.path.join(self.dir, "out00.bmp")   # written last
        before = H.file_id(last)
        run.keys(*keys)
        if shifted:
            run.keydown("Shift_L")
            run.keys(*shifted, "Print")
        else:
            run.keys("Print")
        self.exports += 1
        self.assertEqual(run.wait_stderr(H.saving_lines() * self.exports),
                         LOADED + H.saving_lines() * self.exports)
        H.wait_replaced(last, before)
        if shifted:
            run.keyup("Shift_L")
        files = {}
        for n in range(8):
            with open(os.path.join(self.dir, "out%02d.bmp" % n), "rb") as f:
                files[n] = f.read()
        return files

    def assert_frames(self, offsets):
        """Every out(7 - i).bmp is frame i composed with offsets, as a 24-bit
        uncompressed 128 x 128 BMP."""
        for i in range(8):
            name = "out%02d.bmp" % (7 - i)
            w, h, bpp, compression, infosize, pixels = H.read_bmp(os.path.join(self.dir, name))
            self.assertEqual((w, h, bpp, compression, infosize), (128, 128, 24, 0, 40), name)
            self.assertEqual(H.diff(pixels, H.compose(self.figure, i, offsets)), "",
                             "%s, frame %d, offsets %s" % (name, i, offsets))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["body.bmp"] + ["out%02d.bmp" % n for n in range(8)] + ["seq"])

    def test_keys_move_parts(self):
        # No key twice in a row (see harness.keys).
        first = self.export(
            "KP_4", "KP_8", "KP_4", "KP_2", "KP_4", "KP_2", "KP_6", "KP_2",  # body -2, +2
            "KP_9", "w", "KP_9", "w", "KP_7", "w", "KP_1", "w", "KP_1", "w", "KP_1",
            shifted=("w", "KP_3", "w"))                    # arms down 1, spread -5 + 2
        offsets = dict(bgoffx=-2, bgoffy=2, armoffy=-1, faceoffy=2, armw=-3)
        self.assert_frames(offsets)

        # One more press changes every frame of the next export.
        second = self.export("KP_6")
        offsets["bgoffx"] += 1
        self.assert_frames(offsets)
        for n in range(8):
            self.assertNotEqual(first[n], second[n], "out%02d.bmp" % n)
        self.assertTrue(self.run_.alive())

    def test_unbound_keys_change_nothing(self):
        self.export("Left", "Right", "Up", "Down", "KP_5", "KP_0", "Escape", "Shift_L", "Control_L")
        self.assert_frames(H.ZERO)
        # Caps Lock is not Shift: W still moves the arms inwards.
        self.export("Caps_Lock", "w", "Caps_Lock")
        self.assert_frames(dict(H.ZERO, armw=-1))
        self.assertTrue(self.run_.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)
