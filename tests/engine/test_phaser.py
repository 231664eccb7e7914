"""A real game framework loads an export: Phaser (from npm, pinned in
package-lock.json, installed by scripts/deps) in Debian's headless Chromium
reads out-sheet.png with out-sheet.json through its own Aseprite loader,
makes the animations from the data file and draws each of the eight frames
of "loop", with its WebGL renderer and with its canvas one; every pixel
drawn is the exported BMP frame's, transparent where that is magenta.

The page and the files are served on 127.0.0.1 only (under file:// the
loader stalls); the page writes what it drew into its DOM, which Chromium
prints (--dump-dom) once its virtual time has run out."""
import base64
import functools
import html
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness as H  # noqa: E402
import test_shapes as S  # noqa: E402

PHASER = os.path.join(HERE, "node_modules", "phaser", "dist", "phaser.min.js")
KEYS = ("KP_4", "KP_9", "w", "KP_7")
OFFSETS = dict(H.ZERO, bgoffx=-1, armoffy=-1, faceoffy=-1, armw=-1)
BROWSER_TIMEOUT = 90
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "figure")
HERO = os.path.join(HERE, "..", "..", "examples", "hero")
NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory, test):
    """Serves directory on 127.0.0.1, on a port the system picks, until the
    test ends; returns the base URL."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=directory))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    test.addCleanup(thread.join, 5)
    test.addCleanup(server.server_close)
    test.addCleanup(server.shutdown)
    return "http://127.0.0.1:%d/" % server.server_address[1]


def make_site(test, page, files=()):
    """A folder to serve until the test ends: page as index.html, Phaser,
    the pages' shared script and files; its path."""
    site = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, site)
    shutil.copy(os.path.join(HERE, page), os.path.join(site, "index.html"))
    shutil.copy(os.path.join(HERE, "drawn.js"), site)
    shutil.copy(PHASER, site)
    for name in files:
        shutil.copy(name, site)
    return site


