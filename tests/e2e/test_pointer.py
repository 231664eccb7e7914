"""The pointer, end to end with real pointer events: a left click chooses the
part on top under it (or none, on the ground), a drag moves it so that the
pixel pressed stays under the pointer (paused in the frame on show, with
Shift held at the press or while playing in every frame), at 1x and 3x; one
drag is one undo step and a click without motion none; the chosen part's
outline on the window, pixel for pixel, at 1x and 2x on every ground, and
never in an export or the onion skin; the wheel zooms."""
import os
import re
import tempfile
import time
import unittest

import harness as H
import test_tune
from test_play import near, onion

GROUNDS = ("magenta", "checks", "black", "white")   # as G shows them


def masks(figure, i, shifts):
    return H.part_pixels(figure, i, shifts=shifts)


def on_top(drawn, part):
    """The pixels where part is the last drawn, those over another part first."""
    above = set().union(*drawn[part + 1:])
    top = drawn[part] - above
    under = set().union(*drawn[:part])
    return sorted(top & under) + sorted(top - under)


def ground_pixel(name, x, y):
    """The window's ground at frame pixel (x, y): checks of 8 pixels, white top left."""
    if name == "checks":
        return (255, 255, 255) if (x // 8 + y // 8) % 2 == 0 else (204, 204, 204)
    return {"magenta": H.MAGENTA, "black": (0, 0, 0), "white": (255, 255, 255)}[name]


class Pointer(unittest.TestCase):
    # What a run must show, worked out as test_tune's keys do.
    frames = test_tune.Tune.frames
    title = test_tune.Tune.title
    check_export = test_tune.Tune.check_export
    pause = test_tune.Tune.pause
    press = test_tune.Tune.press
    step_frame = test_tune.Tune.step_frame

    def setUp(self):
        H.play_fixture(self)
        self.offsets = dict(H.ZERO)
        self.shifts = {}
        self.chosen = None
        self.frame = None
        self.onion = False
        self.exports = 0
        self.k = 1

    def shown(self, i, ground="magenta"):
        """The window at k times showing frame i on ground, the chosen part outlined."""
        frame = [[px if px != H.MAGENTA else ground_pixel(ground, x, y) for x, px in enumerate(row)]
                 for y, row in enumerate(self.frames()[i])]
        chosen = None if self.chosen is None else masks(self.figure, i, self.shifts)[self.chosen]
        return H.outlined(frame, self.k, chosen)

    def check_window(self, ground="magenta"):
        """Paused: the window shows the frame held and the outline, exactly."""
        want = self.shown(self.frame, ground)
        try:
            H.wait_until(lambda: self.run_.screenshot()[2] == want, timeout=5, what="the picture")
        except TimeoutError:
            self.fail(H.diff(self.run_.screenshot()[2], want))

    def check_playing(self):
        """Playing: three different frames come by, each exactly, outline and all."""
        shown, seen = [self.shown(i) for i in range(8)], set()
        def look():
            got = self.run_.screenshot()[2]
            seen.update(i for i, f in enumerate(shown) if f == got)
            return len(seen) >= 3
        H.wait_until(look, what="three of the frames at %dx" % self.k)

    def pointer(self, *args):
        """xdotool's pointer commands, the window's pixels counted from its corner."""
        self.run_.xdotool(*args)

    def at(self, x, y):
        return ("mousemove", "--window", self.run_.window, x, y)

    def click(self, x, y):
        """A click at figure pixel (x, y) without motion: chooses what lies there."""
        k = self.k
        self.pointer(*self.at(k * x + k - 1, k * y), "click", 1)
        drawn = masks(self.figure, self.frame, self.shifts)
        self.chosen = next((p for p in range(5, -1, -1) if (x, y) in drawn[p]), None)
        self.run_.wait_title(self.title())

    def drag(self, part, start, dx, dy, shift=False):
        """Presses on figure pixel start (at its block's bottom right corner),
        moves by way of two points to (dx, dy) figure pixels on (its top
        left corner), lets go; works out the shifts the drag must leave."""
        k, (x, y) = self.k, start
        path = [(x + dx // 2, y), (x + dx + 3, y + dy - 2), (x + dx, y + dy)]
        moves = [a for p in path for a in self.at(k * p[0], k * p[1])]
        if shift:
            self.run_.keydown("Shift_L")
        self.pointer(*self.at(k * x + k - 1, k * y + k - 1), "mousedown", 1, *moves, "mouseup", 1)
        self.chosen = H.PART_NAMES.index(part)
        for i in (range(8) if shift or self.frame is None else [self.frame]):
            sx, sy = self.shifts.get((i, part), (0, 0))
            self.shifts[(i, part)] = (sx + dx, sy + dy)
        # Shift counts as the program finds it when it comes to the press:
        # it is let go once the program has answered the drag.
        self.run_.wait_title(self.title())
        if shift:
            self.run_.keyup("Shift_L")

    def zoom(self, *wheel, k):
        """Turns the wheel over the window: 4 up, 5 down; waits for k times."""
        self.pointer(*self.at(5, 5), *[a for b in wheel for a in ("click", b)])
        H.wait_until(lambda: self.run_.geometry() == (H.WIN * k, H.WIN * k),
                     what="a %dx window" % k)
        self.k = k

    def placement_file(self):
        """The shifts the placement file holds, read with a parser of its own:
        lines "frame N  part +dx +dy  part ..." after the offsets' line."""
        found = {}
        path = os.path.join(self.dir, "out-placement.txt")
        if not os.path.exists(path):
            return None
        with open(path) as f:
            for line in f:
                m = re.match(r"frame (\d)  (.*)", line.strip())
                if m:
                    for part, dx, dy in re.findall(r"(\S+) ([+-]\d+) ([+-]\d+)", m.group(2)):
                        if (int(dx), int(dy)) != (0, 0):
                            found[(int(m.group(1)), part)] = (int(dx), int(dy))
        return found

    def check_placement_file(self):
        want = {key: v for key, v in self.shifts.items() if v != (0, 0)}
        H.wait_until(lambda: self.placement_file() == want, what="the placement file %s" % want)

    # ------------------------------------------------ the tests

    def test_clicks_choose_the_part_on_top_and_the_ground_none(self):
        self.pause()
        drawn = masks(self.figure, self.frame, self.shifts)
        for part in (3, 0, 4, 1, 5, 2):   # body, legs, face, arm-l, feet, arm-r
            with self.subTest(H.PART_NAMES[part]):
                self.click(*on_top(drawn, part)[0])
                self.assertEqual(self.chosen, part)
        # The ground: none chosen, and Ctrl with an arrow moves nothing.
        self.click(0, 0)
        self.assertIsNone(self.chosen)
        self.press("ctrl+Left")
        self.check_window()
        self.assertTrue(self.run_.alive())

    def test_drags_move_parts_at_1x_and_3x(self):
        # (zoom, paused, Shift at the press, part, dx, dy)
        cases = ((1, True, False, "body", 5, -2), (1, True, True, "arm-r", -4, 3),
                 (1, False, False, "feet", 2, -3), (3, True, False, "face", -2, 4),
                 (3, True, True, "legs", 6, 1), (3, False, False, "arm-l", -3, -5))
        for k, paused, shift, part, dx, dy in cases:
            with self.subTest("%s at %dx, %s%s" % (part, k, "paused" if paused else "playing",
                                                   " with Shift" if shift else "")):
                while k != self.k:
                    self.zoom(4, k=self.k + 1)
                if paused and self.frame is None:
                    self.pause()
                elif not paused and self.frame is not None:
                    self.run_.keys("space")
                    self.frame = None
                p = H.PART_NAMES.index(part)
                frames = [self.frame] if paused else range(8)
                spots = set.intersection(*(set(on_top(masks(self.figure, i, self.shifts), p))
                                           for i in frames))
                self.assertTrue(spots, "no pixel where %s is on top in every frame" % part)
                self.drag(part, min(spots), dx, dy, shift=shift)
                if paused:
                    self.check_window()
                else:
                    self.check_playing()
                self.check_placement_file()   # saved as it goes
        self.check_export()
        self.check_placement_file()

    def test_a_drag_is_one_undo_step_and_a_click_none(self):
        self.pause()
        body = on_top(masks(self.figure, self.frame, self.shifts), 3)[0]
        self.click(*body)
        self.press("ctrl+Left")
        one_key = dict(self.shifts)
        # Shift pressed during the drag is not Shift at the press.
        k, (x, y) = self.k, body
        self.pointer(*self.at(x, y), "mousedown", 1, *self.at(x + 2, y + 1), *self.at(x + 4, y - 1))
        self.shifts[(self.frame, "body")] = (-1 + 4, -1)
        self.run_.wait_title(self.title())   # the press answered before Shift goes down
        self.run_.keydown("Shift_L")
        self.pointer(*self.at(x + 6, y + 3), *self.at(x + 7, y + 2), "mouseup", 1)
        self.run_.keyup("Shift_L")
        self.shifts[(self.frame, "body")] = (-1 + 7, 2)
        self.run_.wait_title(self.title())
        dragged = dict(self.shifts)
        self.click(x + 6, y + 2)   # the pixel pressed, where it is now: no step
        for key, state in (("ctrl+z", one_key), ("Control_R+z", {}), ("ctrl+y", one_key),
                           ("ctrl+shift+z", dragged)):
            self.shifts = dict(state)
            self.run_.keys(key)
            self.run_.wait_title(self.title())
            self.check_window()
        self.check_placement_file()

    def test_a_wheel_turn_ends_a_drag(self):
        """At 3x, paused: arm-r dragged 6 pixels right, the wheel turned down,
        the pointer 2 pixels further, the release. The drag ended at the wheel
        with the 6 it moved, one undo step; the window is 2x and the rest of
        the drag, at the new zoom, moves nothing."""
        self.zoom(4, 4, k=3)
        self.pause()
        k, (x, y) = self.k, min(on_top(masks(self.figure, self.frame, self.shifts), H.PART_NAMES.index("arm-r")))
        self.pointer(*self.at(k * x + 1, k * y + 1), "mousedown", 1, *self.at(k * (x + 3) + 1, k * y + 1),
                     *self.at(k * (x + 6) + 1, k * y + 1))
        self.chosen = H.PART_NAMES.index("arm-r")
        self.shifts[(self.frame, "arm-r")] = (6, 0)
        self.run_.wait_title(self.title())
        self.pointer("click", 5)   # where the pointer is: a move would be part of the drag
        H.wait_until(lambda: self.run_.geometry() == (H.WIN * 2, H.WIN * 2), what="a 2x window")
        self.k = 2
        self.pointer(*self.at(3 * (x + 6) + 1 + 4, 3 * y + 1), "mouseup", 1)
        # Undo and redo after the release: a release that moved the part would show in the redo.
        for key, shift in (("ctrl+z", (0, 0)), ("ctrl+y", (6, 0))):
            self.run_.keys(key)
            self.shifts[(self.frame, "arm-r")] = shift
            self.run_.wait_title(self.title())
        self.check_window()
        self.check_placement_file()

    def test_outline_on_every_ground_and_never_exported(self):
        before = self.export_bytes()
        self.pause()
        while self.frame != 3:   # the legs' frame 3 is wider than the window
            self.step_frame("period")
        drawn = masks(self.figure, 3, self.shifts)
        for k, wheel in ((1, ()), (2, (4,))):
            if wheel:
                self.zoom(*wheel, k=k)
            for part in (2, 0):   # the right arm, half hidden; the legs, cut by the edges
                self.click(*on_top(drawn, part)[0])
                for ground in GROUNDS:
                    with self.subTest("%s at %dx on %s" % (H.PART_NAMES[part], k, ground)):
                        self.check_window(ground)
                    self.run_.keys("g" if self.run_._last_key != "g" else "shift+g")
        # The onion skin behind carries no outline of its own.
        self.onion = True
        self.press("o")
        want = H.outlined(onion(self.frames()[3], self.frames()[2]), 2, drawn[0])
        H.wait_until(lambda: not near(self.run_.screenshot()[2], want), timeout=5,
                     what="the onion skin with one outline")
        self.assertEqual(self.export_bytes(), before)
        # Two quick turns of the wheel are two steps; down one.
        self.zoom(5, k=1)
        self.zoom(4, 4, k=3)
        self.zoom(5, k=2)

    def export_bytes(self):
        """Exports; every file it writes, by name, as bytes."""
        self.check_export()
        names = ["out%02d.bmp" % n for n in range(8)] + list(H.HANDOVER) + ["out-placement.txt"]
        out = {}
        for name in names:
            with open(os.path.join(self.dir, name), "rb") as f:
                out[name] = f.read()
        return out


class PointerAlpha(unittest.TestCase):
    def test_with_alpha_a_click_passes_through_clear_pixels(self):
        # The fixture's face has pixels of alpha 0 that are not magenta: with
        # --alpha they draw nothing, and a click there finds the part below;
        # some of them made faint (alpha 60, under the 128 the BMPs cut at)
        # draw, and a click there finds the face.
        xvfb = H.Xvfb()
        self.addCleanup(xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        figure = H.fixture_figure()
        for image in figure["face"]:
            for y, row in enumerate(image):
                for x, px in enumerate(row):
                    if px[3] == 0 and x % 2 == 0:
                        row[x] = px[:3] + (60,)
        body = H.write_figure(tmp.name, figure)
        run = H.Tumblix([body, "--alpha"], tmp.name, xvfb.display)
        self.addCleanup(run.stop)
        run.wait_stderr(H.LOADED)
        run.find_window()
        run.keys("space")
        frame = int(H.wait_until(lambda: re.match(r"Tumblix  frame ([0-7])", run.title()[0]),
                                 what="a paused title").group(1))
        face = figure["face"][frame]
        h, w = len(face), len(face[0])
        x0, y0 = H.WIN // 2 - w // 2, H.WIN // 2 - h // 2
        drawn = masks(figure, frame, {})
        clear = [(x0 + x, y0 + y) for y in range(h) for x in range(w)
                 if face[y][x][3] == 0 and face[y][x][:3] != H.MAGENTA
                 and (x0 + x, y0 + y) not in drawn[5]]
        self.assertTrue(clear)
        opaque = [p for p in on_top(drawn, 4) if face[p[1] - y0][p[0] - x0][3] == 255]
        below = lambda p: next((k for k in range(3, -1, -1) if p in drawn[k]), None)
        spot = next(p for p in clear if below(p) is not None)
        faint = next(p for p in on_top(drawn, 4) if face[p[1] - y0][p[0] - x0][3] == 60
                     and below(p) is not None)
        for (x, y), part in ((spot, below(spot)), (faint, 4), (opaque[0], 4)):
            run.xdotool("mousemove", "--window", run.window, x, y, "click", 1)
            run.wait_title("Tumblix  frame %d  [%s +0 +0]" % (frame, H.PART_NAMES[part]))


if __name__ == "__main__":
    unittest.main()
