"""A figure with a figure.txt of its own, through the real program: a file it
can't take ends the run before SDL starts, with its line and status 8, and
--check and --export say the same; a part that fails to load ends the run
with its own name and status; the window is the figure's canvas and Tab names
its parts; its frames are watched, and a change of figure.txt while the
figure plays is told and changes nothing."""
import os
import tempfile
import unittest

import harness as H

# A display no server serves: a run that reached SDL would end with 255 there.
NO_DISPLAY = ":4095"
W, H_ = 40, 32
FIGURE = """# a cape behind, two frames
frames 2
size %d %d
part cape  art/cape-%%d.png
part legs  art/legs-%%02d.png
body
part feet  art/feet-%%d.png
""" % (W, H_)
FILES = ["art/cape-0.png", "art/cape-1.png", "art/legs-00.png", "art/legs-01.png",
         "art/feet-0.png", "art/feet-1.png"]


def block(w, h, colour):
    return [[colour] * w for _ in range(h)]


def write_figure(d, text=FIGURE):
    os.mkdir(os.path.join(d, "art"))
    for k, name in enumerate(FILES):
        H.write_png(os.path.join(d, name), block(6 + k, 4 + k, (40 * k, 200, 30)))
    H.write_png(os.path.join(d, "body.png"), block(10, 12, (90, 90, 90)))
    with open(os.path.join(d, "figure.txt"), "w") as f:
        f.write(text)


def remove(*names):
    return lambda d: [os.remove(os.path.join(d, n)) for n in names]


def damage(name):
    def change(d):
        with open(os.path.join(d, name), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + b"\0" * 40)
    return change


REFUSED = [
    ("frames beyond 64", "body\n\nframes 65\n", "line 3: frames 65 is out of 1 to 64"),
    ("a part's pattern without its number", FIGURE.replace("art/feet-%d.png", "art/feet.png"),
     "line 7: no %d in the pattern for the frame's number"),
    ("no body line", "frames 2\n", "no \"body\" line: where the body is drawn among the parts"),
]

PART_FAILURES = [
    ("a cape frame missing", remove("art/cape-1.png"),
     "Couldn't load cape\nart/cape-1.png: no such file\n", 3),
    ("a legs frame damaged", damage("art/legs-00.png"),
     "Couldn't load legs\nart/legs-00.png: damaged image\n", 2),
    ("a feet frame missing, and every other failing file named with it",
     remove("art/feet-0.png", "art/feet-1.png"),
     "Couldn't load feet\nart/feet-0.png: no such file\nalso art/feet-1.png: no such file\n", 4),
    ("a cape frame and a feet frame", remove("art/cape-0.png", "art/feet-1.png"),
     "Couldn't load cape\nart/cape-0.png: no such file\nalso art/feet-1.png: no such file\n", 3),
]


def edit(name, text, prefix=b""):
    """Rewrites the file name in the figure's folder: prefix, then its text with each (old, new) of text replaced."""
    def change(d):
        path = os.path.join(d, name)
        old = ""
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        for a, b in text:
            old = old.replace(a, b)
        with open(path, "wb") as f:
            f.write(prefix + old.encode())
    return change


def shared_legs(d):
    """The legs moved to a folder beside the figure's, shared with other figures."""
    os.rename(os.path.join(d, "art"), os.path.join(d, "..", "shared"))
    os.mkdir(os.path.join(d, "art"))
    for name in FILES:
        if not name.startswith("art/legs"):
            os.rename(os.path.join(d, "..", "shared", name[4:]), os.path.join(d, name))
    edit("figure.txt", [("art/legs-", "../shared/legs-")])(d)


def dangling_placement(d):
    os.symlink("gone/out-placement.txt", os.path.join(d, "out-placement.txt"))


# What a figure with figure.txt says in its own words, through the real
# program: (case, a change of the figure in hero/, the folder the run starts
# in, the arguments, the status, the end of standard error)
WORDS = [
    ("a frame opened for the body names its figure", None, "", ["--check", "hero/art/legs-00.png"], 2,
     "Couldn't load legs\nart/legs-00.png is one of the frames of the figure in {hero}; open its body image, "
     "body.png\n41 files: 40 failed, 0 with warnings\n"),
    ("a byte-order mark before the first line", edit("figure.txt", [], b"\xef\xbb\xbf"), "hero",
     ["--check", "body.png"], 0, "7 files: all good\n"),
    ("a part's name with a space", edit("figure.txt", [("part feet ", "part my feet ")]), "hero",
     ["--check", "body.png"], 8,
     "Couldn't read figure.txt: line 7: \"my feet\" is no part's name: a name has no spaces\n"),
    ("a pattern with a space", edit("figure.txt", [("art/feet-", "art/my feet-")]), "hero",
     ["--check", "body.png"], 8,
     "Couldn't read figure.txt: line 7: \"art/my feet-%d.png\" is no pattern: a pattern has no spaces\n"),
    ("a pattern that goes up to art shared between figures", shared_legs, "hero", ["--check", "body.png"], 0,
     "7 files: all good\n"),
    ("an absolute pattern", edit("figure.txt", [("art/feet-", "/art/feet-")]), "hero",
     ["--check", "body.png"], 8,
     "Couldn't read figure.txt: line 7: \"/art/feet-%d.png\" is no pattern: it starts with /, and a pattern "
     "is a path from the figure's folder\n"),
    ("a shift of one number in the placement file",
     edit("out-placement.txt", [("", "body +1 +0\nframe 1  cape +1\n")]), "hero", ["--export", "body.png"], 7,
     "Couldn't read out-placement.txt: line 2: \"cape\" has one number: a shift takes two, x and y\n"),
    ("a placement file that is a link into a missing folder", dangling_placement, "hero",
     ["--export", "body.png"], 6,
     "Couldn't save out-placement.txt\na link to gone/out-placement.txt, whose folder is missing\n"),
]