def browse(url, profile):
    """What the page wrote into #result, as JSON, after Chromium has run it."""
    args = [H.tool("chromium"), "--headless", "--dump-dom", "--virtual-time-budget=10000",
            "--enable-unsafe-swiftshader",  # WebGL on the CPU
            # No calls home: nothing else is reachable here, and each refused
            # connection costs time.
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-first-run", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        args.append("--no-sandbox")   # Chromium's sandbox refuses to run as root
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    dom = subprocess.run(args + [url], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                         text=True, timeout=BROWSER_TIMEOUT)
    found = re.search(r'<pre id="result">(.*?)</pre>', dom.stdout, re.S)
    if not found:
        raise AssertionError("no result in the page (status %d): %s"
                             % (dom.returncode, dom.stderr[-2000:]))
    text = html.unescape(found.group(1))
    if text == "running":
        raise AssertionError("the page did not finish: %s" % dom.stderr[-2000:])
    return json.loads(text)


class Phaser(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(PHASER):
            self.fail("Phaser is not installed in %s: run scripts/deps" % HERE)

    def test_phaser_draws_the_loop_as_exported(self):
        H.play_fixture(self)
        self.run_.keys(*KEYS, "Print")
        err = H.STARTED + H.saving_lines(offsets=OFFSETS)
        self.assertEqual(self.run_.wait_stderr(err), err)
        frames = [H.read_bmp(os.path.join(self.dir, "out%02d.bmp" % (7 - i)))[5] for i in range(8)]
        for i, frame in enumerate(frames):
            self.assertEqual(H.diff(frame, H.compose(self.figure, i, OFFSETS)), "", "frame %d" % i)

        site = make_site(self, "page.html", [os.path.join(self.dir, name) for name in (H.SHEET, H.SHEET_DATA)])
        base = serve(site, self)
        tag = urllib.parse.quote(H.folder_tag(self.dir))
        for renderer in ("webgl", "canvas"):
            with self.subTest(renderer=renderer):
                with tempfile.TemporaryDirectory() as profile:
                    got = browse(base + "index.html?renderer=%s&tag=%s" % (renderer, tag), profile)
                self.assertNotIn("error", got)
                self.assertEqual(got["renderer"], renderer)
                self.assertEqual(got["frames"],
                                 [dict(name=str(i), duration=100) for i in range(8)])
                self.assertEqual(len(got["drawn"]), 8)
                for i, (drawn, frame) in enumerate(zip(got["drawn"], frames)):
                    self.assertEqual(self.drawn_diff(base64.b64decode(drawn), frame), "",
                                     "%s, frame %d" % (renderer, i))

    def test_two_figures_in_one_scene(self):
        """Two figures exported with --export and --name, the example figure
        trimmed too, loaded into one scene: each sprite plays its own tag's
        frames, and the trimmed one draws each where its whole frame has it.
        WebGL alone: with pixelArt, Phaser's canvas renderer draws each frame
        half a pixel wider and taller than it is (roundPixels), which shows
        the next frame's first column beside a frame cut to its edges."""
        site = make_site(self, "pair.html")
        frames = {}
        for name, options in (("walker", []), ("hero", ["--trim"])):
            d = os.path.join(site, name)
            if name == "hero":
                shutil.copytree(EXAMPLE, d)
            else:
                H.write_figure(d, H.fixture_figure())
            body = "bgnd.bmp" if name == "hero" else "body.bmp"
            with H.Tumblix(["--export", "--name", name, body] + options, d, None, NO_DISPLAY) as run:
                self.assertEqual(run.wait()[0], 0, run.stderr)
            for ext in (".png", ".json"):
                shutil.copy(os.path.join(d, name + ext), site)
            frames[name] = [H.read_bmp(os.path.join(d, "out%02d.bmp" % (7 - i)))[5] for i in range(8)]
        self.assertNotEqual(frames["walker"], frames["hero"])
        with open(os.path.join(site, "hero.json")) as f:
            self.assertTrue(json.load(f)["frames"][0]["trimmed"])
        base = serve(site, self)
        with tempfile.TemporaryDirectory() as profile:
            got = browse(base + "index.html?renderer=webgl&names=walker,hero", profile)
        self.assertNotIn("error", got)
        for name in ("walker", "hero"):
            self.assertEqual(got[name]["frames"], [dict(name=str(i), duration=100) for i in range(8)])
            self.assertEqual(len(got[name]["drawn"]), 8)
            for i, (drawn, frame) in enumerate(zip(got[name]["drawn"], frames[name])):
                self.assertEqual(self.drawn_diff(base64.b64decode(drawn), frame), "",
                                 "%s, frame %d" % (name, i))

    def test_phaser_keeps_the_sheets_alpha(self):
        """With --alpha, a figure drawn on transparent layers: Phaser's WebGL
        renderer draws each frame of the sheet with its partial alpha intact,
        as the composition of the parts gives it (it reads its colours back
        multiplied by alpha). One renderer: the test above shows both decode
        the same sheet alike."""
        figure = H.soft_figure()
        with tempfile.TemporaryDirectory() as d:
            H.write_figure(d, figure, "body.png")
            with H.Tumblix(["--export", "--alpha", "body.png"], d, None, NO_DISPLAY) as run:
                self.assertEqual(run.wait()[0], 0, run.stderr)
            site = make_site(self, "page.html", [os.path.join(d, name) for name in (H.SHEET, H.SHEET_DATA)])
            tag = urllib.parse.quote(H.folder_tag(d))
        base = serve(site, self)
        with tempfile.TemporaryDirectory() as profile:
            got = browse(base + "index.html?renderer=webgl&tag=" + tag, profile)
        self.assertNotIn("error", got)
        self.assertEqual(got["renderer"], "webgl")
        self.assertEqual(len(got["drawn"]), 8)
        for i, drawn in enumerate(got["drawn"]):
            want = [[tuple(round(c * px[3] / 255) for c in px[:3]) + px[3:] for px in row]
                    for row in H.compose_rgba(figure, i)]
            self.assertEqual(H.rgba_faults(base64.b64decode(drawn), want, "frame %d" % i), "")

    def test_phaser_plays_each_frame_for_its_duration(self):
        """Durations written into the placement file, which the running
        program takes as it changes: Phaser reads each frame's from the data
        file and, playing the loop, shows each frame that long, to within a
        step of its game loop (60 a second)."""
        H.play_fixture(self)
        durations = (150, 40, 300, 100, 100, 500, 60, 700)
        with open(os.path.join(self.dir, "out-placement.txt"), "w") as f:
            f.write("body 0 0\n" + "".join("frame %d  ms %d\n" % (i, ms)
                                          for i, ms in enumerate(durations) if ms != 100))
        placed = "%s  frames 0 1 2 5 6 7" % H.placement_text()
        taken = H.STARTED + "Placement from out-placement.txt: %s\n" % placed
        self.run_.wait_stderr(taken)
        self.run_.keys("Print")
        err = taken + H.saving_lines().replace(H.placement_text() + "\n", placed + "\n")
        self.assertEqual(self.run_.wait_stderr(err), err)

        site = make_site(self, "page.html", [os.path.join(self.dir, name) for name in (H.SHEET, H.SHEET_DATA)])
        with tempfile.TemporaryDirectory() as profile:
            got = browse(serve(site, self) + "index.html?renderer=canvas&play&tag="
                         + urllib.parse.quote(H.folder_tag(self.dir)), profile)
        self.assertNotIn("error", got)
        self.assertEqual(got["frames"], [dict(name=str(i), duration=ms) for i, ms in enumerate(durations)])
        names = [name for name, _ in got["shown"]]
        self.assertEqual(names, [str(i % 8) for i in range(17)])
        step = 1000 / 60
        for (name, shown), (_, next_shown) in zip(got["shown"], got["shown"][1:]):
            self.assertLessEqual(abs(next_shown - shown - durations[int(name)]), step + 1,
                                 "frame %s on show %.1f ms: %s" % (name, next_shown - shown, got["shown"]))
        loop = got["shown"][16][1] - got["shown"][8][1]
        self.assertLessEqual(abs(loop - sum(durations)), step + 1, got["shown"])

    def test_figures_of_shapes_of_their_own(self):
        """Two figures whose figure.txt gives their shape, exported with
        --export and --name and loaded into one scene: the example hero, a
        run of six frames and an idle of four, 96 x 80, each played by its
        tag's name; and twelve frames of 512 x 64, whose sheet holds them in
        rows of eight and four. Each sprite plays its own frames for their
        durations, each drawn as its BMP file, at the top left of a game
        512 x 80 and clear beside it. WebGL alone, as for the pair above."""
        site = make_site(self, "pair.html")
        frames = {}
        for name in ("hero", "wide"):
            d = os.path.join(site, name)
            if name == "hero":
                shutil.copytree(HERO, d)
            else:
                os.makedirs(d)
                next(s for s in S.SHAPES if s.name == name).write(d)
            body = "body.png" if name == "hero" else "body.bmp"
            with H.Tumblix(["--export", "--name", name, body], d, None, NO_DISPLAY) as run:
                self.assertEqual(run.wait()[0], 0, run.stderr)
            for ext in (".png", ".json"):
                shutil.copy(os.path.join(d, name + ext), site)
            with open(os.path.join(d, name + ".json")) as f:
                tags = json.load(f)["meta"]["frameTags"]
            for tag in tags:
                n = tag["to"] - tag["from"] + 1
                bmp = "out%02d.bmp" if tag is tags[0] else "out-" + tag["name"] + "-%02d.bmp"
                key = name if name == tag["name"] else name + ":" + tag["name"]
                frames[key] = (tag["from"], [H.read_bmp(os.path.join(d, bmp % (n - 1 - i)))[5] for i in range(n)])
        self.assertEqual({key: len(f) for key, (_, f) in frames.items()},
                         {"hero:run": 6, "hero:idle": 4, "wide": 12})
        self.assertEqual(H.png_header(os.path.join(site, "wide.png"))[:2], (4096, 128))
        self.assertEqual(H.png_header(os.path.join(site, "hero.png"))[:2], (6 * 96, 2 * 80))
        base = serve(site, self)
        with tempfile.TemporaryDirectory() as profile:
            got = browse(base + "index.html?renderer=webgl&names=%s&w=512&h=80" % ",".join(frames), profile)
        self.assertNotIn("error", got)
        for key, (first, pictures) in frames.items():
            n = len(pictures)
            self.assertEqual(got[key]["frames"], [dict(name=str(first + i), duration=100) for i in range(n)])
            self.assertEqual(len(got[key]["drawn"]), n)
            for i, (drawn, frame) in enumerate(zip(got[key]["drawn"], pictures)):
                self.assertEqual(self.drawn_diff(base64.b64decode(drawn), frame, 512, 80), "",
                                 "%s, frame %d" % (key, i))

    def drawn_diff(self, rgba, frame, width=H.WIN, height=H.WIN):
        """Where the picture drawn, width x height, differs from the frame at
        its top left corner: fully transparent where the frame is magenta,
        its exact colour and opaque elsewhere; clear beside the frame."""
        bad = []
        for y in range(height):
            for x in range(width):
                got = tuple(rgba[4 * (y * width + x):4 * (y * width + x) + 4])
                px = frame[y][x] if y < len(frame) and x < len(frame[0]) else H.MAGENTA
                if (got[3] != 0) if px == H.MAGENTA else (got != px + (255,)):
                    bad.append("(%d,%d) drew %s, want %s" % (x, y, got, px))
        return "" if not bad else "%d pixels differ, first: %s" % (len(bad), "; ".join(bad[:3]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
