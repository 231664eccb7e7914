"""The command line and where an export hands over: each mistake with an
option names itself after the usage line (status 4, nothing written); --out
DIR puts the sheet, its data file and the preview in DIR, from --export and
from a window's Ctrl+S alike, the BMPs and the placement file staying beside
the figure; an export that would write over a file the figure reads is
refused before anything is written; two exports at once on one folder leave
only whole files."""
import json
import os
import subprocess
import tempfile
import unittest

import harness as H
import test_startup

NO_DISPLAY = {"DISPLAY": None, "SDL_VIDEODRIVER": None, "TERM": None}
USAGE = "Syntax:  tumblix bgnd.bmp\n"
FRAMES = ["out%02d.bmp" % n for n in range(8)]


def run(args, cwd, display=None, user=None):
    """(status, stderr) of tumblix with args, with no display unless given."""
    with H.Tumblix(list(args), cwd, display, None if display else NO_DISPLAY, preexec_fn=user) as r:
        return r.wait()


class Out(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.top = tmp.name
        self.hero = os.path.join(self.top, "hero")
        os.makedirs(self.hero)
        self.figure = H.fixture_figure()
        H.write_figure(self.hero, self.figure)

    def files(self):
        return sorted(os.listdir(self.hero))

    def test_each_mistake_is_named(self):
        """A table of wrong command lines: the usage line, then the one
        naming the mistake and pointing to --help; no argument and two body
        images keep the usage line alone. Nothing is written."""
        cases = [
            ([], ""),
            (["body.bmp", "body.bmp"], ""),
            (["--name", "my.hero", "body.bmp"], "--name my.hero: a name is 1 to 64 letters, digits, - or _"),
            (["--export", "--check", "body.bmp"], "--export and --check don't go together"),
            (["--trim", "body.bmp", "--trim"], "--trim is given twice"),
            (["--nmae", "hero", "body.bmp"], "--nmae is no option"),
            (["--export"], "no body image given"),
            (["--export", "body.bmp", "--out"], "--out needs a value after it"),
            (["--export", "--out", "nowhere", "body.bmp"], "--out nowhere: no such folder"),
            (["--export", "--out=body.bmp", "body.bmp"], "--out body.bmp: not a folder"),
            (["--out", ".", "--out", ".", "body.bmp"], "--out is given twice"),
            (["body.bmp", "--version"], "--version goes alone"),
        ]
        before = self.files()
        for args, hint in cases:
            with self.subTest(args=args):
                want = USAGE + (hint + " (tumblix --help)\n" if hint else "")
                self.assertEqual(run(args, self.hero), (4, want))
                self.assertEqual(self.files(), before)

    def handed_over(self, d, tag, image):
        """The sheet, data file and preview in d, checked by outside readers:
        meta.image the sheet's bare name, the sheet 8 frames wide."""
        with open(os.path.join(d, tag + ".json"), encoding="utf-8") as f:
            meta = json.load(f)["meta"]
        self.assertEqual((meta["image"], meta["frameTags"][0]["name"]), (image, tag))
        self.assertEqual(H.png_header(os.path.join(d, image))[:2], (8 * H.WIN, H.WIN))
        self.assertEqual(H.gif_delays(os.path.join(d, tag + ".gif")), [10] * 8)

    def test_out_for_export_and_ctrl_s(self):
        """--out DIR (relative to where the run starts, which then moves into
        the figure's folder) and --out=DIR: the three files in DIR, the BMPs
        and the placement file beside the figure, nothing else in DIR; the
        Saving lines name DIR's files."""
        game = os.path.join(self.top, "game", "assets")
        os.makedirs(game)
        real = os.path.realpath(game)
        xvfb = H.Xvfb()
        self.addCleanup(xvfb.stop)
        lines = H.saving_lines().replace("Saving walk.", "Saving %s/walk." % real)
        lines = lines.replace("Saving " + H.SHEET, "Saving %s/walk.png" % real)
        lines = lines.replace("Saving " + H.SHEET_DATA, "Saving %s/walk.json" % real)
        lines = lines.replace("Saving " + H.PREVIEW, "Saving %s/walk.gif" % real)
        lines = lines.replace("Saving " + H.WEBP, "Saving %s/walk.webp" % real)
        moved = "Working in hero, where body.bmp's seq/ is\n"
        start = moved + H.warning_lines(self.figure)
        for how in ("--export", "ctrl+s"):
            with self.subTest(how=how):
                args = ["--name", "walk", "hero/body.bmp"]
                if how == "--export":
                    self.assertEqual(run(["--export", "--out", "game/assets"] + args, self.top), (0, start + lines))
                else:
                    with H.Tumblix(["--out=game/assets"] + args, self.top, xvfb.display) as r:
                        r.wait_stderr(H.LOADED)
                        r.find_window()
                        r.keys("ctrl+s")
                        r.wait_stderr(start + H.LOADED + lines)
                        r.close()
                        self.assertEqual(r.wait(), (0, start + H.LOADED + lines))
                self.assertEqual(sorted(os.listdir(game)), ["walk.gif", "walk.json", "walk.png", "walk.webp"])
                self.assertEqual(self.files(), sorted(["body.bmp", "seq", "out-placement.txt"] + FRAMES))
                self.handed_over(game, "walk", "walk.png")
                for name in os.listdir(game):
                    os.remove(os.path.join(game, name))
                os.remove(os.path.join(self.hero, "out-placement.txt"))

    def test_out_that_cannot_be_written(self):
        """A DIR nobody may write to: the BMPs are written, the three files
        each get their Couldn't save lines, status 6."""
        shut = os.path.join(self.top, "shut")
        os.makedirs(shut, mode=0o555)
        os.chmod(shut, 0o555)
        os.chmod(self.top, 0o777)
        os.chmod(self.hero, 0o777)
        for root, dirs, names in os.walk(self.hero):
            for n in dirs + names:
                os.chmod(os.path.join(root, n), 0o777)
        causes = {name: "permission denied" for name in H.HANDOVER}
        lines = H.saving_lines(causes=causes)
        for name in H.HANDOVER:
            lines = lines.replace(" %s\n" % name, " %s/%s\n" % (os.path.realpath(shut), name))
        with H.Tumblix(["--export", "--out", shut, "body.bmp"], self.hero, None, NO_DISPLAY,
                       preexec_fn=test_startup.as_nobody) as r:
            self.assertEqual(r.wait(), (6, H.warning_lines(self.figure) + lines))
        self.assertEqual(os.listdir(shut), [])

    def test_no_export_over_the_figures_files(self):
        """Whatever names them (--name, a frame named like a BMP through a
        link, a link in --out's folder): refused at start, status 4, one line
        naming both files; nothing written, the art unchanged. A window run
        is refused the same way."""
        outdir = os.path.join(self.top, "out")
        os.makedirs(outdir)
        os.symlink(os.path.join(self.hero, "seq", "foot-5.png"), os.path.join(outdir, "feet.gif"))
        H.write_png(os.path.join(self.hero, "hero.png"), self.figure["body"])
        link = os.path.join(self.hero, "out04.bmp")
        frame = "one of the figure's frames"
        # (arguments, a link out04.bmp to seq/leg-3.png, the files named)
        cases = [
            (["--name", "hero", "hero.png"], False, "hero.png would overwrite hero.png, the figure's body image"),
            (["--name=out-sheet", "out-sheet.png"], False,
             "out-sheet.png would overwrite out-sheet.png, the figure's body image"),
            (["hero.png"], True, "out04.bmp would overwrite seq/leg-3.png, " + frame),
            (["--out", outdir, "--name", "feet", "hero.png"], False,
             "%s/feet.gif would overwrite seq/foot-5.png, %s" % (os.path.realpath(outdir), frame)),
        ]
        H.write_png(os.path.join(self.hero, "out-sheet.png"), self.figure["body"])
        for args, linked, line in cases:
            if linked:
                os.symlink("seq/leg-3.png", link)
            before = {n: os.stat(os.path.join(self.hero, n)).st_mtime_ns for n in self.files()}
            for mode in (["--export"], []):
                with self.subTest(args=args, mode=mode):
                    self.assertEqual(run(mode + args, self.hero), (4, "Won't export: %s\n" % line))
                    self.assertEqual({n: os.stat(os.path.join(self.hero, n)).st_mtime_ns for n in self.files()},
                                     before)
                    self.assertEqual(os.listdir(outdir), ["feet.gif"])
            if linked:
                os.remove(link)

    def test_two_exports_at_once_leave_whole_files(self):
        """Two --export runs side by side on one folder, ten times: every
        file there is whole (the BMPs as the composition gives them, the
        sheet a PNG ImageMagick reads, the data file JSON), none left half
        written or as a temporary file."""
        want = [H.compose(self.figure, 7 - n) for n in range(8)]
        env = H.program_env(None, NO_DISPLAY)
        for k in range(10):
            procs = [subprocess.Popen([H.binary(), "--export", "body.bmp"], cwd=self.hero, env=env,
                                      stderr=subprocess.DEVNULL) for _ in range(2)]
            self.assertEqual([p.wait(timeout=H.DEFAULT_TIMEOUT) for p in procs], [0, 0])
        self.assertEqual(self.files(), sorted(["body.bmp", "seq", "out-placement.txt"] + FRAMES
                                              + list(H.HANDOVER)))
        for n in range(8):
            self.assertEqual(H.diff(H.read_bmp(os.path.join(self.hero, FRAMES[n]))[5], want[n]), "", FRAMES[n])
        self.assertEqual(H.handover_faults(self.hero, [H.compose(self.figure, i) for i in range(8)]), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
