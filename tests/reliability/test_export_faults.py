"""Export faults: a working directory that cannot be written, a directory
where a file should go, ten exports in a burst. Nothing written earlier is
lost, no temporary file is left, and the program plays on and ends normally."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as H  # noqa: E402

NAMES = ["out%02d.bmp" % n for n in range(8)]


def lock(directory):
    """Makes directory unwritable, even for root where the file system allows
    (chattr +i); True if it worked."""
    if os.geteuid() == 0:
        if subprocess.run(["chattr", "+i", directory], capture_output=True).returncode != 0:
            return False
    else:
        os.chmod(directory, 0o555)
    try:
        with open(os.path.join(directory, ".probe"), "wb"):
            pass
    except OSError:
        return True
    os.remove(os.path.join(directory, ".probe"))
    unlock(directory)
    return False


def unlock(directory):
    if os.geteuid() == 0:
        subprocess.run(["chattr", "-i", directory], check=True)
    else:
        os.chmod(directory, 0o755)


class ExportFaults(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self)
        self.expected_err = H.STARTED

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def frame_is(self, n, offsets):
        """Whether outNN.bmp holds frame 7 - n composed with offsets."""
        try:
            pixels = H.read_bmp(self.path("out%02d.bmp" % n))[5]
        except FileNotFoundError:
            return False
        return H.diff(pixels, H.compose(self.figure, 7 - n, offsets)) == ""

    def export(self, *keys, failed=(), exports=1, offsets=None):
        """Presses keys and Print, exports times over; waits for the lines of
        every export and, unless out00.bmp fails, for it to hold the last."""
        presses = []
        for _ in range(exports):
            presses += list(keys) + ["Print"]
        self.run_.keys(*presses)
        self.expected_err += H.saving_lines(failed) * exports
        self.assertEqual(self.run_.wait_stderr(self.expected_err), self.expected_err)
        if 0 not in failed:
            H.wait_until(lambda: self.frame_is(0, offsets), what="out00.bmp of the last export")

    def assert_entries(self, names):
        """The directory holds the figure and names: no temporary file."""
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(["body.bmp", "seq"] + names))

    def assert_plays_and_ends(self):
        """The window is still there, its picture still changes, and closing
        it ends the run with status 0 and nothing more on stderr."""
        self.assertEqual(self.run_.find_window(), self.run_.window)
        first = self.run_.screenshot()
        H.wait_until(lambda: self.run_.screenshot() != first, what="the next frame on screen")
        self.run_.close()
        self.assertEqual(self.run_.wait(), (0, self.expected_err))

    def test_unwritable_directory(self):
        self.export(offsets=H.ZERO)
        good = {name: self.read(name) for name in NAMES}
        if not lock(self.dir):
            self.skipTest("no way to make a directory unwritable here")
        self.addCleanup(lambda: os.path.exists(self.dir) and unlock(self.dir))

        self.export("KP_6", failed=range(8))
        for name in NAMES:
            self.assertEqual(self.read(name), good[name], name)
        self.assert_entries(NAMES)

        unlock(self.dir)
        self.export("KP_2", offsets=dict(H.ZERO, bgoffx=1, bgoffy=1))
        for n in range(8):
            self.assertTrue(self.frame_is(n, dict(H.ZERO, bgoffx=1, bgoffy=1)), NAMES[n])
        self.assert_entries(NAMES)
        self.assert_plays_and_ends()

    def test_ten_exports_in_a_burst(self):
        os.mkdir(self.path("out05.bmp"))
        # Each export moves the body one more pixel; the files hold the tenth.
        moved = dict(H.ZERO, bgoffx=10)
        self.export("KP_6", failed=(5,), exports=10, offsets=moved)
        for n in range(8):
            if n != 5:
                self.assertTrue(self.frame_is(n, moved), NAMES[n])
        self.assertEqual(os.listdir(self.path("out05.bmp")), [])
        self.assert_entries(NAMES)

        os.rmdir(self.path("out05.bmp"))
        self.export("KP_4", offsets=dict(moved, bgoffx=9))
        for n in range(8):
            self.assertTrue(self.frame_is(n, dict(moved, bgoffx=9)), NAMES[n])
        self.assert_entries(NAMES)
        self.assert_plays_and_ends()


if __name__ == "__main__":
    unittest.main(verbosity=2)
