"""A figure of several animations, through the real program: the export
writes each animation's BMPs under its own names, one sheet with a row of
cells an animation and a tag each, a GIF and a WebP preview each, every
picture read back by decoders nobody here wrote and compared pixel for pixel with a composition
made here; --trim cuts one rectangle for all; the window switches animations
with A and Shift+A and shows each as composed here; a figure without
animation lines exports exactly what it did before."""
import hashlib
import json
import os
import re
import shutil
import tempfile
import unittest

import harness as H

W, H_ = 40, 32
NO_DISPLAY = ":4095"  # --export opens no window
FIGURE = """# a run of three frames, an idle of two without the cape
size %d %d
part cape  art/cape-%%d.png
part legs  art/legs-%%d.png
body
part head  art/head-%%d.png
frames 3
sway 0 1  1 0  -1 2

animation run
animation idle
frames 2
part legs  art/idle-legs-%%d.png   # feet together
part cape  none
sway 0 0  0 -1
""" % (W, H_)
ORDER = ("cape", "legs", "body", "head")
ANIMATIONS = {  # name: frames, sway, each part's pattern (None: left out)
    "run": (3, [(0, 1), (1, 0), (-1, 2)],
            {"cape": "art/cape-%d.png", "legs": "art/legs-%d.png", "head": "art/head-%d.png"}),
    "idle": (2, [(0, 0), (0, -1)],
             {"cape": None, "legs": "art/idle-legs-%d.png", "head": "art/head-%d.png"}),
}


def block(w, h, colour, hole=False):
    """w x h of colour; with hole, a magenta pixel in its top-left corner."""
    rows = [[colour] * w for _ in range(h)]
    if hole:
        rows[0][0] = H.MAGENTA
    return rows


def write_figure(d):
    """The fixture: every file a picture of its own size and colour; their pixels by path."""
    images = {"body.png": block(12, 14, (90, 90, 90), hole=True)}
    k = 0
    for frames, _sway, patterns in ANIMATIONS.values():
        for pattern in patterns.values():
            for i in range(frames if pattern else 0):
                k += 1
                images.setdefault(pattern % i, block(4 + k % 9, 3 + k % 7, (20 * k, 200 - 9 * k, 30), k % 2))
    os.makedirs(os.path.join(d, "art"))
    for path, pixels in images.items():
        H.write_png(os.path.join(d, path), pixels)
    with open(os.path.join(d, "figure.txt"), "w") as f:
        f.write(FIGURE)
    return images


def compose(images, name, i, shifts=None, outline=None):
    """Frame i of an animation as it must be: each image centred on the
    canvas, the body moved by the sway, each part by its shift in
    shifts ({part: (dx, dy)}), on magenta; with outline, the window's
    picture with that part chosen."""
    _frames, sway, patterns = ANIMATIONS[name]
    rows = [[H.MAGENTA] * W for _ in range(H_)]
    drawn = set()
    for part in ORDER:
        path = "body.png" if part == "body" else patterns[part] and patterns[part] % i
        if not path:
            continue
        img = images[path]
        dx, dy = sway[i] if part == "body" else (0, 0)
        sx, sy = (shifts or {}).get(part, (0, 0))
        dx, dy = dx + sx, dy + sy
        x0, y0 = W // 2 - len(img[0]) // 2 + dx, H_ // 2 - len(img) // 2 + dy
        for y, row in enumerate(img):
            for x, px in enumerate(row):
                if px != H.MAGENTA and 0 <= x0 + x < W and 0 <= y0 + y < H_:
                    rows[y0 + y][x0 + x] = px
                    if part == outline:
                        drawn.add((x0 + x, y0 + y))
    return H.outlined(rows, 1, drawn) if outline else rows


def bmp_name(name, i):
    frames = ANIMATIONS[name][0]
    return "out%02d.bmp" % (frames - 1 - i) if name == "run" else "out-%s-%02d.bmp" % (name, frames - 1 - i)


def cell_pixels(rgba, sheet_w, x, y, w, h):
    """The RGBA tuples of a w x h cell at (x, y) of a sheet sheet_w wide."""
    return [[tuple(rgba[4 * ((y + r) * sheet_w + x + c):][:4]) for c in range(w)] for r in range(h)]


def keyed(rows, cut=(0, 0, W, H_)):
    x, y, w, h = cut
    return [[(0, 0, 0, 0) if px == H.MAGENTA else px + (255,) for px in row[x:x + w]] for row in rows[y:y + h]]


def visible(frames):
    """The smallest rectangle holding every non-magenta pixel of all the frames."""
    xs = [x for f in frames for row in f for x, px in enumerate(row) if px != H.MAGENTA]
    ys = [y for f in frames for y, row in enumerate(f) for px in row if px != H.MAGENTA]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


