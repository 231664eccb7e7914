"""Held keys, end to end: a key held down counts once however long it is
held, playing and paused, with the machine busy, on each SDL library the
suite runs on; + and - zoom one step, though the window is resized while
the key is still down."""
import re
import time
import unittest

import harness as H

# The server repeats a held key after 100 ms, every 10 ms: each hold below
# sends some twenty repeats, as many as a second held at the usual 25 a second;
# the first key is held for two seconds, some two hundred repeats.
REPEAT = ("-ardelay", "100", "-arinterval", "10")
HOLD = 0.3   # seconds each key is held: what is tested, not a wait
LONG_HOLD = 2.0

# Each key held down in turn, in one run, and what must follow once it is
# let go: the window's title and its zoom. {0} is the frame the pause holds,
# {1} the one after it. Each row is chosen so that a second count would show
# (a toggle, such as Space, shows a second count but not a third) or spoil a later row.
BODY = "  body %+d %+d  arms +0  face +0  w %+d"
HELD = (
    ("KP_Up", "Tumblix" + BODY % (0, -1, 0), 1, LONG_HOLD),  # tuning keys
    ("w", "Tumblix" + BODY % (0, -1, -1), 1),
    ("shift+w", "Tumblix" + BODY % (0, -1, 0), 1),
    ("ctrl+z", "Tumblix" + BODY % (0, -1, -1), 1),           # undo, undo, redo
    ("ctrl+z", "Tumblix" + BODY % (0, -1, 0), 1),
    ("ctrl+y", "Tumblix" + BODY % (0, -1, -1), 1),
    ("plus", "Tumblix" + BODY % (0, -1, -1), 2),             # zoom
    ("KP_Add", "Tumblix" + BODY % (0, -1, -1), 3),
    ("minus", "Tumblix" + BODY % (0, -1, -1), 2),
    ("space", "Tumblix  frame {0}" + BODY % (0, -1, -1), 2),   # paused from here on
    ("period", "Tumblix  frame {1}" + BODY % (0, -1, -1), 2),
    ("comma", "Tumblix  frame {0}" + BODY % (0, -1, -1), 2),
    ("bracketright", "Tumblix  frame {0}  110 ms" + BODY % (0, -1, -1), 2),   # durations
    ("bracketleft", "Tumblix  frame {0}" + BODY % (0, -1, -1), 2),
    ("shift+bracketleft", "Tumblix  frame {0}  90 ms" + BODY % (0, -1, -1), 2),
    ("shift+bracketright", "Tumblix  frame {0}" + BODY % (0, -1, -1), 2),
    ("Tab", "Tumblix  frame {0}  [legs +0 +0]" + BODY % (0, -1, -1), 2),
    ("ctrl+Up", "Tumblix  frame {0}  [legs +0 -1]" + BODY % (0, -1, -1), 2),
    ("ctrl+shift+Left", "Tumblix  frame {0}  [legs -1 -1]" + BODY % (0, -1, -1), 2),
    ("KP_Up", "Tumblix  frame {0}  [legs -1 -1]" + BODY % (0, -2, -1), 2),
    ("ctrl+z", "Tumblix  frame {0}  [legs -1 -1]" + BODY % (0, -1, -1), 2),
    ("KP_Add", "Tumblix  frame {0}  [legs -1 -1]" + BODY % (0, -1, -1), 3),
    ("space", "Tumblix  [legs]" + BODY % (0, -1, -1), 3),    # playing again
    ("g", "Tumblix  [legs]  ground checks" + BODY % (0, -1, -1), 3),
)


class Held(unittest.TestCase):
    def setUp(self):
        # A screen with room for 3x and more: a second step of + shows.
        H.play_fixture(self, screen="1024x768", xvfb_args=REPEAT)
        self.frame = None   # the frame the pause holds, once the title has said it
        self.run_.focus()
        H.busy(self)

    def hold(self, key, seconds=HOLD):
        self.run_.xdotool("keydown", key)
        time.sleep(seconds)
        self.run_.xdotool("keyup", key)

    def expect(self, key, title, zoom):
        """Waits for the title and the zoom after key; the frame paused at is
        read from the first title that names it."""
        if "{" not in title:
            self.frame = None
        elif self.frame is None:
            pattern = re.escape(title).replace(r"\{0\}", "([0-7])")
            got = self.wait(lambda: re.fullmatch(pattern, self.run_.title()[0] or ""), key, title)
            self.frame = int(got.group(1))
        if self.frame is not None:
            title = title.format(self.frame, (self.frame + 1) % 8)
        size = (H.WIN * zoom, H.WIN * zoom)
        self.wait(lambda: self.run_.title()[0] == title and self.run_.geometry() == size,
                  key, "%r at %dx" % (title, zoom))

    def wait(self, cond, key, want):
        try:
            return H.wait_until(cond, timeout=5)
        except TimeoutError:
            self.fail("after %s held: the title is %r at %r; want %s"
                      % (key, self.run_.title()[0], self.run_.geometry(), want))

    def test_each_key_held_counts_once(self):
        for key, title, zoom, *seconds in HELD:
            self.hold(key, *seconds)
            self.expect(key, title, zoom)
        # One key more, pressed once: any count of the last key held still to
        # come would come before it.
        self.run_.keys("End")
        self.expect("End", HELD[-1][1].replace("face +0", "face +1"), HELD[-1][2])
        self.assertEqual(self.run_.stderr, H.STARTED)


if __name__ == "__main__":
    unittest.main(verbosity=2)
