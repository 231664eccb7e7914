"""--export, end to end: the figure exported with no window and no display,
byte for byte what Ctrl+S writes in a run started in the same place with the
same placement, with the same lines; its statuses; --name and the names it
takes; the tag named after the folder worked in, read back by Python's json
whatever that folder is called; --trim's sheet against the frames cut by
this test's own reckoning from the BMP files."""
import json
import os
import shutil
import tempfile
import unittest

import harness as H
import test_startup

NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}
USAGE = "Syntax:  tumblix bgnd.bmp\n"
FRAMES = ["out%02d.bmp" % n for n in range(8)]
PLACEMENT = "body +2 -1  arms -3  face +1  w -2\nframe 3  arm-r -1 +2  face +0 -1\n"
OFFSETS = dict(H.ZERO, bgoffx=2, bgoffy=-1, armoffy=-3, faceoffy=1, armw=-2)
SHIFTS = {(3, "arm-r"): (-1, 2), (3, "face"): (0, -1)}
# Of test_startup's table: one failure of each status, one as another user, one of several files.
LOAD_FAILURES = ("missing body", "body unreadable", "no seq/", "face frame 0 missing",
                 "right arm frame 5 damaged", "feet frame 5 missing", "three files bad across three parts")
TAKEN = "Placement from out-placement.txt: %s  frames 3\n" % H.placement_text(OFFSETS)


def export(args, cwd, user=None):
    """(status, stderr) of tumblix --export with args, with no display at all."""
    with H.Tumblix(["--export"] + list(args), cwd, None, NO_DISPLAY, preexec_fn=user) as run:
        return run.wait()


def named(lines, name):
    """An export's lines with the sheet, its data file and preview named name."""
    for ext, default in (("png", H.SHEET), ("json", H.SHEET_DATA), ("gif", H.PREVIEW)):
        lines = lines.replace(default, "%s.%s" % (name, ext))
    return lines


def written(d):
    """The files an export left in d: name -> bytes."""
    out = {}
    for name in sorted(os.listdir(d)):
        if name not in ("body.bmp", "seq"):
            with open(os.path.join(d, name), "rb") as f:
                out[name] = f.read()
    return out


def frames_of(d):
    """The eight frames as the BMP files in d hold them, in frame order."""
    return [H.read_bmp(os.path.join(d, "out%02d.bmp" % (7 - i)))[5] for i in range(8)]


def visible_cut(frames):
    """(x, y, w, h) of the smallest rectangle holding every pixel that is not
    magenta in any of the frames; (0, 0, 1, 1) if there is none."""
    points = [(x, y) for frame in frames for y, row in enumerate(frame)
              for x, px in enumerate(row) if px != H.MAGENTA]
    if not points:
        return 0, 0, 1, 1
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def trimmed_sheet(frames, cut):
    """The RGBA bytes of the sheet --trim must give: each frame cut, side by
    side, magenta fully transparent black."""
    x, y, w, h = cut
    keyed = lambda px: (0, 0, 0, 0) if px == H.MAGENTA else px + (255,)
    return bytes(c for row in range(y, y + h) for frame in frames
                 for px in frame[row][x:x + w] for c in keyed(px))


