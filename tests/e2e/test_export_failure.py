"""Exports that cannot be written: the "Couldn't save" lines, the other files
still written, earlier good files kept, no temporary file left, and the
program playing on."""
import os
import resource
import signal
import unittest

import harness as H

NAMES = ["out%02d.bmp" % n for n in range(8)]


def ignore_sigxfsz():
    # A write past RLIMIT_FSIZE then fails with EFBIG instead of killing the
    # program, as on a full disk.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


class ExportFailure(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self, preexec_fn=ignore_sigxfsz)
        self.expected_err = H.STARTED

    def export(self, *keys, failed=()):
        """Presses keys then Print; checks the export's lines, with a
        "Couldn't save" line after each file in failed."""
        last = os.path.join(self.dir, "out00.bmp")   # written last
        before = H.file_id(last)
        self.run_.keys(*keys, "Print")
        self.expected_err += H.saving_lines(failed)
        self.assertEqual(self.run_.wait_stderr(self.expected_err), self.expected_err)
        if 0 not in failed:
            H.wait_replaced(last, before)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def assert_frame(self, n, offsets):
        """outNN.bmp holds frame 7 - n composed with offsets."""
        pixels = H.read_bmp(os.path.join(self.dir, "out%02d.bmp" % n))[5]
        self.assertEqual(H.diff(pixels, H.compose(self.figure, 7 - n, offsets)), "",
                         "out%02d.bmp" % n)

    def assert_entries(self, names):
        """The directory holds the figure and names: no temporary file."""
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(["body.bmp", "seq"] + names))

    def test_directory_in_the_way(self):
        os.mkdir(os.path.join(self.dir, "out03.bmp"))
        self.export(failed=(3,))
        for n in range(8):
            if n != 3:
                self.assert_frame(n, H.ZERO)
        self.assertEqual(os.listdir(os.path.join(self.dir, "out03.bmp")), [])
        self.assert_entries(NAMES)

        # Still running: once the way is clear, the next export writes all eight.
        os.rmdir(os.path.join(self.dir, "out03.bmp"))
        self.export("KP_6")
        for n in range(8):
            self.assert_frame(n, dict(H.ZERO, bgoffx=1))
        self.assert_entries(NAMES)

    def test_failed_rewrite_keeps_good_files(self):
        self.export()
        good = {name: self.read(name) for name in NAMES}

        # No room for a whole file: every write fails, as on a full disk.
        pid = self.run_.proc.pid
        _, hard = resource.prlimit(pid, resource.RLIMIT_FSIZE)
        resource.prlimit(pid, resource.RLIMIT_FSIZE, (4096, hard))
        self.export("KP_2", failed=range(8))
        for name in NAMES:
            self.assertEqual(self.read(name), good[name], name)
        self.assert_entries(NAMES)

        resource.prlimit(pid, resource.RLIMIT_FSIZE, (hard, hard))
        self.export()
        for n in range(8):
            self.assert_frame(n, dict(H.ZERO, bgoffy=1))
        self.assert_entries(NAMES)
        self.assertTrue(self.run_.alive())


if __name__ == "__main__":
    unittest.main(verbosity=2)
