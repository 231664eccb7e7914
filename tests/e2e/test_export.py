"""Tuning keys and Print Screen, end to end: real key presses move the parts,
the eight exported BMP files hold exactly the frames those offsets give."""
import os
import unittest

import harness as H


class Export(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self)
        self.expected_err = H.STARTED

    def export(self, *keys, held=None, then=(), offsets=None, key="Print"):
        """Presses keys; then, with the key held down (held), the keys in
        then and the export key; waits for the export to finish and returns
        the eight files' bytes; offsets is the placement the export prints.
        Held down until the export is done, as a person would."""
        run = self.run_
        last = os.path.join(self.dir, "out00.bmp")   # written last
        before = H.file_id(last)
        run.keys(*keys)
        if held:
            run.keydown(held)
        run.keys(*then, key)
        self.expected_err += H.saving_lines(offsets=offsets)
        self.assertEqual(run.wait_stderr(self.expected_err), self.expected_err)
        H.wait_replaced(last, before)
        if held:
            run.keyup(held)
        return H.exported(self.dir)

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
                         sorted(["body.bmp", "out-placement.txt", "seq", *H.HANDOVER]
                                + ["out%02d.bmp" % n for n in range(8)]))

    def test_keys_move_parts(self):
        # No key twice in a row (see harness.keys).
        offsets = dict(bgoffx=-2, bgoffy=2, armoffy=-1, faceoffy=2, armw=-3)
        first = self.export(
            "KP_4", "KP_8", "KP_4", "KP_2", "KP_4", "KP_2", "KP_6", "KP_2",  # body -2, +2
            "KP_9", "w", "KP_9", "w", "KP_7", "w", "KP_1", "w", "KP_1", "w", "KP_1",
            held="Shift_L", then=("w", "KP_3", "w"), offsets=offsets)  # arms down 1, spread -5 + 2
        self.assert_frames(offsets)

        # With the body moved on, every frame of this export differs from the
        # last one. (Only the left Shift: for Shift_R, xdotool presses
        # Shift_L as well under Xvfb's keymap.)
        offsets.update(bgoffx=-1, armw=-2)
        second = self.export("KP_6", held="Shift_L", then=("w",), offsets=offsets)
        self.assert_frames(offsets)
        for n in range(8):
            self.assertNotEqual(first[n], second[n], "out%02d.bmp" % n)
        self.assertTrue(self.run_.alive())

    def test_unbound_keys_change_nothing(self):
        self.export("Insert", "Delete", "KP_5", "KP_0", "Escape", "Control_L", "a", "1")
        self.assert_frames(H.ZERO)
        # Caps Lock (left on until the export is done) and Control are not Shift.
        self.export("Caps_Lock", held="Control_L", then=("w",), offsets=dict(H.ZERO, armw=-1))
        self.assert_frames(dict(H.ZERO, armw=-1))
        self.assertTrue(self.run_.alive())

    def test_ctrl_s_exports_as_print_screen_does(self):
        offsets = dict(H.ZERO, bgoffx=-1)
        by_print = self.export("KP_4", offsets=offsets)
        # (how, lock key turned on before and off after, the key pressed)
        ways = (
            ("left Ctrl", None, "ctrl+s"),
            ("right Ctrl", None, "Control_R+s"),
            ("Num Lock on", "Num_Lock", "ctrl+s"),
            ("Caps Lock on", "Caps_Lock", "Control_R+s"),
        )
        for how, lock, key in ways:
            with self.subTest(how):
                os.remove(os.path.join(self.dir, "out03.bmp"))
                self.assertEqual(self.export(*([lock] if lock else []), key=key, offsets=offsets),
                                 by_print)
                if lock:
                    self.run_.keys(lock)
        # Plain S, and S with Shift or Alt, do nothing: the export after
        # them is the only one.
        self.export("s", "shift+s", "alt+s", "Caps_Lock", "s", "Caps_Lock", key="Print",
                    offsets=offsets)
        self.assertTrue(self.run_.alive())

    def test_navigation_keys_act_as_their_keypad_twins(self):
        # (navigation key, its keypad twin, the keypad key that undoes it, offsets it gives)
        twins = [
            ("Left", "KP_4", "KP_6", dict(bgoffx=-1)),
            ("Right", "KP_6", "KP_4", dict(bgoffx=1)),
            ("Up", "KP_8", "KP_2", dict(bgoffy=-1)),
            ("Down", "KP_2", "KP_8", dict(bgoffy=1)),
            ("Prior", "KP_9", "KP_3", dict(armoffy=-1)),
            ("Next", "KP_3", "KP_9", dict(armoffy=1)),
            ("Home", "KP_7", "KP_1", dict(faceoffy=-1)),
            ("End", "KP_1", "KP_7", dict(faceoffy=1)),
        ]
        for nav, twin, undo, offsets in twins:
            with self.subTest(nav):
                by_nav = self.export(nav, offsets=offsets)
                self.assert_frames(offsets)
                by_twin = self.export(undo, twin, offsets=offsets)
                self.assertEqual(H.first_difference(by_twin, by_nav), "")
                self.export(undo, offsets=H.ZERO)
                self.assert_frames(H.ZERO)

    def test_quick_shift_w_moves_the_arms_inwards(self):
        # As xdotool types it: Shift is let go at once after the W, most
        # likely before the program handles the W; the event itself says Shift.
        self.run_.focus()
        self.run_.xdotool("key", "shift+w", "shift+w")   # Shift between: no repeat to fear
        self.export("KP_5", offsets=dict(H.ZERO, armw=2))
        self.assert_frames(dict(H.ZERO, armw=2))


if __name__ == "__main__":
    unittest.main(verbosity=2)