class Words(unittest.TestCase):
    def test_the_words_of_a_figure_with_figure_txt(self):
        for case, change, cwd, args, status, end in WORDS:
            with self.subTest(case), tempfile.TemporaryDirectory() as d:
                hero = os.path.join(d, "hero")
                os.mkdir(hero)
                write_figure(hero)
                if change:
                    change(hero)
                with H.Tumblix(args, os.path.join(d, cwd), NO_DISPLAY) as run:
                    got_status, err = run.wait()
                end = end.format(hero=os.path.realpath(hero))
                self.assertEqual((got_status, err[-len(end):]), (status, end), err)
                if args[0] == "--check":
                    self.assertEqual(err, end)


class FigureFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = H.Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def test_refused_before_sdl_starts(self):
        """On a display nobody serves the run still ends with 8 and its line
        alone: the file was read before any window was tried. --check and
        --export say the same."""
        for name, text, why in REFUSED:
            for args in (["body.png"], ["--check", "body.png"], ["--export", "body.png"]):
                with self.subTest(name, args=args), tempfile.TemporaryDirectory() as d:
                    write_figure(d, text)
                    with H.Tumblix(args, d, NO_DISPLAY) as run:
                        status, err = run.wait()
                    self.assertEqual((status, err), (8, "Couldn't read figure.txt: %s\n" % why))
                    self.assertEqual(sorted(os.listdir(d)), ["art", "body.png", "figure.txt"])

    def test_a_folder_for_a_figure_file(self):
        with tempfile.TemporaryDirectory() as d:
            write_figure(d)
            os.remove(os.path.join(d, "figure.txt"))
            os.mkdir(os.path.join(d, "figure.txt"))
            with H.Tumblix(["--check", "body.png"], d, NO_DISPLAY) as run:
                self.assertEqual(run.wait(), (8, "Couldn't read figure.txt: a folder, not a file\n"))

    def test_a_part_that_fails(self):
        for name, change, lines, status in PART_FAILURES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                write_figure(d)
                change(d)
                with H.Tumblix(["body.png"], d, self.xvfb.display) as run:
                    got_status, err = run.wait()
                self.assertEqual((H.own_lines(err), got_status), (lines, status))

    def test_the_figures_window_parts_and_a_new_figure_file(self):
        """The window is W x H; Tab names the cape first and Shift+Tab from
        there the feet; figure.txt rewritten while playing is told and the
        export keeps the shape the run started with; a part's frame is
        reloaded as it changes, and F5 reloads the body and the six frames."""
        with tempfile.TemporaryDirectory() as d:
            write_figure(d)
            with H.Tumblix(["body.png"], d, self.xvfb.display) as run:
                run.wait_stderr("Loaded nanananananana!\n")
                run.find_window()
                self.assertEqual(run.geometry(), (W, H_))
                run.keys("Tab")
                run.wait_title("Tumblix  [cape]")
                run.keys("shift+Tab")
                run.wait_title("Tumblix  [feet]")
                with open(os.path.join(d, "figure.txt"), "a") as f:
                    f.write("sway 1 1 2 2\n")
                run.wait_stderr("figure.txt changed; start tumblix again to take the new shape\n")
                H.write_png(os.path.join(d, "art/legs-01.png"), block(3, 3, (1, 2, 3)))
                run.wait_stderr("Reloaded art/legs-01.png\n")
                run.keys("F5")
                run.wait_stderr("Reloaded 7 files\n")
                run.keys("ctrl+s")
                run.wait_stderr("Placement: ")
                self.assertEqual(run.geometry(), (W, H_))
            for n in range(2):
                w, h = H.read_bmp(os.path.join(d, "out%02d.bmp" % n))[:2]
                self.assertEqual((w, h), (W, H_))
            self.assertFalse(os.path.exists(os.path.join(d, "out02.bmp")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