class Animations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = H.Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = os.path.join(tmp.name, "hero")
        self.images = write_figure(self.dir)
        self.frames = {name: [compose(self.images, name, i) for i in range(ANIMATIONS[name][0])]
                       for name in ANIMATIONS}

    def export(self, *args):
        with H.Tumblix(["--export", *args, "body.png"], self.dir, NO_DISPLAY) as run:
            status, err = run.wait()
        self.assertEqual(status, 0, err)
        return err

    def test_export(self):
        """BMPs under each animation's names, the sheet's rows, its data
        file's frames and tags, a preview each; with --name too."""
        for args, sheet, data, previews in (
                ((), "out-sheet.png", "out-sheet.json", {"run": "out-preview", "idle": "out-preview-idle"}),
                (("--name", "knight"), "knight.png", "knight.json", {"run": "knight", "idle": "knight-idle"})):
            with self.subTest(args=args):
                err = self.export(*args)
                names = [bmp_name(n, i) for n in ANIMATIONS for i in range(ANIMATIONS[n][0])]
                saved = re.findall(r"^Saving (\S+)$", err, re.M)
                self.assertEqual(saved, names + [sheet, data] + [p + ext for p in previews.values()
                                                                 for ext in (".gif", ".webp")])
                for name, frames in self.frames.items():
                    for i, want in enumerate(frames):
                        got = H.read_bmp(os.path.join(self.dir, bmp_name(name, i)))[5]
                        self.assertEqual(H.diff(got, want), "", bmp_name(name, i))
                # The sheet: run's row of three, idle's row of two; its last cell empty.
                self.assertEqual(H.png_header(os.path.join(self.dir, sheet))[:2], (3 * W, 2 * H_))
                rgba = H.magick_rgba(os.path.join(self.dir, sheet))
                for row, name in enumerate(ANIMATIONS):
                    for i, frame in enumerate(self.frames[name]):
                        self.assertEqual(cell_pixels(rgba, 3 * W, i * W, row * H_, W, H_), keyed(frame),
                                         "%s frame %d in the sheet" % (name, i))
                self.assertEqual(set(cell_pixels(rgba, 3 * W, 2 * W, H_, W, H_)[0]), {(0, 0, 0, 0)})
                with open(os.path.join(self.dir, data), encoding="utf-8") as f:
                    got = json.load(f)
                cells = [(0, 0), (W, 0), (2 * W, 0), (0, H_), (W, H_)]
                self.assertEqual([(f["filename"], f["frame"]["x"], f["frame"]["y"], f["duration"])
                                  for f in got["frames"]],
                                 [(str(k), x, y, 100) for k, (x, y) in enumerate(cells)])
                self.assertEqual(got["meta"]["size"], {"w": 3 * W, "h": 2 * H_})
                self.assertEqual(got["meta"]["frameTags"],
                                 [{"name": "run", "from": 0, "to": 2, "direction": "forward"},
                                  {"name": "idle", "from": 3, "to": 4, "direction": "forward"}])
                for name, preview in previews.items():
                    path = os.path.join(self.dir, preview + ".gif")
                    self.assertEqual(len(H.gif_blocks(path)[3]), ANIMATIONS[name][0], preview)
                    got = H.magick_rgba(path)
                    for i, frame in enumerate(self.frames[name]):
                        pixels = [tuple(got[4 * (i * W * H_ + k):][:4]) for k in range(W * H_)]
                        want = [px for row in keyed(frame) for px in row]
                        self.assertEqual([p if p[3] else (0, 0, 0, 0) for p in pixels], want,
                                         "%s frame %d" % (preview, i))
                    rgba = [bytes(c for row in keyed(frame) for px in row for c in px) for frame in self.frames[name]]
                    ends = [100 * (i + 1) for i in range(len(rgba))]
                    self.assertEqual(H.webp_faults(os.path.join(self.dir, preview + ".webp"), rgba, ends, (W, H_)), [])

    def test_trim_cuts_one_rectangle_for_every_animation(self):
        self.export("--trim")
        every = [f for frames in self.frames.values() for f in frames]
        x, y, w, h = cut = visible(every)
        run_alone = visible(self.frames["run"])
        self.assertNotEqual(cut, run_alone, "the fixture's animations must differ in what they cover")
        rgba = H.magick_rgba(os.path.join(self.dir, "out-sheet.png"))
        self.assertEqual(H.png_header(os.path.join(self.dir, "out-sheet.png"))[:2], (3 * w, 2 * h))
        for row, name in enumerate(ANIMATIONS):
            for i, frame in enumerate(self.frames[name]):
                self.assertEqual(cell_pixels(rgba, 3 * w, i * w, row * h, w, h), keyed(frame, cut),
                                 "%s frame %d" % (name, i))
        with open(os.path.join(self.dir, "out-sheet.json"), encoding="utf-8") as f:
            got = json.load(f)
        self.assertEqual({(f["spriteSourceSize"]["x"], f["spriteSourceSize"]["y"], f["frame"]["w"],
                           f["frame"]["h"], f["trimmed"]) for f in got["frames"]}, {(x, y, w, h, True)})

    def test_the_sheets_options_keep_each_animation_in_its_rows(self):
        """--padding and --scale: each animation still starts a row, every
        cell where the data file says and holding its frame scaled."""
        self.export("--padding", "2", "--scale", "2")
        with open(os.path.join(self.dir, "out-sheet.json"), encoding="utf-8") as f:
            got = json.load(f)
        pitch_x, pitch_y = 2 * W + 2, 2 * H_ + 2
        cells = [(2 + i * pitch_x, 2) for i in range(3)] + [(2 + i * pitch_x, 2 + pitch_y) for i in range(2)]
        self.assertEqual([(f["frame"]["x"], f["frame"]["y"]) for f in got["frames"]], cells)
        self.assertEqual(got["meta"]["size"], {"w": 2 + 3 * pitch_x, "h": 2 + 2 * pitch_y})
        self.assertEqual([t["name"] for t in got["meta"]["frameTags"]], ["run", "idle"])
        rgba = H.magick_rgba(os.path.join(self.dir, "out-sheet.png"))
        scaled = [[px for px in row for _ in range(2)] for row in self.frames["idle"][1] for _ in range(2)]
        x, y = cells[4]
        self.assertEqual(cell_pixels(rgba, 2 + 3 * pitch_x, x, y, 2 * W, 2 * H_), keyed(scaled, (0, 0, 2 * W, 2 * H_)))

    def test_an_export_never_writes_over_an_animations_files(self):
        """A frame of the idle named as the export names one of its BMPs."""
        with open(os.path.join(self.dir, "figure.txt"), "w") as f:
            f.write(FIGURE.replace("art/idle-legs-%d.png", "out-idle-%02d.bmp"))
        with H.Tumblix(["--export", "body.png"], self.dir, NO_DISPLAY) as run:
            status, err = run.wait()
        self.assertEqual((status, err), (4, "Won't export: out-idle-01.bmp would overwrite out-idle-01.bmp, "
                                            "one of the figure's frames\n"))

    def test_the_window_switches_animations(self):
        """A and Shift+A go round the animations, each from its frame 0,
        paused or playing; the title names the one on show and its picture
        is the composition's."""
        with H.Tumblix(["body.png"], self.dir, self.xvfb.display) as run:
            run.wait_stderr(H.LOADED)
            run.find_window(title="Tumblix  run")
            run.keys("space")
            H.wait_until(lambda: re.fullmatch(r"Tumblix  run  frame \d", run.title()[0]), what="a paused title")
            for keys, name, frame in ((("a",), "idle", 0), (("period",), "idle", 1), (("shift+a",), "run", 0),
                                      (("comma",), "run", 2), (("shift+a",), "idle", 0), (("a", "space"), "run", None),
                                      (("a",), "idle", None)):
                with self.subTest(keys=keys):
                    run.keys(*keys)
                    if frame is None:
                        run.wait_title("Tumblix  " + name)
                        continue
                    run.wait_title("Tumblix  %s  frame %d" % (name, frame))
                    w, h, rows = run.screenshot()
                    self.assertEqual((w, h), (W, H_))
                    self.assertEqual(H.diff(rows, self.frames[name][frame]), "")
            # A file of the animation not on show is watched too.
            H.write_png(os.path.join(self.dir, "art/cape-1.png"), block(3, 3, (1, 2, 3)))
            run.wait_stderr("Reloaded art/cape-1.png\n")

    def test_the_placement_file_and_undo_across_a_switch(self):
        """The idle's section of the placement file moves its legs in its
        frame 1 and only there; Tab passes over the cape, which the idle leaves out; a move made in the idle, undone while the
        run is on show, brings the idle back as it was; an export writes the
        idle's frames with it and leaves the file, which holds the placement."""
        placement = "body 0 0\n# the idle's legs, a pixel up\nanimation idle\nframe 1  legs 0 -1\n"
        with open(os.path.join(self.dir, "out-placement.txt"), "w") as f:
            f.write(placement)
        lifted = compose(self.images, "idle", 1, {"legs": (0, -1)})
        shown = compose(self.images, "idle", 1, {"legs": (0, -1)}, outline="legs")
        with H.Tumblix(["body.png"], self.dir, self.xvfb.display) as run:
            run.wait_stderr(H.LOADED)
            run.find_window(title="Tumblix  run")
            run.keys("space")
            H.wait_until(lambda: re.fullmatch(r"Tumblix  run  frame \d", run.title()[0]), what="a paused title")
            run.keys("a", "period", "Tab")  # the idle leaves the cape out: Tab passes it over
            run.wait_title("Tumblix  idle  frame 1  [legs +0 -1]")
            self.assertEqual(H.diff(run.screenshot()[2], shown), "")
            run.keys("ctrl+Right")
            run.wait_title("Tumblix  idle  frame 1  [legs +1 -1]")
            self.assertEqual(H.diff(run.screenshot()[2],
                                    compose(self.images, "idle", 1, {"legs": (1, -1)}, outline="legs")), "")
            run.keys("shift+a")
            run.wait_title("Tumblix  run  frame 0  [legs +0 +0]")
            self.assertEqual(H.diff(run.screenshot()[2], compose(self.images, "run", 0, outline="legs")), "")
            run.keys("ctrl+z")
            run.wait_title("Tumblix  idle  frame 0  [legs +0 +0]")
            run.keys("period")
            run.wait_title("Tumblix  idle  frame 1  [legs +0 -1]")
            self.assertEqual(H.diff(run.screenshot()[2], shown), "")
            run.keys("ctrl+s")
            run.wait_stderr("Placement: body +0 +0  arms +0  face +0  w +0  idle frames 1\n")
        with open(os.path.join(self.dir, "out-placement.txt")) as f:
            self.assertEqual(f.read(), placement)  # it holds the placement: left alone
        self.assertEqual(H.diff(H.read_bmp(os.path.join(self.dir, "out-idle-00.bmp"))[5], lifted), "")
        self.assertEqual(H.diff(H.read_bmp(os.path.join(self.dir, "out01.bmp"))[5], self.frames["run"][1]), "")


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
# The hero's run as a figure without animation lines.
HERO_RUN = """frames 6
size 96 80
part cape   art/cape-%d.png
part legs   art/legs-%d.png
body
part arm-r  art/arm-%02d.png
part head   art/head-%d.png
sway 0 2  0 1  0 0  0 2  0 1  0 0
"""
# What the exports of figures without animation lines held before figures had
# animations: a digest of every file's name and bytes (the data file's version left out).
BEFORE = {
    ("figure", ()): "1ad56476452dbd79ad3f86bdd46e8489d7dc90a6b32cf1768adbfe9cbc2970d5",
    ("figure", ("--trim",)): "7e6cf3b3e0e220ad77267dd415a813aed26b7a989b0ed9428b94e96d39379ec6",
    ("hero", ()): "83b314bfcae12004bcd3d2163eecfd8384cc37af52e7e568b99291d23b81b85c",
    ("hero", ("--trim",)): "03241019150b0ed5fa85fbe757ab56d0daf5eef680d1fe02d493ec4b292fc017",
}


