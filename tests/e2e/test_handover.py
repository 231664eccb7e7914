"""What an export hands to game engines, end to end: after real key presses
and Print Screen the sheet, its data file and the animated preview are read
back by ImageMagick and Python's json and agree pixel for pixel with the
frames; a frame of more colours than a GIF holds is approximated in the
preview, magenta still its only transparent colour;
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


def one_part_figure(legs):
    """A figure drawn by its legs alone, the eight frames given; the other
    parts are single magenta pixels, so they draw nothing."""
    dot = [[H.MAGENTA]]
    figure = {"body": dot, "legs": legs}
    for part in H.PARTS[1:]:
        figure[part] = [dot] * 8
    return figure


def square(colours):
    """16 x 16 pixels of that many colours besides magenta (the rest magenta)."""
    return [[(k, 100, 0) if k < colours else H.MAGENTA for k in range(16 * y, 16 * y + 16)]
            for y in range(16)]


# Colours that must stay opaque and exact: white, pale pink and lilac
# (255, g, 255), and those one step from magenta in red or blue.
PALE = [(255, 255, 255), (255, 1, 255), (255, 2, 255), (255, 128, 255), (255, 254, 255),
        (254, 0, 255), (255, 0, 254)]


def painterly(i):
    """100 x 100 pixels of thousands of colours, as soft shading with some
    grain gives, different in each frame i; a magenta hole, and a
    near-magenta edge around it as anti-aliasing leaves."""
    rows = []
    for y in range(100):
        row = []
        for x in range(100):
            d = (x - 50) ** 2 + (y - 50) ** 2
            if d < 40:
                row.append(H.MAGENTA)
            elif d < 70:
                row.append((250 - (x % 3), (y % 4), 250 + (x % 5)))
            else:
                row.append((30 + 2 * x + 3 * i + x * y % 7, 30 + 2 * y + (x ^ y) % 5, 40 + x + y + 2 * i))
        rows.append(row)
    return rows


def approximated(frames):
    """The line after the preview's Saving line when those frames had more
    than 255 colours."""
    if len(frames) == 1:
        return "%s: frame %d has more than 255 colours; its colours are approximated\n" % (
            H.PREVIEW, frames[0])
    return "%s: frames %s have more than 255 colours; their colours are approximated\n" % (
        H.PREVIEW, " ".join(str(i) for i in frames))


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

    def export(self, keys=(), offsets=None, note=""):
        """Presses keys and Print; waits for the export's lines, the last
        printed once every file is in place; note: the line after the
        preview's Saving line."""
        self.run_.keys(*keys, "Print")
        lines = H.saving_lines(offsets=offsets)
        saved = "Saving %s\n" % H.PREVIEW
        self.expected_err += lines.replace(saved, saved + note)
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

    def test_each_frame_its_own_duration(self):
        """Durations from the placement file: the data file gives each
        frame its own, the preview each its delay to the nearest hundredth
        of a second, half up; the frames and the sheet are as ever."""
        self.start()
        durations = (150, 40, 25, 20, 2000, 100, 994, 995)
        with open(os.path.join(self.dir, "out-placement.txt"), "w") as f:
            f.write("body 0 0\n" + "".join("frame %d  ms %d\n" % (i, ms)
                                          for i, ms in enumerate(durations)))
        taken = "Placement from out-placement.txt: %s  frames 0 1 2 3 4 6 7\n" % H.placement_text()
        self.expected_err += taken
        self.run_.wait_stderr(self.expected_err)   # as it changed on disk
        self.run_.keys("l")
        self.expected_err += taken
        self.run_.wait_stderr(self.expected_err)
        self.run_.keys("Print")
        self.expected_err += H.saving_lines().replace(
            "Placement: %s\n" % H.placement_text(), "Placement: %s  frames 0 1 2 3 4 6 7\n" % H.placement_text())
        self.assertEqual(self.run_.wait_stderr(self.expected_err), self.expected_err)
        self.assertEqual(H.handover_faults(self.dir, self.frames(), durations=durations), [])
        self.assertEqual(H.gif_delays(os.path.join(self.dir, H.PREVIEW)), [15, 4, 3, 2, 200, 10, 99, 100])

    def test_palettes_of_every_size(self):
        """A GIF palette holds a power of two of entries, one of them the
        transparent one: frames of counts either side of each size. Up to
        255 colours a frame is exact; 256 are approximated, as that frame's
        line says, and no pixel but magenta is transparent."""
        # (colours in each frame, the frames approximated)
        cases = [
            ((1, 2, 3, 4, 7, 8, 127, 128), ()),
            ((255, 256, 15, 16, 31, 32, 63, 64), (1,)),
        ]
        for counts, rough in cases:
            with self.subTest(counts=counts):
                self.start(one_part_figure([square(n) for n in counts]))
                self.export(note=approximated(rough) if rough else "")
                frames = self.frames()
                self.assertEqual(H.handover_faults(self.dir, frames, approximated=rough), [])
                for i in rough:
                    self.assertLessEqual(max(self.preview_error(frames, i)), 10)
                self.run_.close()
                self.assertEqual(self.run_.wait(), (0, self.expected_err))
                self.doCleanups()

    def test_pale_colours_stay_opaque(self):
        """White and the colours next to magenta are no holes in the sheet or
        the preview."""
        self.start(one_part_figure([[PALE[k:] + PALE[:k]] for k in range(8)]))
        self.export()
        self.assertEqual(H.handover_faults(self.dir, self.frames()), [])

    def test_a_preview_of_thousands_of_colours(self):
        """Painterly frames: each one approximated, within 10 a channel on
        average, magenta exactly transparent and nothing else."""
        self.start(one_part_figure([painterly(i) for i in range(8)]))
        self.export(note=approximated(range(8)))
        frames = self.frames()
        self.assertEqual(H.handover_faults(self.dir, frames, (H.SHEET, H.SHEET_DATA)), [])
        for i in range(8):
            self.assertGreater(len({px for row in frames[i] for px in row}), 5000)
            errors = self.preview_error(frames, i)
            self.assertLessEqual(max(errors), 10, "frame %d: mean error per channel %s" % (i, errors))

    def preview_error(self, frames, i):
        """Frame i of the preview, as ImageMagick decodes it, against frames[i]:
        the mean error of each channel over the pixels that are not magenta,
        after checking that exactly the magenta ones are transparent."""
        got = H.magick_rgba(os.path.join(self.dir, H.PREVIEW))[i * H.WIN * H.WIN * 4:][:H.WIN * H.WIN * 4]
        want = [px for row in frames[i] for px in row]
        alpha = [got[4 * H.WIN * y + 3::4][:H.WIN] for y in range(H.WIN)]
        self.assertEqual(H.diff([[a == 0 for a in row] for row in alpha],
                                [[px == H.MAGENTA for px in row] for row in frames[i]]), "",
                         "frame %d's transparency" % i)
        self.assertEqual(H.diff([[a == 255 for a in row] for row in alpha],
                                [[px != H.MAGENTA for px in row] for row in frames[i]]), "",
                         "frame %d's opacity" % i)
        shown = [k for k, px in enumerate(want) if px != H.MAGENTA]
        return [sum(abs(got[4 * k + c] - want[k][c]) for k in shown) / len(shown) for c in range(3)]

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
