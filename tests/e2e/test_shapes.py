"""Figures of their own shape, end to end: a figure.txt beside the art names
the frames, the canvas and the parts in drawing order with the body among
them, and the body's sway. A table of such figures, each made small by this
test, exported once (--export, and one of them by Ctrl+S in a real window,
which it first steps through frame by frame): the frames as BMP files
numbered backwards, against this test's own composition; the sheet, in rows
when one would pass 4096 pixels, and its data file read by Python's json; the
preview as ImageMagick reads it. The shape tumblix takes without a figure.txt,
written out in one, exports the very same bytes; the example hero exports
what its own files compose."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness as H

NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}
SHEET_MAX = 4096     # no sheet is wider
EXAMPLE_HERO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "hero")


def sprite(layer, frame, w, h):
    """Rows of (r, g, b) that tell layer, frame and position apart, eight
    colours a layer and magenta holes, so a frame of six layers keeps to a
    GIF's palette."""
    return [[H.MAGENTA if (3 * x + 5 * y + frame) % 11 == 0 else
             (20 + 45 * layer, 10 + 30 * ((x + 2 * y + frame) % 8), 230 - 37 * layer)
             for x in range(w)] for y in range(h)]


class Shape:
    """One figure of the table: frames n, canvas w x h, parts (name,
    pattern, frame -> (width, height)) in drawing order with "body" among
    them (the body's size for "body"), sway as 2n integers or None, and the
    placement file it starts with: its offsets (harness.ZERO's names), its
    shifts {(frame, part): (dx, dy)} and durations {frame: ms}."""

    def __init__(self, name, n, w, h, parts, sway=None, offsets=None, shifts=None, durations=None):
        self.name, self.n, self.w, self.h = name, n, w, h
        self.parts, self.sway = parts, sway
        self.offsets = dict(H.ZERO, **(offsets or {}))
        self.shifts, self.durations = shifts or {}, durations or {}

    def figure_txt(self):
        lines = ["# %s" % self.name, "frames %d" % self.n, "size %d %d" % (self.w, self.h)]
        lines += ["body" if name == "body" else "part %s %s" % (name, pattern)
                  for name, pattern, _ in self.parts]
        if self.sway:
            lines.append("sway " + " ".join(map(str, self.sway)))
        return "\n".join(lines) + "\n"

    def placement_txt(self):
        """What out-placement.txt holds, or None for no file."""
        if self.offsets == H.ZERO and not self.shifts and not self.durations:
            return None
        text = H.placement_text(self.offsets) + "\n"
        for i in sorted({i for i, _ in self.shifts} | set(self.durations)):
            text += "frame %d" % i + ("  ms %d" % self.durations[i] if i in self.durations else "")
            text += "".join("  %s %+d %+d" % ((part,) + d) for (f, part), d in self.shifts.items() if f == i)
            text += "\n"
        return text

    def summary(self):
        frames = sorted({i for i, _ in self.shifts} | set(self.durations))
        return H.placement_text(self.offsets) + ("  frames " + " ".join(map(str, frames)) if frames else "")

    def ms(self, i):
        return self.durations.get(i, 100)

    def write(self, d):
        """The figure in d: figure.txt, body.bmp, the parts' PNG files and
        the placement file; returns the images as compose() takes them."""
        images = {}
        for layer, (name, pattern, size) in enumerate(self.parts):
            if name == "body":
                images[name] = sprite(layer, 0, *size)
                H.write_bmp(os.path.join(d, "body.bmp"), images[name])
                continue
            images[name] = [sprite(layer, i, *size(i)) for i in range(self.n)]
            for i, image in enumerate(images[name]):
                path = os.path.join(d, pattern % i)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                H.write_png(path, image)
        with open(os.path.join(d, "figure.txt"), "w") as f:
            f.write(self.figure_txt())
        if self.placement_txt():
            with open(os.path.join(d, "out-placement.txt"), "w") as f:
                f.write(self.placement_txt())
        return images

    def per_row(self):
        return self.n if self.n * self.w <= SHEET_MAX else SHEET_MAX // self.w

    def cell(self, i):
        """(x, y) of frame i in the sheet."""
        return (i % self.per_row()) * self.w, (i // self.per_row()) * self.h

    def sheet_size(self):
        return self.per_row() * self.w, -(-self.n // self.per_row()) * self.h


def layer_offset(shape, part, i):
    """How far the placement and the sway move part in frame i: the body by
    its sway and the body's offsets, the arms by theirs, the face by its;
    a part of another name by its shift alone."""
    o = shape.offsets
    dx, dy = {"body": ((shape.sway or [0] * 2 * shape.n)[2 * i] + o["bgoffx"],
                       (shape.sway or [0] * 2 * shape.n)[2 * i + 1] + o["bgoffy"]),
              "arm-l": (o["armw"], o["armoffy"]), "arm-r": (-o["armw"], o["armoffy"]),
              "face": (0, o["faceoffy"])}.get(part, (0, 0))
    sx, sy = shape.shifts.get((i, part), (0, 0))
    return dx + sx, dy + sy


def compose(shape, images, i):
    """Frame i, rows of (r, g, b): magenta, then each part in drawing order
    centred on the canvas (each half truncated on its own), moved by
    layer_offset, clipped to the canvas; magenta in a part is transparent."""
    out = [[H.MAGENTA] * shape.w for _ in range(shape.h)]
    for name, _, _ in shape.parts:
        image = images[name] if name == "body" else images[name][i]
        dx, dy = layer_offset(shape, name, i)
        h, w = len(image), len(image[0])
        x0, y0 = shape.w // 2 - w // 2 + dx, shape.h // 2 - h // 2 + dy
        for y in range(max(0, -y0), min(h, shape.h - y0)):
            for x in range(max(0, -x0), min(w, shape.w - x0)):
                if image[y][x] != H.MAGENTA:
                    out[y0 + y][x0 + x] = image[y][x]
    return out


def oversized(shape, images):
    """The warning lines of a start: each image larger than the canvas, in loading order."""
    named = [("body.bmp", images["body"])]
    for name, pattern, _ in shape.parts:
        if name != "body":
            named += [(pattern % i, image) for i, image in enumerate(images[name])]
    return "".join("%s: %d \u00d7 %d, larger than the %d \u00d7 %d window; only its middle shows\n"
                   % (file, len(im[0]), len(im), shape.w, shape.h)
                   for file, im in named if len(im[0]) > shape.w or len(im) > shape.h)


def export_lines(shape):
    """What an export prints: its frames from the last number down, the
    sheet, its data file, the preview and the placement."""
    return ("".join("Saving out%02d.bmp\n" % k for k in range(shape.n - 1, -1, -1))
            + "".join("Saving %s\n" % name for name in H.HANDOVER)
            + "Placement: %s\n" % shape.summary())


def sheet_data(shape, tag):
    """What the data file must hold, as json.load gives it."""
    whole = dict(x=0, y=0, w=shape.w, h=shape.h)
    sw, sh = shape.sheet_size()
    return {
        "frames": [{"filename": str(i), "frame": dict(whole, x=shape.cell(i)[0], y=shape.cell(i)[1]),
                    "rotated": False, "trimmed": False, "spriteSourceSize": dict(whole),
                    "sourceSize": dict(w=shape.w, h=shape.h), "duration": shape.ms(i)}
                   for i in range(shape.n)],
        "meta": {"app": "tumblix", "version": H.version(), "image": H.SHEET, "format": "RGBA8888",
                 "size": dict(w=sw, h=sh), "scale": "1",
                 "frameTags": [{"name": tag, "from": 0, "to": shape.n - 1, "direction": "forward"}]},
    }


def keyed(px):
    return (0, 0, 0, 0) if px == H.MAGENTA else px + (255,)


def sheet_rgba(shape, frames):
    """The sheet's RGBA bytes: each frame in its cell, clear where none is."""
    sw, sh = shape.sheet_size()
    rows = [[(0, 0, 0, 0)] * sw for _ in range(sh)]
    for i, frame in enumerate(frames):
        cx, cy = shape.cell(i)
        for y, row in enumerate(frame):
            rows[cy + y][cx:cx + shape.w] = [keyed(px) for px in row]
    return bytes(c for row in rows for px in row for c in px)


def clear_as_zero(rgba):
    """RGBA bytes with every pixel of alpha 0 made (0, 0, 0, 0): a GIF's
    transparent pixels keep their palette entry's colour."""
    out = bytearray(rgba)
    for k in range(3, len(out), 4):
        if out[k] == 0:
            out[k - 3:k] = b"\0\0\0"
    return bytes(out)


def preview(path):
    """Each frame of the GIF as ImageMagick's identify reads it: (canvas
    width, height, frame width, height, delay in hundredths)."""
    out = subprocess.run([H.tool("identify"), "-format", "%W %H %w %h %T\n", path],
                         capture_output=True, text=True, timeout=H.DEFAULT_TIMEOUT, check=True).stdout
    return [tuple(map(int, line.split())) for line in out.splitlines()]


def grows(a, b, c):
    """A frame -> size function: a + (frame % 3) wide and b + (frame % 2) * c high."""
    return lambda i: (a + i % 3, b + i % 2 * c)


# A stale frame an earlier export of more frames left: never touched.
STALE = b"an earlier export's frame"

SHAPES = (
    Shape("one-frame", 1, 40, 24,
          [("body", None, (17, 9)), ("hat", "hat-%d.png", lambda i: (13, 5)),
           ("pct", "100%%-%d.png", lambda i: (39, 3))]),
    Shape("run", 6, 96, 80,
          [("cape", "art/cape-%d.png", grows(31, 40, 3)), ("legs", "art/legs-%d.png", grows(28, 33, 1)),
           ("body", None, (25, 30)), ("arm-r", "art/arm-%02d.png", grows(9, 21, 2)),
           ("head", "art/head-%d.png", grows(15, 16, 1))],
          sway=[0, 2, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0],
          offsets=dict(bgoffx=1, bgoffy=-1, armoffy=2, faceoffy=3, armw=-2),
          shifts={(2, "cape"): (1, -2), (5, "arm-r"): (-1, 1)}, durations={2: 150}),
    Shape("sparks", 64, 16, 16,
          [("glow", "f/glow-%03d.png", lambda i: (15 - i % 4, 16 - i % 5)), ("body", None, (5, 7)),
           ("spark", "f/spark-%d.png", lambda i: (3 + i % 2, 4))],
          sway=[v for i in range(64) for v in ((i % 5) - 2, (i % 3) - 1)],
          shifts={(63, "spark"): (1, 0)}, durations={63: 40}),
    Shape("wide", 12, 512, 64,
          [("arm-l", "a/arm-l-%d.png", lambda i: (500, 70 if i == 3 else 40 + i)), ("body", None, (70, 30)),
           ("face", "a/face%02d.png", grows(30, 20, 3))],
          sway=[v for i in range(12) for v in (16 * i - 88, i % 4)],
          offsets=dict(armoffy=-1, faceoffy=2, armw=3)),
)


def acting_text(shape):
    """The title's offsets: those acting on some part of the shape, in the
    placement's order ("body +1 -1  arms +2  w -2" for a figure without a face)."""
    names = {name for name, _, _ in shape.parts}
    arms = bool(names & {"arm-l", "arm-r"})
    o = shape.offsets
    items = [("body %+d %+d" % (o["bgoffx"], o["bgoffy"]), "body" in names), ("arms %+d" % o["armoffy"], arms),
             ("face %+d" % o["faceoffy"], "face" in names), ("w %+d" % o["armw"], arms)]
    return "  ".join(text for text, shown in items if shown)


def leave_stale(d, n):
    """Frames n to 7 of an earlier export of eight frames in d."""
    for k in range(n, 8):
        with open(os.path.join(d, "out%02d.bmp" % k), "wb") as f:
            f.write(STALE)


class Shapes(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.top = tmp.name

    def figure_in(self, shape):
        d = os.path.join(self.top, shape.name)
        os.makedirs(d)
        leave_stale(d, shape.n)
        return d, shape.write(d)

    def start_lines(self, shape, images):
        taken = ("Placement from out-placement.txt: %s\n" % shape.summary()
                 if shape.placement_txt() else "")
        return oversized(shape, images) + taken

    def check_export(self, shape, d, images):
        """The files an export of shape left in d, against this test's composition."""
        frames = [compose(shape, images, i) for i in range(shape.n)]
        for i, want in enumerate(frames):
            w, h, bpp, _, _, got = H.read_bmp(os.path.join(d, "out%02d.bmp" % (shape.n - 1 - i)))
            self.assertEqual((w, h, bpp), (shape.w, shape.h, 24), "frame %d" % i)
            self.assertEqual(H.diff(got, want), "", "frame %d" % i)
        for k in range(shape.n, 8):
            with open(os.path.join(d, "out%02d.bmp" % k), "rb") as f:
                self.assertEqual(f.read(), STALE, "out%02d.bmp" % k)
        sheet = os.path.join(d, H.SHEET)
        self.assertEqual(H.png_header(sheet), shape.sheet_size() + (8, 6, 0))
        self.assertEqual(H.first_difference(H.magick_rgba(sheet), sheet_rgba(shape, frames)), "")
        with open(os.path.join(d, H.SHEET_DATA), encoding="utf-8") as f:
            self.assertEqual(json.load(f), sheet_data(shape, shape.name))
        gif = os.path.join(d, H.PREVIEW)
        self.assertEqual(preview(gif), [(shape.w, shape.h, shape.w, shape.h, (shape.ms(i) + 5) // 10)
                                        for i in range(shape.n)])
        want = bytes(c for frame in frames for row in frame for px in row for c in keyed(px))
        self.assertEqual(H.first_difference(clear_as_zero(H.magick_rgba(gif)), want), "")

    def test_exports_of_each_shape(self):
        """Each shape but the one in a window: --export, its lines and files."""
        for shape in SHAPES:
            if shape.name == "run":
                continue
            with self.subTest(shape.name):
                d, images = self.figure_in(shape)
                with H.Tumblix(["--export", "body.bmp"], d, None, NO_DISPLAY) as run:
                    status, err = run.wait(timeout=60)
                self.assertEqual((status, err), (0, self.start_lines(shape, images) + export_lines(shape)))
                self.check_export(shape, d, images)

    def test_a_shape_in_a_window(self):
        """Six frames of 96 x 80, a cape behind the body and no left arm: the
        window is the canvas at 1x; paused, . and , step through the six
        frames round the loop both ways, each exactly as composed, the
        placement's arms and body offsets on arm-r and the body, its face
        offset on nothing (the title shows no face offset, the placement file
        keeps it); then Ctrl+S exports them."""
        shape = next(s for s in SHAPES if s.name == "run")
        d, images = self.figure_in(shape)
        xvfb = H.Xvfb()
        self.addCleanup(xvfb.stop)
        with H.Tumblix(["body.bmp"], d, xvfb.display) as run:
            start = self.start_lines(shape, images) + H.LOADED
            run.wait_stderr(start)
            run.find_window(name="^Tumblix  ")
            self.assertEqual(run.geometry(), (shape.w, shape.h))
            run.keys("space")
            held = H.wait_until(lambda: re.match(r"Tumblix  frame (\d+)  ", run.title()[0]),
                                what="a paused title")
            i = int(held.group(1))
            for key in [None] + ["period"] * 7 + ["comma"] * 8:
                if key:
                    i = (i + (1 if key == "period" else -1)) % shape.n
                    run.keys(key)
                ms = "  %d ms" % shape.ms(i) if shape.ms(i) != 100 else ""
                run.wait_title("Tumblix  frame %d%s  %s" % (i, ms, acting_text(shape)))
                want = compose(shape, images, i)
                try:
                    H.wait_until(lambda: run.screenshot()[2] == want, timeout=5, what="frame %d" % i)
                except TimeoutError:
                    self.fail("frame %d: %s" % (i, H.diff(run.screenshot()[2], want)))
            run.keys("ctrl+s")
            run.wait_stderr(start + export_lines(shape))
            run.close()   # taken after the export, whose files are all written by the exit
            self.assertEqual(run.wait(), (0, start + export_lines(shape)))
        self.check_export(shape, d, images)
        with open(os.path.join(d, "out-placement.txt")) as f:
            self.assertEqual(f.readline().rstrip("\n"), H.placement_text(shape.offsets), "the offsets' line kept whole")

    def test_the_usual_shape_written_out_exports_the_same_bytes(self):
        """The shape tumblix takes without a figure.txt, written out in one:
        the same lines and the same files, byte for byte, placement and all."""
        usual = ("frames 8\nsize 128 128\npart legs  seq/leg-%01d.png\npart arm-l seq/arm-l-%01d.png\n"
                 "part arm-r seq/arm-r-%01d.png\nbody\npart face  seq/grenade2-%03d.png\n"
                 "part feet  seq/foot-%01d.png\nsway 3 5  1 3  0 0  0 2  -1 5  -3 3  0 0  0 2\n")
        placement = "body +2 -1  arms -3  face +1  w -2\nframe 3  ms 150  arm-r -1 +2  face +0 -1\n"
        runs = {}
        for way in ("without", "with"):
            d = os.path.join(self.top, way, "hero")
            H.write_figure(d, H.fixture_figure())
            with open(os.path.join(d, "out-placement.txt"), "w") as f:
                f.write(placement)
            if way == "with":
                with open(os.path.join(d, "figure.txt"), "w") as f:
                    f.write(usual)
            with H.Tumblix(["--export", "body.bmp"], d, None, NO_DISPLAY) as run:
                status, err = run.wait()
            files = {}
            for name in sorted(os.listdir(d)):
                if name.startswith("out"):
                    with open(os.path.join(d, name), "rb") as f:
                        files[name] = f.read()
            runs[way] = (status, err, files)
        self.assertEqual(runs["with"][:2], runs["without"][:2])
        self.assertEqual(runs["without"][0], 0, runs["without"][1])
        self.assertEqual(H.first_difference(runs["with"][2], runs["without"][2]), "")
        self.assertEqual(len(runs["with"][2]), 8 + 4)

    def test_the_example_hero(self):
        """examples/hero, exported as it is in the tree: what its own files
        compose, read by ImageMagick, in the shape its figure.txt gives."""
        d = os.path.join(self.top, "hero")
        shutil.copytree(EXAMPLE_HERO, d)
        shape, images = read_figure(d)
        leave_stale(d, shape.n)
        self.assertEqual((shape.n, shape.w, shape.h), (6, 96, 80))
        self.assertEqual([name for name, _, _ in shape.parts], ["cape", "legs", "body", "arm-r", "head"])
        with H.Tumblix(["--export", "body.png"], d, None, NO_DISPLAY) as run:
            self.assertEqual(run.wait(), (0, export_lines(shape)))
        self.check_export(shape, d, images)


def read_image(path):
    """Rows of (r, g, b) of an image file, as ImageMagick decodes it."""
    out = subprocess.run([H.tool("convert"), path, "-depth", "8", "rgb:-"], capture_output=True,
                         timeout=H.DEFAULT_TIMEOUT, check=True).stdout
    w, h = map(int, subprocess.run([H.tool("identify"), "-format", "%w %h", path], capture_output=True,
                                   text=True, timeout=H.DEFAULT_TIMEOUT, check=True).stdout.split())
    return [[tuple(out[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def read_figure(d):
    """The Shape that d/figure.txt describes, by this test's reading of it,
    and its images read from d (the body from body.png)."""
    words = {}
    parts = []
    with open(os.path.join(d, "figure.txt")) as f:
        for line in f:
            fields = line.split("#")[0].split()
            if fields and fields[0] == "part":
                parts.append((fields[1], fields[2], None))
            elif fields == ["body"]:
                parts.append(("body", None, None))
            elif fields:
                words[fields[0]] = [int(v) for v in fields[1:]]
    shape = Shape("hero", words["frames"][0], *words["size"], parts, sway=words.get("sway"))
    images = {name: read_image(os.path.join(d, "body.png")) if name == "body" else
              [read_image(os.path.join(d, pattern % i)) for i in range(shape.n)]
              for name, pattern, _ in parts}
    return shape, images


if __name__ == "__main__":
    unittest.main(verbosity=2)
