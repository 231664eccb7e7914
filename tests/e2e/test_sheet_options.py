"""The sheet as engines want it, end to end with --export: --padding,
--extrude and --scale checked against a sheet this test builds from the
sheet an export without them writes (read back by ImageMagick), the data
file's rectangles with them, the previews scaled; --layers' sheets, each
against its part composed alone and all of them laid back over each other
into the whole sheet; the WebP preview decoded by libwebp's own decoder
against the sheet's cells, partial alpha and durations included; wrong
values refused; and, without the options, every file byte for byte as
before they existed."""
import hashlib
import json
import os
import subprocess
import tempfile
import unittest

import harness as H

NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}
USAGE = "Syntax:  tumblix bgnd.bmp\n"
ROW_MAX = 4096   # the widest a sheet's row of cells may be


def export(args, cwd):
    """(status, stderr) of tumblix --export with args, with no display."""
    with H.Tumblix(["--export"] + list(args), cwd, None, NO_DISPLAY) as run:
        return run.wait()


def rgba_of(path):
    return H.magick_rgba(path)


def gif_rgba(path):
    """A GIF's frames as ImageMagick decodes them, whole, each clear pixel (0, 0, 0, 0)."""
    return subprocess.run([H.tool("convert"), path, "-coalesce", "-background", "none", "-alpha", "background",
                           "-depth", "8", "rgba:-"], capture_output=True, timeout=H.DEFAULT_TIMEOUT,
                          check=True).stdout


def cells_of(sheet, width, cut, n=8):
    """The n cells of a sheet without options (its RGBA bytes, width wide,
    the cells side by side in one row), each cut (x, y, w, h) as RGBA bytes."""
    _, _, w, h = cut
    return [b"".join(sheet[(y * width + i * w) * 4:(y * width + (i + 1) * w) * 4] for y in range(h))
            for i in range(n)]


