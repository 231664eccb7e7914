"""Each part tuned in each frame, end to end: Tab and Shift+Tab choose a
part, Ctrl with an arrow or keypad 4, 6, 8, 2 moves it one pixel in the frame
on show while paused, in all eight while playing or with Ctrl+Shift; the window (paused,
playing, in the onion skin, zoomed, the chosen part outlined) and every
exported file show exactly the frames composed here from the art and the shifts, a part pushed past the
edge clipped; Ctrl+Z undoes any change of the placement, L's included, and
Ctrl+Shift+Z and Ctrl+Y redo it; the title follows every step."""
import os
import re
import unittest

import harness as H
from test_play import near, onion

# xdotool's names for the move keys. The keypad's are the names its keys have
# with Num Lock off (KP_Left is keypad 4): xdotool would add Shift to reach KP_4.
MOVES = {
    "Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1),
    "KP_Left": (-1, 0), "KP_Right": (1, 0), "KP_Up": (0, -1), "KP_Down": (0, 1),
}
# The tuning keys without Ctrl, as the placement has them.
TUNING = {"KP_Left": ("bgoffx", -1), "Page_Up": ("armoffy", -1), "End": ("faceoffy", 1),
          "w": ("armw", -1), "shift+w": ("armw", 1)}


class Tune(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self)
        self.offsets = dict(H.ZERO)
        self.shifts = {}        # (frame, part) -> (dx, dy), as the program must hold them
        self.chosen = None      # index into H.PART_NAMES
        self.frame = None       # the frame held, or None while playing
        self.onion = False
        self.exports = 0

    # ------------------------------------------------ what the program must show

    def frames(self):
        return [H.compose(self.figure, i, self.offsets, shifts=self.shifts) for i in range(8)]

    def title(self):
        """The title built here from what was pressed."""
        t = "Tumblix"
        if self.frame is not None:
            t += "  frame %d" % self.frame
        if self.chosen is not None:
            name = H.PART_NAMES[self.chosen]
            if self.frame is None:
                t += "  [%s]" % name
            else:
                t += "  [%s %+d %+d]" % ((name,) + self.shifts.get((self.frame, name), (0, 0)))
        if self.onion:
            t += "  onion"
        if any(self.offsets.values()):
            t += "  " + H.placement_text(self.offsets)
        return t

    def window(self, k=1):
        w, h, rows = self.run_.screenshot()
        self.assertEqual((w, h), (H.WIN * k, H.WIN * k))
        return rows

    def view(self, i, picture, k):
        """The window showing picture, frame i's, k times, the chosen part outlined."""
        chosen = None
        if self.chosen is not None:
            chosen = H.part_pixels(self.figure, i, self.offsets, self.shifts)[self.chosen]
        return H.outlined(picture, k, chosen)

    def check_window(self, k=1):
        """Paused: the window shows the frame held, exactly (in the onion
        skin, within the display's rounding of the blend)."""
        frames = self.frames()
        want = frames[self.frame]
        if self.onion:
            want = onion(want, frames[(self.frame - 1) % 8])
        want = self.view(self.frame, want, k)
        if self.onion:
            check = lambda: not near(self.window(k), want)
        else:
            check = lambda: self.window(k) == want
        try:
            H.wait_until(check, timeout=5, what="the picture")
        except TimeoutError:
            got = self.window(k)
            self.fail(near(got, want) if self.onion else H.diff(got, want))

    def check_playing(self, k=1):
        """Playing: three different frames come by, each one of the eight exactly."""
        frames, seen = self.frames(), set()
        frames = [self.view(i, f, k) for i, f in enumerate(frames)]
        def look():
            got = self.window(k)
            seen.update(i for i, f in enumerate(frames) if f == got)
            return len(seen) >= 3
        H.wait_until(look, what="three of the frames at %dx" % k)

    def check_export(self):
        """Print Screen: every BMP, the sheet and the preview, read back by
        decoders nobody here wrote, hold exactly the eight frames."""
        last = os.path.join(self.dir, "out00.bmp")
        before = H.file_id(last)
        self.run_.keys("Print")
        self.exports += 1
        self.run_.wait_stderr("Placement: ", timeout=10)
        H.wait_until(lambda: self.run_.stderr.count("Placement: ") == self.exports,
                     what="the export's placement line")
        H.wait_replaced(last, before)
        frames = self.frames()
        for n in range(8):
            rows = H.read_bmp(os.path.join(self.dir, "out%02d.bmp" % n))[5]
            self.assertEqual(H.diff(rows, frames[7 - n]), "", "out%02d.bmp" % n)
        self.assertEqual(H.handover_faults(self.dir, frames), [])

    # ------------------------------------------------ keys, with what each must do

    def press(self, key):
        """Presses key, works out what it must do, waits for the title."""
        mods = key.lower().split("+")
        base = key.split("+")[-1]
        if base == "Tab":
            step = -1 if "shift" in mods else 1
            if self.chosen is None:
                self.chosen = 0 if step > 0 else 5
            else:
                self.chosen = (self.chosen + step) % 6
        elif "ctrl" in mods and base in MOVES and self.chosen is not None:
            part = H.PART_NAMES[self.chosen]
            dx, dy = MOVES[base]
            every = "shift" in mods or self.frame is None   # playing: every frame
            for i in (range(8) if every else [self.frame] if self.frame is not None else []):
                x, y = self.shifts.get((i, part), (0, 0))
                self.shifts[(i, part)] = (x + dx, y + dy)
        elif "ctrl" not in mods and key in TUNING:
            name, step = TUNING[key]
            self.offsets[name] += step
        self.run_.keys(key)
        self.run_.wait_title(self.title())

    def pause(self):
        self.run_.keys("space")
        got = H.wait_until(lambda: re.match(r"Tumblix  frame ([0-7])", self.run_.title()[0]),
                           what="a paused title")
        self.frame = int(got.group(1))
        self.run_.wait_title(self.title())

    def step_frame(self, key):
        self.frame = (self.frame + (1 if key == "period" else -1)) % 8
        self.run_.keys(key)
        self.run_.wait_title(self.title())

    # ------------------------------------------------ the tests

    def test_each_part_moved_in_one_frame_and_in_all(self):
        # Nothing chosen: Ctrl with an arrow moves nothing, not the body either.
        self.pause()
        for key in ("ctrl+Left", "ctrl+shift+Up", "ctrl+KP_Down"):
            self.press(key)
        self.check_window()
        # Each part in turn: one pixel in the frame held, then one in every
        # frame; the keys differ part by part, the keypad's among them.
        moves = (("ctrl+Left", "ctrl+shift+Down"), ("ctrl+KP_Up", "ctrl+shift+Right"),
                 ("ctrl+Right", "ctrl+shift+KP_Down"), ("ctrl+KP_Left", "ctrl+shift+Up"),
                 ("ctrl+Down", "ctrl+shift+KP_Left"), ("ctrl+KP_Right", "ctrl+shift+KP_Up"))
        for one, every in moves:
            self.press("Tab")
            self.check_window()
            self.press(one)
            self.check_window()
            self.press(every)
            self.check_window()
        # The keys without Ctrl keep their meaning, a part chosen or not.
        self.press("KP_Left")
        self.press("w")
        self.check_window()
        # Shift+Tab goes back; the title names the shift in each frame stepped to.
        for key in ("shift+Tab", "period", "shift+Tab", "comma", "comma"):
            if key.endswith("Tab"):
                self.press(key)
            else:
                self.step_frame(key)
            self.check_window()
        # The onion skin: the frame before with its own shifts, at 1x and 3x.
        self.onion = True
        self.press("o")
        self.check_window()
        self.run_.keys("plus")
        H.wait_until(lambda: self.run_.geometry() == (256, 256), what="a 2x window")
        self.run_.keys("KP_Add")
        H.wait_until(lambda: self.run_.geometry() == (384, 384), what="a 3x window")
        self.check_window(k=3)
        self.step_frame("period")
        self.check_window(k=3)
        self.onion = False
        self.press("o")
        self.check_window(k=3)
        # Playing: every frame as composed, the title names the part alone; a
        # move with Ctrl alone moves the part in every frame, as with Shift.
        self.run_.keys("space")
        self.frame = None
        self.run_.wait_title(self.title())
        self.check_playing(k=3)
        self.press("ctrl+Up")
        self.press("ctrl+shift+Left")
        self.check_playing(k=3)
        self.check_export()
        self.assertEqual(H.own_lines(self.run_.stderr), H.STARTED + H.saving_lines(offsets=self.offsets, shifts=self.shifts))

    def test_parts_pushed_past_the_edge_are_clipped(self):
        self.pause()
        # The feet down 62 pixels in the frame held: 5 of their rows show.
        self.press("shift+Tab")
        keys = ["ctrl+Down", "ctrl+KP_Down"] * 31
        self.run_.keys(*keys)
        self.shifts[(self.frame, "feet")] = (0, 62)
        self.run_.wait_title(self.title())
        self.check_window()
        # The left arm 40 pixels left in every frame: its left end is cut off.
        self.press("Tab")
        self.press("Tab")
        self.run_.keys(*["ctrl+shift+Left", "ctrl+shift+KP_Left"] * 20)
        for i in range(8):
            self.shifts[(i, "arm-l")] = (-40, 0)
        self.run_.wait_title(self.title())
        self.check_window()
        self.check_export()

    def test_undo_and_redo_through_a_mixed_history(self):
        self.pause()
        # Nothing to undo or redo yet: nothing happens, nothing is printed.
        for key in ("ctrl+z", "ctrl+y", "ctrl+shift+z"):
            self.run_.keys(key)
        # Each change below is one step; the state after each is kept.
        states = [self.state()]
        # Taken as it changes on disk, and by L again (one step between them).
        with open(os.path.join(self.dir, "out-placement.txt"), "w") as f:
            f.write("body +2 -1  arms -3  face +1  w -2\n")
        taken = "Placement from out-placement.txt: body +2 -1  arms -3  face +1  w -2\n"
        self.run_.wait_stderr(H.STARTED + taken)
        self.run_.keys("l")
        self.offsets = dict(bgoffx=2, bgoffy=-1, armoffy=-3, faceoffy=1, armw=-2)
        self.run_.wait_title(self.title())
        states.append(self.state())
        for key in ("Tab", "ctrl+Left", "Page_Up", "ctrl+shift+Down", "shift+w", "Tab",
                    "ctrl+KP_Up", "End"):
            self.press(key)
            if key != "Tab":   # choosing a part changes no placement
                states.append(self.state())
        self.check_window()
        # Undo each step back to the start, with either Ctrl; one more does nothing.
        undo = ["ctrl+z", "Control_R+z"]
        for n in range(len(states) - 1, 0, -1):
            self.restore(states[n - 1])
            self.run_.keys(undo[n % 2])
            self.run_.wait_title(self.title())
            self.check_window()
        self.run_.keys("ctrl+z")
        # Redo them all, by Ctrl+Y and Ctrl+Shift+Z in turn; one more does nothing.
        redo = ["ctrl+y", "ctrl+shift+z"]
        for n in range(1, len(states)):
            self.restore(states[n])
            self.run_.keys(redo[n % 2])
            self.run_.wait_title(self.title())
        self.check_window()
        self.run_.keys("ctrl+y")
        # Two back, Ctrl alone pressed, then a new change: the redo is gone.
        for key in ("ctrl+z", "Control_R+z"):
            self.run_.keys(key)
        self.restore(states[-3])
        self.run_.wait_title(self.title())
        self.run_.keys("Control_L")
        self.restore(states[-2])
        self.run_.keys("ctrl+y")
        self.run_.wait_title(self.title())
        self.press("KP_Left")
        self.run_.keys("ctrl+shift+z")
        self.run_.keys("ctrl+y")
        # The undo leaves the exported files, the onion skin, the zoom, the
        # pause and the part chosen as they are; playing, it shows on the next frame.
        self.check_export()
        exported = dict(self.offsets)
        exported_shifts = dict(self.shifts)
        before = H.file_id(os.path.join(self.dir, "out00.bmp"))
        self.onion = True
        self.press("o")
        self.run_.keys("plus")
        H.wait_until(lambda: self.run_.geometry() == (256, 256), what="a 2x window")
        self.run_.keys("ctrl+z")
        self.restore(states[-2])
        self.run_.wait_title(self.title())
        self.check_window(k=2)
        self.onion = False
        self.press("o")
        self.run_.keys("space")
        self.frame = None
        self.run_.wait_title(self.title())
        self.run_.keys("ctrl+z")
        self.restore(states[-3])
        self.run_.wait_title(self.title())
        self.check_playing(k=2)
        self.assertEqual(H.file_id(os.path.join(self.dir, "out00.bmp")), before)
        self.assertEqual(self.run_.geometry(), (256, 256))
        # Nothing printed but the placement taken, by the change and by L, and the export's lines.
        self.assertEqual(H.own_lines(self.run_.stderr),
                         H.STARTED + taken + taken + H.saving_lines(offsets=exported, shifts=exported_shifts))

    def state(self):
        return dict(self.offsets), dict(self.shifts)

    def restore(self, state):
        self.offsets, self.shifts = dict(state[0]), dict(state[1])


if __name__ == "__main__":
    unittest.main(verbosity=2)
