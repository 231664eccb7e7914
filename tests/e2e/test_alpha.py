"""--alpha: transparency read from the images themselves. Every pixel the
decoder calls transparent, or gives alpha below 128, becomes magenta before
keying; every other pixel shows at full strength. Checked on each kind of
transparency a file can carry, on reloads, and on the example figure saved
with alpha instead of magenta."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import harness as H

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "figure")


def export(run, d, offsets=None, cut=""):
    """Presses Print Screen; the eight files' bytes once all are written."""
    before = H.file_id(os.path.join(d, "out00.bmp"))
    run.keys("Print")
    run.wait_stderr(H.saving_lines(offsets=offsets, cut=cut))
    H.wait_replaced(os.path.join(d, "out00.bmp"), before)
    return H.exported(d)


GROUNDS = ("magenta", "checks", "black", "white")   # in the order G shows them


def ground_at(ground, x, y):
    """The window's ground at frame pixel (x, y)."""
    if ground == "checks":
        return (255, 255, 255) if (x // 8 + y // 8) % 2 == 0 else (204, 204, 204)
    return {"magenta": H.MAGENTA, "black": (0, 0, 0), "white": (255, 255, 255)}[ground]


def on_ground(frame, ground):
    """A frame as the window shows it on ground: an RGBA frame laid over it,
    or an RGB one whose magenta is the ground; rows of (r, g, b, 255)."""
    def shown(px, x, y):
        under = ground_at(ground, x, y) + (255,)
        if len(px) == 3:
            return under if px == H.MAGENTA else px + (255,)
        return H.over(px, under)
    return [[shown(px, x, y) for x, px in enumerate(row)] for y, row in enumerate(frame)]


def unscale(rows, k):
    """The picture k times smaller, or None unless every k x k block is one colour."""
    if any(rows[y] != rows[y - y % k] for y in range(len(rows))):
        return None
    small = [row[::k] for row in rows[::k]]
    if any(row[x] != row[x - x % k] for row in rows[::k] for x in range(len(row))):
        return None
    return small


def held_frame(run):
    """Pauses; the frame the window holds, as its title names it."""
    run.keys("space")
    H.wait_until(lambda: (run.title()[0] or "").startswith("Tumblix  frame "), what="a frame held")
    return int(run.title()[0].split()[2])


def window_faults(run, want, what, k=1, exact=False):
    """Where the window, k times as large as want (rows of (r, g, b, 255)),
    differs from it, as rgba_faults says or, if exact, by any amount, once it
    has had time to show it; "" if nowhere."""
    deadline = time.monotonic() + H.DEFAULT_TIMEOUT
    while True:
        w, h, rows = run.screenshot()
        small = unscale(rows, k) if (w, h) == (k * H.WIN, k * H.WIN) else None
        if small is None:
            faults = "%s: the window is %dx%d, not in blocks of %d" % (what, w, h, k)
        elif exact:
            faults = H.diff([[tuple(px) + (255,) for px in row] for row in small], want)
            faults = faults and "%s: %s" % (what, faults)
        else:
            faults = H.rgba_faults(bytes(c for row in small for px in row for c in px + (255,)), want, what)
        if not faults or time.monotonic() > deadline:
            return faults
        time.sleep(0.05)


class Alpha(unittest.TestCase):
    def cycle_grounds(self, run, frame, title, exact=False):
        """G through the four grounds, the window each time as on_ground
        shows frame, at 1x then at 2x; back at magenta after each round."""
        shown = {ground: on_ground(frame, ground) for ground in GROUNDS}
        for k in (1, 2):
            if k > 1:
                run.keys("plus")
                H.wait_until(lambda: run.geometry() == (k * H.WIN, k * H.WIN), what="a window at %dx" % k)
            for n in range(len(GROUNDS) + 1):
                ground = GROUNDS[n % len(GROUNDS)]
                if n:
                    run.keys("g")
                run.wait_title(title + ("  ground " + ground if ground != "magenta" else ""))
                self.assertEqual(window_faults(run, shown[ground], "%s at %dx" % (ground, k), k, exact), "")

    def test_soft_art_keeps_its_alpha_in_the_sheet_and_the_window(self):
        """Parts drawn on transparent layers: soft edges, a shadow over the
        parts below, partial alpha over partial alpha, alpha 1, 127, 128 and
        254, magenta of alpha 200. With --alpha the sheet holds their RGBA
        composition, the BMPs and the preview the cut at 128, as before; the
        window shows the composition on each ground, at 1x and at 2x."""
        figure = H.soft_figure()
        with H.Xvfb(size="400x400") as xvfb, tempfile.TemporaryDirectory() as d:
            H.write_figure(d, figure, "body.png")
            with H.Tumblix(["--alpha", "body.png"], d, xvfb.display) as run:
                expected = H.warning_lines(figure, "body.png", alpha=True) + H.LOADED
                self.assertEqual(run.wait_lines(expected), expected)
                run.find_window()
                export(run, d, cut=H.cut_line([H.compose_rgba(figure, i) for i in range(8)]))
                self.assert_frames(d, figure)
                keyed = [H.compose(figure, i, alpha=True) for i in range(8)]
                self.assertEqual(H.handover_faults(d, keyed, names=(H.PREVIEW, H.SHEET_DATA)), [])
                self.assertEqual(H.png_header(os.path.join(d, H.SHEET)), (8 * H.WIN, H.WIN, 8, 6, 0))
                sheet = H.magick_rgba(os.path.join(d, H.SHEET))
                frames = [H.compose_rgba(figure, i) for i in range(8)]
                want = [[px for frame in frames for px in frame[y]] for y in range(H.WIN)]
                self.assertEqual(H.rgba_faults(sheet, want, H.SHEET), "")
                i = held_frame(run)
                title = "Tumblix  frame %d" % i
                self.cycle_grounds(run, frames[i], title)
                # A face frame redrawn, then F5: the sheet follows, alpha kept.
                figure["face"][5] = [[(250, 200, 10, a) for a in (1, 127, 128, 254, 60) * 3] for _ in range(9)]
                path = os.path.join(d, "seq/grenade2-005.png")
                H.write_png(path + ".new", figure["face"][5])
                os.rename(path + ".new", path)
                run.wait_stderr("Reloaded seq/grenade2-005.png\n")
                frames[5] = H.compose_rgba(figure, 5)
                want = [[px for frame in frames for px in frame[y]] for y in range(H.WIN)]
                sheet = os.path.join(d, H.SHEET)
                for key in ("", "F5"):
                    if key:
                        run.keys(key)
                        run.wait_stderr("Reloaded 41 files\n")
                    before = H.file_id(sheet)
                    run.keys("Print")
                    H.wait_replaced(sheet, before)
                    self.assertEqual(H.rgba_faults(H.magick_rgba(os.path.join(d, H.SHEET)), want, H.SHEET), "")
                run.close()
                self.assertEqual(run.wait()[0], 0)

    def test_grounds_without_alpha(self):
        """Without --alpha, G shows each ground where magenta is; the onion
        skin lies between the ground and the frame."""
        H.play_fixture(self, screen="400x400")
        run = self.run_
        i = held_frame(run)
        frame = H.compose(self.figure, i)
        title = "Tumblix  frame %d" % i
        self.cycle_grounds(run, frame, title, exact=True)
        # The frame before, a quarter of the way from the checks to it, under the frame.
        run.keys("g", "o")
        run.wait_title(title + "  onion  ground checks")
        before = on_ground(H.compose(self.figure, i - 1), "checks")
        fade = lambda x, y: tuple((g * 191 + c * 64 + 127) // 255 for g, c in
                                  zip(ground_at("checks", x, y), before[y][x][:3]))
        want = [[(fade(x, y) if px == H.MAGENTA else px) + (255,) for x, px in enumerate(row)]
                for y, row in enumerate(frame)]
        self.assertEqual(window_faults(run, want, "the onion skin on checks", 2, exact=True), "")
        # Exports never see the ground or the onion skin.
        export(run, self.dir)
        self.assert_frames(self.dir, self.figure, alpha=False)

    def assert_frames(self, d, figure, alpha=True):
        for n in range(8):
            got = H.read_bmp(os.path.join(d, "out%02d.bmp" % n))[5]
            self.assertEqual(H.diff(got, H.compose(figure, 7 - n, alpha=alpha)), "", "out%02d.bmp" % n)

    def test_every_kind_exported_pixel_exact(self):
        """Alpha channels of 8 and 16 bits, grey and alpha, palettes with one
        and with several transparent entries, a tRNS colour, a GIF's
        transparent colour: alpha 127 is magenta, 128 full colour. No "alpha
        below 255" warning, but one for partial alpha where there is some;
        the near-magenta and size warnings stay. The option may follow the
        body path, and reloads follow the same rule."""
        figure = H.transparency_figure()
        want = H.warning_lines(figure, alpha=True)
        self.assertNotIn("alpha below", want)
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as d:
            H.write_transparency_figure(d, figure)
            with H.Tumblix(["body.bmp", "--alpha"], d, xvfb.display) as run:
                expected = want + H.LOADED
                self.assertEqual(run.wait_lines(expected), expected)
                run.find_window()
                cut = lambda: H.cut_line([H.compose_rgba(figure, i) for i in range(8)])
                export(run, d, cut=cut())
                expected += H.saving_lines(cut=cut())
                self.assert_frames(d, figure)
                # A face frame resaved with alpha, 127 and 128 side by side.
                face = [[(200, 10 * (x % 8), 20 * (y % 4), (127, 128, 0, 255)[(x + y) % 4]) for x in range(16)]
                        for y in range(12)]
                figure["face"][3] = face
                path = os.path.join(d, "seq/grenade2-003.png")
                H.TRANSPARENCY_KINDS[0][1](path + ".new", face)
                os.rename(path + ".new", path)
                expected += "Reloaded seq/grenade2-003.png\n" + "".join(
                    line for line in H.warning_lines(figure, alpha=True).splitlines(True)
                    if line.startswith("seq/grenade2-003.png: "))
                self.assertEqual(run.wait_lines(expected), expected)
                export(run, d, cut=cut())
                self.assert_frames(d, figure)
                run.keys("F5")
                expected += H.saving_lines(cut=cut()) + "Reloaded 41 files\n" + H.warning_lines(figure, alpha=True)
                self.assertEqual(run.wait_lines(expected), expected)
                run.close()
                self.assertEqual(run.wait(), (0, expected))

    def test_partial_alpha_is_no_warning_and_the_export_counts_its_cut(self):
        """With --alpha, pixels of alpha 1 to 254 are what the artist drew:
        no line at load, --check all good (status 0). An export says once,
        after its Saving lines, how many pixels of partial alpha its BMPs and
        preview cut, counted on this test's own RGBA composition of the
        frames (a shadow laid over opaque pixels is no longer partial there).
        Without --alpha the usual warning, and --check's status 1."""
        shadow = (40, 40, 40, 89)   # a 35 % shadow
        # (case, the frame's pixels, --alpha)
        cases = [
            ("a shadow beside opaque pixels", [[shadow] * 12, [(200, 30, 30, 255)] * 12] * 4 + [[shadow] * 12] * 4,
             True),
            ("every partial alpha", [[(10, 200, 10, a) for a in range(k, k + 127)] for k in (1, 128)], True),
            ("one pixel", [[(10, 200, 10, 255), (10, 200, 10, 1), (10, 200, 10, 0)]], True),
            ("magenta of any alpha, opaque and clear pixels", [[H.MAGENTA + (a,) for a in (1, 89, 254)]
                                                               + [(10, 200, 10, 255), (10, 200, 10, 0)]], True),
            ("without --alpha", [[shadow] * 3], False),
        ]
        figure = H.fixture_figure()
        figure["legs"][3] = figure["legs"][2]  # no picture larger than the window: with --alpha, all good
        for name, pixels, alpha in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                figure["armr"][2] = pixels
                H.write_figure(d, figure)
                run = lambda *args: subprocess.run([H.binary()] + list(args) + ["body.bmp"] + ["--alpha"] * alpha,
                                                   cwd=d, env=H.program_env(None), capture_output=True,
                                                   text=True, timeout=H.DEFAULT_TIMEOUT)
                warned = H.warning_lines(figure, alpha=alpha)
                self.assertEqual("seq/arm-r-2.png" in warned, not alpha)
                check = run("--check")
                self.assertEqual((check.returncode, check.stderr),
                                 (1, warned + check.stderr.splitlines(True)[-1]) if not alpha
                                 else (0, "41 files: all good\n"))
                cut = H.cut_line([H.compose_rgba(figure, i) for i in range(8)]) if alpha else ""
                batch = run("--export")
                self.assertEqual((batch.returncode, batch.stderr), (0, warned + H.saving_lines(cut=cut)))

    def test_example_saved_with_alpha_exports_as_the_original(self):
        """The example figure with every magenta pixel made transparent black
        by ImageMagick, played with --alpha, exports byte for byte what the
        magenta original exports, with --alpha or without."""
        with H.Xvfb() as xvfb, tempfile.TemporaryDirectory() as top:
            original = os.path.join(top, "original")
            shutil.copytree(EXAMPLE, original)
            rgba = os.path.join(top, "rgba")
            os.makedirs(os.path.join(rgba, "seq"))
            names = [("bgnd.bmp", "bgnd.png")] + [("seq/" + n, "seq/" + n)
                                                   for n in sorted(os.listdir(os.path.join(original, "seq")))]
            for src, dst in names:
                subprocess.run([H.tool("convert"), os.path.join(original, src), "-alpha", "set",
                                "-channel", "RGBA", "-fill", "rgba(0,0,0,0)", "-opaque", "magenta",
                                "PNG32:" + os.path.join(rgba, dst)], check=True, timeout=H.DEFAULT_TIMEOUT)
            exports = {}
            # The magenta original with --alpha too: art without alpha of its
            # own exports the same files, sheet and preview included.
            keyed = shutil.copytree(EXAMPLE, os.path.join(top, "keyed"))
            for d, args in ((original, ["bgnd.bmp"]), (rgba, ["--alpha", "bgnd.png"]),
                            (keyed, ["--alpha", "bgnd.bmp"])):
                with H.Tumblix(args, d, xvfb.display) as run:
                    self.assertEqual(run.wait_lines(H.LOADED), H.LOADED)
                    run.find_window()
                    files = export(run, d)
                    run.close()
                    self.assertEqual(run.wait(), (0, H.LOADED + H.saving_lines()))
                for name in (H.SHEET, H.PREVIEW):
                    with open(os.path.join(d, name), "rb") as f:
                        files[name] = f.read()
                exports[" ".join(args)] = files
            want = exports["bgnd.bmp"]
            for args, files in exports.items():
                differ = [n for n in want if files[n] != want[n]]
                self.assertEqual(differ, [], "with %s these differ" % args)
            # Without --alpha the copy would not do: its transparent pixels are black.
            check = subprocess.run([H.binary(), "--check", "bgnd.png"], cwd=rgba,
                                   env=H.program_env(None), capture_output=True, text=True,
                                   timeout=H.DEFAULT_TIMEOUT)
            self.assertEqual(check.returncode, 1, check.stderr)
            self.assertIn("or run with --alpha", check.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