def export_digest(d):
    """A digest of the names and bytes of the files an export wrote in d
    before figures had animations (the WebP preview came later, and is its own)."""
    digest = hashlib.sha256()
    for name in sorted(n for n in os.listdir(d) if n.startswith("out") and not n.endswith(".webp")):
        with open(os.path.join(d, name), "rb") as f:
            data = f.read()
        if name.endswith(".json"):
            data = re.sub(rb'"version": "[^"]*"', b'"version": ""', data)
        digest.update(name.encode() + b"\0" + data)
    return digest.hexdigest()



class WithoutAnimations(unittest.TestCase):
    def test_exports_as_before_byte_for_byte(self):
        """The walker (no figure.txt) and the hero's run (a figure.txt
        without animation lines) export the very bytes they did before."""
        for (name, options), want in BEFORE.items():
            with self.subTest(name, options=options), tempfile.TemporaryDirectory() as top:
                d = os.path.join(top, name)
                if name == "figure":
                    shutil.copytree(os.path.join(EXAMPLES, "figure"), d)
                    body = "bgnd.bmp"
                else:
                    os.mkdir(d)
                    shutil.copytree(os.path.join(EXAMPLES, "hero", "art"), os.path.join(d, "art"))
                    shutil.copy(os.path.join(EXAMPLES, "hero", "body.png"), d)
                    with open(os.path.join(d, "figure.txt"), "w") as f:
                        f.write(HERO_RUN)
                    body = "body.png"
                with H.Tumblix(["--export", *options, body], d, NO_DISPLAY) as run:
                    status, err = run.wait()
                self.assertEqual(status, 0, err)
                self.assertEqual(export_digest(d), want)


if __name__ == "__main__":
    unittest.main(verbosity=2)
