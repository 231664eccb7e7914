"""What an export hands to game engines, end to end: after real key presses
and Print Screen the sheet, its data file and the animated preview are read
back by ImageMagick and Python's json and agree pixel for pixel with the
frames; a frame of more colours than a GIF holds costs only the preview;
every file an export writes is on disk before it is renamed into place."""
import os
import re
import signal
import subprocess
import tempfile
import unittest

import harness as H

KEYS = ("KP_6", "KP_2", "KP_6", "KP_9", "w", "KP_1")
OFFSETS = dict(H.ZERO, bgoffx=2, bgoffy=1, armoffy=-1, faceoffy=1, armw=-1)
EXPORTED = ["out%02d.bmp" % n for n in range(8)] + list(H.HANDOVER) + ["out-placement.txt"]


def palette_figure(colours):
    """A figure whose frame 3 is a 16 x 16 square of that many colours besides
    magenta (the rest of it magenta), every other frame one colour; the other
    parts are single magenta pixels, so they draw nothing."""
    dot = [[H.MAGENTA]]
    square = [[(k, 100, 0) if k < colours else H.MAGENTA for k in range(16 * y, 16 * y + 16)]
              for y in range(16)]
    figure = {"body": dot, "legs": [[[(10, 100, 0)]]] * 8}
    figure["legs"][3] = square
    for part in H.PARTS[1:]:
        figure[part] = [dot] * 8
    return figure


class Handover(unittest.TestCase):
    def start(self, figure=None):
        """The program on figure (the fixture figure if None) under an Xvfb of
        its own, in a fresh folder; waits for its window."""
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.figure = figure or H.fixture_figure()
        body = H.write_figure(self.dir, self.figure)
        self.run_ = H.Tumblix([body], self.dir, self.xvfb.display)
        self.addCleanup(self.run_.stop)
        self.expected_err = self.run_.wait_stderr(H.LOADED)
        self.run_.find_window()

    def export(self, keys=(), offsets=None, causes=None):
        """Presses keys and Print; waits for the export's lines, the last
        printed once every file is in place."""
        self.run_.keys(*keys, "Print")
        self.expected_err += H.saving_lines(offsets=offsets, causes=causes)
        self.assertEqual(self.run_.wait_stderr(self.expected_err), self.expected_err)

    def frames(self, offsets=None):
        """The eight frames as the BMP files hold them, in frame order,
        checked against the composition first."""
        frames = [H.read_bmp(os.path.join(self.dir, "out%02d.bmp" % (7 - i)))[5] for i in range(8)]
        for i, frame in enumerate(frames):
            self.assertEqual(H.diff(frame, H.compose(self.figure, i, offsets)), "", "frame %d" % i)
        return frames

    def test_sheet_data_and_preview_hold_the_frames(self):
        self.start()
        self.export(KEYS, OFFSETS)
        self.assertEqual(H.handover_faults(self.dir, self.frames(OFFSETS)), [])
        # A second export replaces all three with the frames it made.
        self.export(("KP_4",), dict(OFFSETS, bgoffx=1))
        self.assertEqual(H.handover_faults(self.dir, self.frames(dict(OFFSETS, bgoffx=1))), [])
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["body.bmp", "seq"] + EXPORTED))

    def test_a_gif_holds_255_colours_besides_magenta(self):
        # (colours in frame 3, what the preview's lines say after its Saving line)
        cases = [
            (255, None),
            (256, "frame 3 has 256 colours; a GIF holds 255"),
        ]
        for colours, cause in cases:
            with self.subTest(colours=colours):
                self.start(palette_figure(colours))
                self.export(causes=cause and {H.PREVIEW: cause})
                names = H.HANDOVER if cause is None else (H.SHEET, H.SHEET_DATA)
                self.assertEqual(H.handover_faults(self.dir, self.frames(), names), [])
                self.assertEqual(sorted(os.listdir(self.dir)),
                                 sorted(["body.bmp", "seq"] + [name for name in EXPORTED
                                                               if cause is None or name != H.PREVIEW]))
                self.run_.close()
                self.assertEqual(self.run_.wait(), (0, self.expected_err))
                self.doCleanups()

    def test_every_file_is_synced_before_its_rename(self):
        self.start()
        trace = os.path.join(self.dir, "trace")
        strace = subprocess.Popen(
            [H.tool("strace"), "-f", "-y", "-o", trace, "-p", str(self.run_.proc.pid),
             "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(H.stop_process, strace)
        strace.stderr.readline()   # "strace: Process N attached": it watches from here on
        self.export()
        strace.send_signal(signal.SIGINT)
        strace.wait(H.DEFAULT_TIMEOUT)
        with open(trace) as f:
            calls = f.read()
        synced, renamed = set(), []
        for line in calls.splitlines():
            fsync = re.search(r"\bf(?:data)?sync\(\d+<(.*)>\)\s+= 0$", line)
            if fsync:
                synced.add(os.path.basename(fsync.group(1)))
            rename = re.search(r'\brename(?:at2?)?\((?:[^,]*, )?"([^"]*)", (?:[^,]*, )?"([^"]*)"', line)
            if rename:
                source, target = os.path.basename(rename.group(1)), rename.group(2)
                self.assertIn(source, synced, "%s renamed to %s before it was synced" % (source, target))
                renamed.append(target)
        self.assertEqual(sorted(renamed), sorted(EXPORTED), calls)


if __name__ == "__main__":
    unittest.main(verbosity=2)