class Export(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.top = tmp.name
        self.figure = H.fixture_figure()

    def figure_in(self, *path, figure=None):
        """The figure written into a folder under the test's own; its path."""
        d = os.path.join(self.top, *path)
        os.makedirs(d)
        H.write_figure(d, figure or self.figure)
        return d

    def test_export_is_what_ctrl_s_writes(self):
        """A run in a window and --export with no display, each started from
        the folder above the figure's (so both work in the figure's folder,
        hero) with the same placement file: the same files, byte for byte,
        and the same lines less the run's Loaded line; with --alpha --trim
        --name too."""
        xvfb = H.Xvfb()
        self.addCleanup(xvfb.stop)
        moved = "Working in hero, where body.bmp's seq/ is\n"
        for k, options in enumerate(([], ["--alpha", "--trim", "--name", "walk"])):
            with self.subTest(options=options):
                alpha = "--alpha" in options
                ran, batch = self.figure_in("run%d" % k, "hero"), self.figure_in("batch%d" % k, "hero")
                for d in (ran, batch):
                    with open(os.path.join(d, "out-placement.txt"), "w") as f:
                        f.write(PLACEMENT)
                lines = H.saving_lines(offsets=OFFSETS, shifts=SHIFTS)
                lines = named(lines, "walk") if options else lines
                start = moved + H.warning_lines(self.figure, alpha=alpha) + TAKEN
                with H.Tumblix(options + ["hero/body.bmp"], os.path.dirname(ran), xvfb.display) as run:
                    run.wait_stderr(H.LOADED)
                    run.find_window(name="^Tumblix  body ")
                    run.keys("ctrl+s")
                    run.wait_stderr(start + H.LOADED + lines)
                    run.close()
                    self.assertEqual(run.wait(), (0, start + H.LOADED + lines))
                self.assertEqual(export(options + ["hero/body.bmp"], os.path.dirname(batch)),
                                 (0, start + lines))
                got, want = written(batch), written(ran)
                self.assertEqual(sorted(got), sorted(want))
                for name in want:
                    self.assertEqual(got[name], want[name], name)
                frames = frames_of(batch)
                for i, frame in enumerate(frames):
                    want = H.compose(self.figure, i, OFFSETS, alpha=alpha, shifts=SHIFTS)
                    self.assertEqual(H.diff(frame, want), "", "frame %d" % i)
                if not options:
                    self.assertEqual(H.handover_faults(batch, frames), [])

    def test_a_placement_file_that_does_not_read(self):
        """Status 7 and nothing written: the Couldn't read line after the
        warnings, the file left as it stands, byte for byte, its inode and
        time too."""
        cases = (   # (what stands there, why it does not read)
            (b"body 2 -1\nframe 0  ms 120  # contact\nframe 1  hnad 1 0\n",
             'line 3: "hnad" is none of the parts legs, arm-l, arm-r, body, face, feet'),
            (b"\xef\xbb\xbf# mine\nbody 2 -1  arms three\n", 'line 2: expected a number after "arms"'),
            (b"#" * 70000 + b"\nbody 1 2\n", "larger than 64 KiB"),
            ("folder", "a folder, not a file"),
        )
        for content, why in cases:
            with self.subTest(why):
                d = self.figure_in(why.replace("/", " "))
                path = os.path.join(d, "out-placement.txt")
                if content == "folder":
                    os.mkdir(path)
                else:
                    with open(path, "wb") as f:
                        f.write(content)
                os.utime(path, ns=(1, 10 ** 9))
                before = os.stat(path)
                want = H.warning_lines(self.figure) + "Couldn't read out-placement.txt: %s\n" % why
                self.assertEqual(export(["body.bmp"], d), (7, want))
                self.assertEqual(sorted(os.listdir(d)), ["body.bmp", "out-placement.txt", "seq"])
                after = os.stat(path)
                self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
                if content != "folder":
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), content)

    def test_a_placement_file_rewritten_only_when_it_changes(self):
        """A file that holds the placement exported, as written, is left
        alone: bytes, inode and time. One in short forms is written out once,
        its comment and byte-order mark kept, and the next --export leaves it
        be: even a file just under 64 KiB, which grows past it."""
        short = b"body 2 -1 arms -3 face 1 w -2\r\nframe 3 face 0 -1 arm-r -1 2\r\n"
        fill = b"# " + b"x" * (65530 - len(short) - 3) + b"\n"   # the file 65530 bytes
        cases = (   # (the file before, the file after the first export)
            (PLACEMENT.encode(), PLACEMENT.encode()),
            (b"\xef\xbb\xbfbody 2 -1 arms -3 face 1 w -2  # hero\nframe 3 face 0 -1 arm-r -1 2\t# contact\n",
             b"\xef\xbb\xbfbody +2 -1  arms -3  face +1  w -2  # hero\n"
             b"frame 3  arm-r -1 +2  face +0 -1\t# contact\n"),
            (fill + short,
             fill + PLACEMENT.replace("\n", "\r\n").encode()),
        )
        for k, (content, rewritten) in enumerate(cases):
            with self.subTest(k):
                d = self.figure_in("case%d" % k)
                path = os.path.join(d, "out-placement.txt")
                with open(path, "wb") as f:
                    f.write(content)
                os.utime(path, ns=(1, 10 ** 9))
                before = os.stat(path)
                want = H.warning_lines(self.figure) + TAKEN + H.saving_lines(offsets=OFFSETS, shifts=SHIFTS)
                for run in range(2):
                    self.assertEqual(export(["body.bmp"], d), (0, want))
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), rewritten, "after export %d" % (run + 1))
                    after = os.stat(path)
                    self.assertEqual((after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns),
                                     run == 1 or content == rewritten, "after export %d" % (run + 1))
                    before = after
                self.assertTrue(k < 2 or len(rewritten) > 65536)

    def test_files_that_cannot_be_written(self):
        """Status 6, after every other file is written: folders stand where
        a frame and the data file, or the placement file, would go."""
        cases = [
            ("a frame and the data file", ["out03.bmp", H.SHEET_DATA], "",
             dict(failed=(3,), causes={H.SHEET_DATA: "a folder, not a file"})),
        ]
        for name, folders, start, said in cases:
            with self.subTest(name):
                d = self.figure_in(name)
                for folder in folders:
                    os.mkdir(os.path.join(d, folder))
                warnings = H.warning_lines(self.figure)
                self.assertEqual(export(["body.bmp"], d), (6, warnings + start + H.saving_lines(**said)))
                others = [f for f in FRAMES + list(H.HANDOVER) + ["out-placement.txt"] if f not in folders]
                for f in others:
                    self.assertTrue(os.path.isfile(os.path.join(d, f)), f)
                frames = [H.compose(self.figure, i) for i in range(8)]
                self.assertEqual(H.handover_faults(d, frames, [f for f in H.HANDOVER if f in others]), [])

    def test_load_failures_end_as_a_run_would(self):
        """A load failure of each status from the start-up table, and one of
        several files: a run's lines and status, and no file written."""
        for name, args, change, display, env, stderr, status in test_startup.CASES:
            if name not in LOAD_FAILURES:
                continue
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                H.write_figure(d, self.figure)
                if change:
                    change(d)
                before = sorted(os.listdir(d))
                user = test_startup.as_nobody if env == "nobody" else None
                got_status, got_err = export(args, d, user)
                self.assertEqual((H.own_lines(got_err), got_status), (stderr, status))
                self.assertEqual(sorted(os.listdir(d)), before)

    def test_names(self):
        """--name: a good name names the sheet, its data file, the preview and
        the tag, the frames and the placement file keeping theirs; anything
        else, and --export with --check or --desktop, is a wrong command
        line that writes nothing."""
        d = self.figure_in("figure")
        good = [(["--name", "hero"], "hero"), (["--name=a"], "a"), (["--name", "A-b_9"], "A-b_9"),
                (["--name", "x" * 64], "x" * 64), (["--name", "--trim"], "--trim")]
        for args, name in good:
            with self.subTest(args=args):
                status, err = export(args + ["body.bmp"], d)
                self.assertEqual(status, 0, err)
                self.assertEqual(sorted(written(d)), sorted(
                    FRAMES + ["out-placement.txt"] + [name + ext for ext in (".png", ".json", ".gif")]))
                with open(os.path.join(d, name + ".json"), encoding="utf-8") as f:
                    meta = json.load(f)["meta"]
                self.assertEqual((meta["image"], meta["frameTags"][0]["name"]), (name + ".png", name))
                for f in written(d):
                    os.remove(os.path.join(d, f))
        rule = ": a name is 1 to 64 letters, digits, - or _"
        bad = [(["--name", ""], "--name " + rule), (["--name="], "--name " + rule),
               (["--name", "x" * 65], "--name " + "x" * 65 + rule), (["--name", "a.b"], "--name a.b" + rule),
               (["--name", "a/b"], "--name a/b" + rule), (["--name", "h\u00e9ro"], "--name h\u00e9ro" + rule),
               (["--name", "a b"], "--name a b" + rule), (["body.bmp", "--name"], "--name needs a value after it"),
               (["--name", "a", "--name", "b"], "--name is given twice"),
               (["--check"], "--export and --check don't go together"),
               (["--desktop"], "--export and --desktop don't go together")]
        for args, hint in bad:
            with self.subTest(args=args):
                self.assertEqual(export(args + ["body.bmp"] * ("body.bmp" not in args), d),
                                 (4, USAGE + hint + " (tumblix --help)\n"))
                self.assertEqual(written(d), {})

    def test_the_tag_is_the_folders_name(self):
        """The data file, read by Python's own json, names the tag after the
        folder worked in, whatever its name: quotes, backslashes, control
        characters and UTF-8 kept; bytes that are not UTF-8 become U+FFFD."""
        d = os.fsencode(self.figure_in("hero"))
        for folder, tag in (('hero "run" \\ \u00e9', None), ("tab\there", None), ("new\nline", None),
                            ("\x01\x1f\x7f", None), ("\u5c0f\u4eba \U0001f3c3", None),
                            (b"caf\xe9", "caf\ufffd")):
            with self.subTest(folder=folder):
                path = os.path.join(os.fsencode(self.top), os.fsencode(folder))
                os.rename(d, path)
                d = path
                self.assertEqual(export(["body.bmp"], d)[0], 0)
                with open(os.path.join(d, b"out-sheet.json"), encoding="utf-8") as f:
                    data = json.load(f)
                self.assertEqual(data, H.sheet_data(H.version(), tag or folder))

    def test_trim(self):
        """The sheet holds the frames cut to the rectangle of every pixel
        visible in any of them, compared pixel for pixel with this test's
        own cut of the BMP files, which stay whole, as does the preview. A
        figure with nothing visible gives a 1 x 1 rectangle at 0, 0."""
        small = H.fixture_figure()
        small["legs"][3] = [row[:36] for row in small["legs"][3]]   # none wider than the window
        dot = [[H.MAGENTA]]
        empty = {"body": dot, **{part: [dot] * 8 for part in H.PARTS}}
        for name, figure, args in (("small", small, ["--trim"]), ("empty", empty, ["--trim", "--name=e"])):
            with self.subTest(name):
                d = self.figure_in(name, figure=figure)
                self.assertEqual(export(args + ["body.bmp"], d)[0], 0)
                frames = frames_of(d)
                for i, frame in enumerate(frames):
                    self.assertEqual(H.diff(frame, H.compose(figure, i)), "", "frame %d" % i)
                cut = visible_cut(frames)
                sheet, data = (H.SHEET, H.SHEET_DATA) if name == "small" else ("e.png", "e.json")
                self.assertEqual(H.png_header(os.path.join(d, sheet)), (8 * cut[2], cut[3], 8, 6, 0))
                self.assertEqual(H.magick_rgba(os.path.join(d, sheet)), trimmed_sheet(frames, cut))
                with open(os.path.join(d, data), encoding="utf-8") as f:
                    tag = "e" if name == "empty" else name
                    self.assertEqual(json.load(f), H.sheet_data(H.version(), tag, sheet, cut))
                if name == "small":
                    self.assertEqual(H.handover_faults(d, frames, (H.PREVIEW,)), [])
                    self.assertLess(cut[2] * cut[3], H.WIN * H.WIN // 2)
                else:
                    self.assertEqual(cut, (0, 0, 1, 1))

    def test_trim_in_rows(self):
        """A figure.txt canvas of 1024 x 64 whose eight frames wrap into two
        rows of four in the trimmed sheet: each frame as an engine takes it,
        its data file's cell cut from the sheet as ImageMagick decodes it, is
        the BMP frame cut at its spriteSourceSize."""
        d = os.path.join(self.top, "wide")
        os.makedirs(os.path.join(d, "art"))
        with open(os.path.join(d, "figure.txt"), "w") as f:
            f.write("frames 8\nsize 1024 64\npart dot art/dot-%d.png\nbody\n")
        H.write_bmp(os.path.join(d, "body.bmp"), [[(90, 90, 90)] * 5] * 3)
        for i in range(8):
            H.write_png(os.path.join(d, "art", "dot-%d.png" % i), [[(30 * i, 200, 100)] * (3 + i)] * (2 + i % 3))
        status, err = export(["--trim", "body.bmp"], d)
        self.assertEqual(status, 0, err)
        frames = frames_of(d)
        sheet_w, sheet_h = H.png_header(os.path.join(d, H.SHEET))[:2]
        sheet = H.magick_rgba(os.path.join(d, H.SHEET))
        with open(os.path.join(d, H.SHEET_DATA), encoding="utf-8") as f:
            data = json.load(f)
        self.assertEqual((data["meta"]["size"]["w"], data["meta"]["size"]["h"]), (sheet_w, sheet_h))
        keyed = lambda px: (0, 0, 0, 0) if px == H.MAGENTA else px + (255,)
        cells = set()
        for i, entry in enumerate(data["frames"]):
            cell, source = entry["frame"], entry["spriteSourceSize"]
            x, y, w, h = cell["x"], cell["y"], cell["w"], cell["h"]
            self.assertTrue(x + w <= sheet_w and y + h <= sheet_h, "frame %d's cell %r past the sheet" % (i, cell))
            got = bytes(sheet[((y + r) * sheet_w + x) * 4 + k] for r in range(h) for k in range(w * 4))
            want = bytes(c for row in frames[i][source["y"]:source["y"] + h]
                         for px in row[source["x"]:source["x"] + w] for c in keyed(px))
            self.assertEqual(got, want, "frame %d" % i)
            cells.add((x, y))
        self.assertEqual(len({y for _, y in cells}), 2, "two rows of cells")


if __name__ == "__main__":
    unittest.main(verbosity=2)
