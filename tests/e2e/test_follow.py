"""The placement file followed on disk: two windows on one figure, each
taking what the other saves as soon as it lands and saving on top of it; a
hand edit saved as editors save (a new file renamed over the old) taken the
same way, as one step of the undo history; one that does not read said once
and kept, each window's placement kept beside it at the close; a run's own
saves taken for nothing. With the kernel's notices and
with the looks twice a second that stand in for them where it has none."""
import os
import shutil
import tempfile
import unittest

import harness as H

FILE = "out-placement.txt"
TAKEN = "Placement from %s: %s\n"


def editor_save(path, data):
    """Written to a new file beside it, then renamed over it, as editors save."""
    with open(path + ".swp", "wb") as f:
        f.write(data)
    os.rename(path + ".swp", path)


class Follow(unittest.TestCase):
    def window(self, env):
        """A run in the test's folder, its window found by a title no other has."""
        run = H.Tumblix(["body.bmp"], self.dir, self.xvfb.display, env=env)
        self.addCleanup(run.stop)
        run.wait_stderr(H.LOADED)
        run.find_window()
        run.keys("o")   # its title now "Tumblix  onion": the next window's is "Tumblix"
        run.wait_title("Tumblix  onion")
        return run

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()

    def test_two_windows_and_an_editor(self):
        modes = (("the kernel's notices", {}), ("the looks", {"TUMBLIX_NO_INOTIFY": "1"}))
        for mode, env in modes:
            with self.subTest(mode):
                self.follow(env)
                self.doCleanups()

    def follow(self, env):
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        self.dir = tempfile.mkdtemp(prefix="tumblix-follow-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.path = os.path.join(self.dir, FILE)
        H.write_figure(self.dir, H.fixture_figure())
        b = self.window(env)
        a = self.window(env)
        said = {a: H.STARTED, b: H.STARTED}

        def expect(run, line=""):
            said[run] += line
            self.assertEqual(run.wait_lines(said[run]), said[run])

        # A moves the body; B, started before, takes it as A's save lands.
        a.keys("KP_6", "Right", "KP_6")
        body3 = dict(bgoffx=3)
        expect(b, TAKEN % (FILE, H.placement_text(body3)))
        b.wait_title("Tumblix  onion  " + H.placement_text(body3))
        # A key in B saves on top of A's change, and A takes that in turn.
        b.keys("Page_Up")
        arms = dict(bgoffx=3, armoffy=-1)
        expect(a, TAKEN % (FILE, H.placement_text(arms)))
        self.assertEqual(self.read(), (H.placement_text(arms) + "\n").encode())

        # Ctrl+Z in B: first its own key, then what it took, back to what it
        # showed before; each state saved by B and taken by A.
        steps = (("ctrl+z", body3), ("ctrl+shift+z", arms), ("ctrl+z", body3), ("Control_R+z", H.ZERO),
                 ("ctrl+y", body3), ("ctrl+shift+z", arms))
        for key, offsets in steps:
            b.keys(key)
            shown = "  " + H.placement_text(offsets) if offsets != H.ZERO else ""
            b.wait_title("Tumblix  onion" + shown)
            expect(a, TAKEN % (FILE, H.placement_text(offsets)))

        # A hand edit saved as editors save, with a comment: both take it.
        hand = b"# hero\nbody 1 2  w -1  # by hand\nframe 3  face 0 1\n"
        editor_save(self.path, hand)
        line = TAKEN % (FILE, H.placement_text(dict(bgoffx=1, bgoffy=2, armw=-1)) + "  frames 3")
        for run in (a, b):
            expect(run, line)
        # One that does not read: said once by each, kept through a key and the close.
        bad = hand.replace(b"w -1", b"w one")
        editor_save(self.path, bad)
        refused = "Couldn't read %s: line 2: expected a number after \"w\"\n" % FILE
        for run in (a, b):
            expect(run, refused)
        before = os.stat(self.path)
        b.keys("KP_2")
        b.wait_title("Tumblix  onion  " + H.placement_text(dict(bgoffx=1, bgoffy=3, armw=-1)) + "  (not saved)")
        # Each close keeps its window's placement beside the file, the second
        # never over the first's.
        why = refused.split(": ", 1)[1][:-1]
        for run, name, offsets in ((b, "out-placement-unsaved.txt", dict(bgoffx=1, bgoffy=3, armw=-1)),
                                   (a, "out-placement-unsaved-2.txt", dict(bgoffx=1, bgoffy=2, armw=-1))):
            run.close()
            kept = "%s can't be read (%s); the placement is kept in %s\n" % (FILE, why, name)
            self.assertEqual(run.wait(), (0, said[run] + kept))
            with open(os.path.join(self.dir, name)) as f:
                self.assertEqual(f.read(), H.placement_text(offsets) + "\nframe 3  face +0 +1\n")
        after = os.stat(self.path)
        self.assertEqual((self.read(), after.st_ino, after.st_mtime_ns),
                         (bad, before.st_ino, before.st_mtime_ns))


if __name__ == "__main__":
    unittest.main(verbosity=2)