def grid(n, cell_w, cell_h, padding, extrude, scale):
    """(columns, sheet width, sheet height, [(x, y) of each cell]): cells of
    cell_w x cell_h at 1x, scaled, ringed and spaced; a row holds as many as
    keep it within ROW_MAX, counting the padding and the ring, the full
    frame's width counted even when trimmed."""
    pitch = H.WIN * scale + 2 * extrude + padding
    columns = n if padding + n * pitch <= ROW_MAX else max(1, (ROW_MAX - padding) // pitch)
    rows = -(-n // columns)
    step_x, step_y = cell_w * scale + 2 * extrude + padding, cell_h * scale + 2 * extrude + padding
    places = [(padding + extrude + i % columns * step_x, padding + extrude + i // columns * step_y)
              for i in range(n)]
    return columns, padding + columns * step_x, padding + rows * step_y, places


def placed(cells, cell_w, cell_h, padding=0, extrude=0, scale=1):
    """(width, height, RGBA bytes) of the sheet those cells make: each pixel a
    scale x scale block, extrude pixels of the cell's nearest edge pixel
    around it, padding clear pixels between and around."""
    _, width, height, places = grid(len(cells), cell_w, cell_h, padding, extrude, scale)
    sheet = bytearray(width * height * 4)
    for cell, (x0, y0) in zip(cells, places):
        rows = []
        for y in range(cell_h):
            pixels = [cell[(y * cell_w + x) * 4:(y * cell_w + x + 1) * 4] for x in range(cell_w)]
            wide = [px for px in pixels for _ in range(scale)]
            rows += [b"".join([wide[0]] * extrude + wide + [wide[-1]] * extrude)] * scale
        rows = [rows[0]] * extrude + rows + [rows[-1]] * extrude
        for y, row in enumerate(rows):
            at = ((y0 - extrude + y) * width + x0 - extrude) * 4
            sheet[at:at + len(row)] = row
    return width, height, bytes(sheet)


def scaled(frame, w, k):
    """RGBA bytes of a frame w wide, each pixel a k x k block."""
    rows = [frame[y * w * 4:(y + 1) * w * 4] for y in range(len(frame) // (w * 4))]
    return b"".join(b"".join(row[x * 4:x * 4 + 4] * k for x in range(w)) * k for row in rows)


def over(src, dst):
    """Source-over on straight 8-bit alpha as the program composes (and the
    guide gives it): what dst keeps of its alpha, and each colour, rounded to
    nearest at each step; exact magenta clear."""
    a_s = 0 if src[:3] == H.MAGENTA else src[3]
    under = (dst[3] * (255 - a_s) + 127) // 255
    a_o = a_s + under
    if a_o == 0:
        return (0, 0, 0, 0)
    return tuple((cs * a_s + cd * under + a_o // 2) // a_o for cs, cd in zip(src[:3], dst[:3])) + (a_o,)


def stacked(layers):
    """Sheets of RGBA bytes laid over each other in order, source-over."""
    out = bytearray(len(layers[0]))
    for layer in layers:
        for k in range(0, len(layer), 4):
            if layer[k + 3]:
                out[k:k + 4] = bytes(over(tuple(layer[k:k + 4]), tuple(out[k:k + 4])))
    return bytes(out)


def alone(figure, part):
    """The figure with every part but part drawing nothing."""
    dot = [[H.MAGENTA]]
    keys = dict(zip(H.PART_NAMES, ("legs", "arml", "armr", "body", "face", "feet")))
    return {name: (figure[name] if name == keys[part] else dot if name == "body" else [dot] * 8)
            for name in figure}


def rgba_rows(rows):
    """Rows of (r, g, b) as the sheet's bytes (magenta clear), or rows of (r, g, b, a) as they are."""
    return bytes(c for row in rows for px in row
                 for c in (px if len(px) == 4 else (0, 0, 0, 0) if px == H.MAGENTA else px + (255,)))


class SheetOptions(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.top = tmp.name

    def figure_in(self, name, figure, body="body.bmp", placement=None):
        """A figure in a folder of the test's named name (its tag); its path."""
        d = os.path.join(self.top, name)
        os.makedirs(d)
        H.write_figure(d, figure, body)
        if placement:
            with open(os.path.join(d, "out-placement.txt"), "w") as f:
                f.write(placement)
        return d

    def test_wrong_values_are_named(self):
        """Each value out of range, not a number, missing or given twice: the
        usage line and one naming the option, status 4, nothing written."""
        d = self.figure_in("walk", H.fixture_figure())
        cases = [
            (["--padding", "33"], "--padding 33: a whole number from 0 to 32"),
            (["--extrude=9"], "--extrude 9: a whole number from 0 to 8"),
            (["--extrude", "-1"], "--extrude -1: a whole number from 0 to 8"),
            (["--scale", "0"], "--scale 0: a whole number from 1 to 8"),
            (["--scale", "9"], "--scale 9: a whole number from 1 to 8"),
            (["--scale", "2x"], "--scale 2x: a whole number from 1 to 8"),
            (["--scale", " 2"], "--scale  2: a whole number from 1 to 8"),
            (["--scale", "002"], "--scale 002: a whole number from 1 to 8"),
            (["--scale="], "--scale needs a value after it"),
            (["body.bmp", "--padding"], "--padding needs a value after it"),
            (["--scale", "2", "--scale=2"], "--scale is given twice"),
            (["--layers", "--layers"], "--layers is given twice"),
            (["--layer"], "--layer is no option"),
        ]
        before = sorted(os.listdir(d))
        for args, line in cases:
            with self.subTest(args=args):
                args = args if "body.bmp" in args else args + ["body.bmp"]
                self.assertEqual(export(args, d), (4, USAGE + line + " (tumblix --help)\n"))
                self.assertEqual(sorted(os.listdir(d)), before)

    def test_padded_extruded_scaled_sheet(self):
        """A table of option values (the largest of each among them), with
        and without --trim: the sheet against the one built here from the
        sheet without options, the data file's rectangles, the BMPs
        unchanged, the GIF and the WebP each frame scaled."""
        figure = H.fixture_figure()
        # (padding, extrude, scale, trim)
        cases = [(2, 1, 1, False), (0, 0, 4, False), (1, 0, 4, False), (32, 8, 2, True), (3, 2, 3, True)]
        plain = {}
        for trim in (False, True):
            d = self.figure_in("plain%d" % trim, figure)
            self.assertEqual(export(["--trim"] * trim + ["body.bmp"], d)[0], 0)
            with open(os.path.join(d, H.SHEET_DATA)) as f:
                frame = json.load(f)["frames"][0]["spriteSourceSize"]
            cut = (frame["x"], frame["y"], frame["w"], frame["h"])
            plain[trim] = (cut, cells_of(rgba_of(os.path.join(d, H.SHEET)), 8 * cut[2], cut),
                           H.exported(d))
        for padding, extrude, scale, trim in cases:
            with self.subTest(padding=padding, extrude=extrude, scale=scale, trim=trim):
                d = self.figure_in("walk-%d-%d-%d-%d" % (padding, extrude, scale, trim), figure)
                args = ["--padding", str(padding), "--extrude=%d" % extrude, "--scale", str(scale)]
                self.assertEqual(export(args + ["--trim"] * trim + ["body.bmp"], d),
                                 (0, H.warning_lines(figure) + H.saving_lines()))
                cut, cells, bmps = plain[trim]
                x, y, w, h = cut
                width, height, want = placed(cells, w, h, padding, extrude, scale)
                self.assertEqual(H.png_header(os.path.join(d, H.SHEET))[:2], (width, height))
                self.assertEqual(H.first_difference(rgba_of(os.path.join(d, H.SHEET)), want), "")
                with open(os.path.join(d, H.SHEET_DATA)) as f:
                    data = json.load(f)
                places = grid(8, w, h, padding, extrude, scale)[3]
                self.assertEqual([f["frame"] for f in data["frames"]],
                                 [dict(x=px, y=py, w=w * scale, h=h * scale) for px, py in places])
                for f in data["frames"]:
                    self.assertEqual((f["spriteSourceSize"], f["sourceSize"]),
                                     (dict(x=x * scale, y=y * scale, w=w * scale, h=h * scale),
                                      dict(w=H.WIN * scale, h=H.WIN * scale)))
                self.assertEqual((data["meta"]["size"], data["meta"]["scale"]),
                                 (dict(w=width, h=height), str(scale)))
                self.assertEqual(H.first_difference(H.exported(d), bmps), "")
                frames = [rgba_rows(H.compose(figure, i)) for i in range(8)]
                big = [scaled(frame, H.WIN, scale) for frame in frames]
                self.assertEqual(H.gif_blocks(os.path.join(d, H.PREVIEW))[:2], (H.WIN * scale,) * 2)
                self.assertEqual(H.first_difference(gif_rgba(os.path.join(d, H.PREVIEW)), b"".join(big)), "")
                self.assertEqual(H.webp_faults(os.path.join(d, H.WEBP), big, range(100, 900, 100),
                                               (H.WIN * scale,) * 2), [])

    def test_a_scale_past_the_largest_figure(self):
        """A figure.txt figure of 8 frames of 512 x 300 at --scale 8 would
        be more pixels than 64 frames of 1024 x 1024: the sheet, its data
        file, the previews and the layer sheets each say why they are not
        written, the BMPs and the placement are, status 6."""
        d = os.path.join(self.top, "big")
        os.makedirs(os.path.join(d, "seq"))
        with open(os.path.join(d, "figure.txt"), "w") as f:
            f.write("frames 8\nsize 512 300\npart legs seq/leg-%d.png\nbody\n")
        H.write_bmp(os.path.join(d, "body.bmp"), [[(10, 20, 30)] * 4] * 4)
        for i in range(8):
            H.write_png(os.path.join(d, "seq", "leg-%d.png" % i), [[(40, 50, 60 + i)] * 3] * 5)
        why = "at --scale 8 the frames would be more than 67108864 pixels"
        files = [H.SHEET, H.SHEET_DATA, H.PREVIEW, H.WEBP, "out-sheet-legs.png", "out-sheet-body.png"]
        want = "".join("Saving out%02d.bmp\n" % n for n in range(7, -1, -1))
        want += "".join("Saving %s\nCouldn't save %s\n%s\n" % (name, name, why) for name in files)
        want += "Placement: body +0 +0  arms +0  face +0  w +0\n"
        self.assertEqual(export(["--scale", "8", "--layers", "body.bmp"], d), (6, want))
        self.assertEqual(sorted(os.listdir(d)), sorted(["body.bmp", "figure.txt", "seq", "out-placement.txt"]
                                                       + ["out%02d.bmp" % n for n in range(8)]))

    def test_the_issue_example(self):
        """Eight cells of 128 x 128 with --padding 2 --extrude 1: a sheet of
        1058 by 134, cell 0 at (3, 3), cell 1 at (135, 3)."""
        d = self.figure_in("walk", H.fixture_figure())
        self.assertEqual(export(["--padding", "2", "--extrude", "1", "body.bmp"], d)[0], 0)
        with open(os.path.join(d, H.SHEET_DATA)) as f:
            data = json.load(f)
        self.assertEqual(data["meta"]["size"], dict(w=1058, h=134))
        self.assertEqual([(f["frame"]["x"], f["frame"]["y"]) for f in data["frames"][:2]], [(3, 3), (135, 3)])

    def check_layers(self, d, stem, pictures, cut, options):
        """The layer sheets in d named stem-PART.png: meta.layers lists them
        in drawing order, each holds its part's pictures (per part, the eight
        frames' RGBA bytes) placed as the sheet's cells, and laid over each
        other they give the whole sheet."""
        padding, extrude, scale = options
        x, y, w, h = cut
        with open(os.path.join(d, stem + ".json")) as f:
            self.assertEqual(json.load(f)["meta"]["layers"],
                             [dict(name=part, opacity=255, blendMode="normal", image="%s-%s.png" % (stem, part))
                              for part in H.PART_NAMES])
        layers = []
        for part, frames in zip(H.PART_NAMES, pictures):
            cells = cells_of(b"".join(frames[i][(row * H.WIN + x) * 4:(row * H.WIN + x + w) * 4]
                                      for row in range(y, y + h) for i in range(8)), 8 * w, cut)
            got = rgba_of(os.path.join(d, "%s-%s.png" % (stem, part)))
            self.assertEqual(H.first_difference(got, placed(cells, w, h, padding, extrude, scale)[2]), "", part)
            layers.append(got)
        self.assertEqual(H.first_difference(stacked(layers), rgba_of(os.path.join(d, stem + ".png"))), "")

    def test_layer_sheets(self):
        """--layers, keyed art with the sheet's options and --name, and art
        of partial alpha with --alpha --trim, the parts moved by a placement
        file: each part's sheet, meta.layers, the stack."""
        placement = "body +2 -1  arms -3  face +1  w -2\nframe 3  arm-r -1 +2  face +0 -1\n"
        offsets = dict(H.ZERO, bgoffx=2, bgoffy=-1, armoffy=-3, faceoffy=1, armw=-2)
        shifts = {(3, "arm-r"): (-1, 2), (3, "face"): (0, -1)}
        keyed = H.fixture_figure()
        d = self.figure_in("keyed", keyed, placement=placement)
        self.assertEqual(export(["--layers", "--name", "hero", "--padding", "1", "--extrude", "2",
                                 "--scale", "2", "body.bmp"], d)[0], 0)
        pictures = [[rgba_rows(H.compose(alone(keyed, part), i, offsets, shifts=shifts)) for i in range(8)]
                    for part in H.PART_NAMES]
        self.check_layers(d, "hero", pictures, (0, 0, H.WIN, H.WIN), (1, 2, 2))

        soft = H.soft_figure()
        d = self.figure_in("soft", soft, "body.png")
        self.assertEqual(export(["--layers", "--alpha", "--trim", "--padding=2", "body.png"], d)[0], 0)
        with open(os.path.join(d, "out-sheet.json")) as f:
            frame = json.load(f)["frames"][0]["spriteSourceSize"]
        pictures = [[rgba_rows(H.compose_rgba(alone(soft, part), i)) for i in range(8)] for part in H.PART_NAMES]
        self.check_layers(d, "out-sheet", pictures, (frame["x"], frame["y"], frame["w"], frame["h"]), (2, 0, 1))

    def test_webp_keeps_partial_alpha_and_durations(self):
        """Art of partial alpha with --alpha, each frame its own duration,
        at --scale 2: the WebP's frames, as libwebp decodes them, are the
        sheet's cells exactly; it loops forever."""
        durations = (150, 40, 25, 20, 2000, 100, 994, 995)
        placement = "body 0 0\n" + "".join("frame %d  ms %d\n" % (i, ms) for i, ms in enumerate(durations))
        d = self.figure_in("soft", H.soft_figure(), "body.png", placement)
        self.assertEqual(export(["--alpha", "--scale", "2", "body.png"], d)[0], 0)
        side = 2 * H.WIN
        cells = cells_of(rgba_of(os.path.join(d, H.SHEET)), 8 * side, (0, 0, side, side))
        self.assertTrue(any(0 < a < 255 for a in cells[0][3::4]))
        ends = [sum(durations[:i + 1]) for i in range(8)]
        self.assertEqual(H.webp_faults(os.path.join(d, H.WEBP), cells, ends, (side, side)), [])

    def test_without_the_options_every_file_is_as_before(self):
        """The files of an export without the options, byte for byte (by
        their SHA-256, the data file's version put aside) as this program
        wrote them before it had the options, with Debian 12's libpng, zlib
        and giflib; the WebP is new."""
        bmps = ("365318535ab958db", "115d7e17a84db769", "ece426ea500348d9", "c2d4e5a1cbd18e86",
                "e69feb1235dccd10", "9137c2695a9baee4", "fe43490ecad1dcce", "97759e19b7d1bab5")
        soft_bmps = ("fa6e9fe8be563d2e", "7cee54b6cfb36c98", "cb9372d81811fa3e", "b41740ca8b9f1bd5",
                     "454c062dc4eefd75", "3f9f921b0dac50e2", "d1a694f539c27749", "84fc512da6138161")
        placement = {"out-placement.txt": "14d2e5fdb687e870"}
        # (figure, body file, arguments, the files' hashes)
        cases = [
            (H.fixture_figure(), "body.bmp", [],
             dict(placement, **{"out-preview.gif": "88ac2b7e98ec6145", "out-sheet.json": "0a4e85c31631da25",
                                "out-sheet.png": "524b3f901f0604a8"})),
            (H.fixture_figure(), "body.bmp", ["--trim", "--name", "hero"],
             dict(placement, **{"hero.gif": "88ac2b7e98ec6145", "hero.json": "7434a5cfb5b8d6fa",
                                "hero.png": "0c32c5e2dd3cc451"})),
            (H.soft_figure(), "body.png", ["--alpha", "--trim"],
             dict(placement, **{"out-preview.gif": "bcf24aba648d4eb2", "out-sheet.json": "e6b050f2301b27fd",
                                "out-sheet.png": "8fdb2d8e27c0a105"})),
        ]
        for k, (figure, body, args, hashes) in enumerate(cases):
            with self.subTest(args=args):
                d = self.figure_in("walk", figure, body)   # the tag the hashes were taken with
                self.assertEqual(export(args + [body], d)[0], 0)
                want = dict(hashes, **{"out%02d.bmp" % n: h
                                       for n, h in enumerate(soft_bmps if "--alpha" in args else bmps)})
                got = {}
                for name in os.listdir(d):
                    if name in want:
                        with open(os.path.join(d, name), "rb") as f:
                            data = f.read()
                        if name.endswith(".json"):
                            data = data.replace(H.version().encode(), b"VERSION")
                        got[name] = hashlib.sha256(data).hexdigest()[:16]
                self.assertEqual(got, want)
                self.assertEqual(sorted(set(os.listdir(d)) - set(want)),
                                 sorted([body, "seq", "hero.webp" if "hero" in args else H.WEBP]))
                os.rename(d, os.path.join(self.top, "done%d" % k))


if __name__ == "__main__":
    unittest.main(verbosity=2)
