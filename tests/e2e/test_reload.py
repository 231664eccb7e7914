"""Art that reloads itself: image files changed on disk while the figure plays
show up in the next export, pixel-exact; a file that fails to reload keeps the
old art and the export byte-identical; F5 reloads every file. All of it holds
both where the kernel tells of changes and where the files are looked at
instead; a save in several steps gives one line, and while paused a save
shows at once."""
import os
import re
import struct
import time
import unittest
import zlib

import harness as H


def rgb_sprite(layer, frame, w, h):
    """A new picture for a part: the fixture's pattern in other colours (green
    is never 0, so only the holes are magenta)."""
    return [[px if px == H.MAGENTA else (255 - px[0], px[1], px[2]) for px in row]
            for row in H._sprite(layer % 6, frame, w, h)]


# Ways of putting new bytes at a path, as editors save.
def in_place(path, data):
    """Rewritten in place by one write over the old bytes; a shorter picture is
    padded after its end, which readers ignore, so no moment shows a part."""
    fd = os.open(path, os.O_WRONLY)
    try:
        old = os.fstat(fd).st_size
        os.pwrite(fd, data + b"\0" * max(0, old - len(data)), 0)
    finally:
        os.close(fd)


def renamed(path, data):
    """Written beside it and renamed over it, as GIMP, Krita or Aseprite save."""
    tmp = os.path.join(os.path.dirname(path), ".new-" + os.path.basename(path))
    with open(tmp, "wb") as f:
        f.write(data)
    os.rename(tmp, path)


def recreated(path, data):
    """Written again where a deleted file was: a new file appears there whole
    (linked in from a scratch name, so no look finds it empty)."""
    tmp = os.path.join(os.path.dirname(path), ".new-" + os.path.basename(path))
    with open(tmp, "wb") as f:
        f.write(data)
    os.link(tmp, path)
    os.remove(tmp)


def truncated_then_written(path, data):
    """Emptied and written again through one opening, with a pause between
    the halves, as some editors save."""
    with open(path, "wb") as f:
        f.write(data[:len(data) // 2])
        f.flush()
        time.sleep(0.005)
        f.write(data[len(data) // 2:])


def emptied_then_written(path, data):
    """Emptied and closed, then opened again and written: two steps."""
    open(path, "wb").close()
    time.sleep(0.005)
    with open(path, "ab") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def gif_empty_picture():
    """A GIF whose first picture has no pixels: SDL_image 1.2 would crash on it."""
    head = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\xff\x00\xff\x00\x00\x00"
    return (head + b"," + struct.pack("<HHHHB", 0, 0, 0, 1, 0)
            + b"\x02\x1e\x28\xff\x00\xff\x21\xac\xbd\xd0\x29\x00\x3b")


def huge_png(side=30000):
    """A PNG whose header claims side x side, with a few rows."""
    chunk = lambda kind, d: (struct.pack(">I", len(d)) + kind + d
                             + struct.pack(">I", zlib.crc32(kind + d)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\0" * (1 + side * 3) * 4)) + chunk(b"IEND", b""))


def put_folder(path):
    os.remove(path)
    os.mkdir(path)


def put_bytes(data):
    return lambda path: renamed(path, data)


def half_written(path):
    """The first half of the picture, as a save caught half way shows it."""
    data = read(path)
    renamed(path, data[:len(data) // 2])


# (what happens, the file as the program names it, the change, the cause printed)
FAILURES = (
    ("half written", "seq/leg-2.png", half_written, "damaged image"),
    ("deleted", "seq/arm-l-5.png", os.remove, "no such file"),
    ("a folder", "seq/grenade2-003.png", put_folder, "a folder, not a file"),
    ("not an image", "seq/foot-1.png", put_bytes(b"just some text\n"), "not an image"),
    ("a GIF the guard refuses", "seq/arm-r-6.png", put_bytes(gif_empty_picture()), "damaged image"),
    ("30000 x 30000", "seq/leg-7.png", put_bytes(huge_png()),
     "30000 \u00d7 30000 pixels; at most 16777216 (4096 \u00d7 4096)"),
    ("16000 x 16000 body", "body.bmp", put_bytes(huge_png(16000)),
     "16000 \u00d7 16000 pixels; at most 16777216 (4096 \u00d7 4096)"),
    ("body not an image", "body.bmp", put_bytes(b"BMnot really"), "damaged image"),
)


class Playing(unittest.TestCase):
    """The fixture figure playing, placed off zero; its stderr followed line by line."""

    def setUp(self, **kwargs):
        H.play_fixture(self, **kwargs)
        self.expected_err = H.STARTED
        # A placement of its own, which no reload may touch.
        self.offsets = dict(H.ZERO, bgoffx=-1, armw=-1)
        self.run_.keys("KP_4", "w")

    def path(self, name):
        return os.path.join(self.dir, name)

    def expect(self, lines):
        """The program prints lines next, and nothing else."""
        self.expected_err += lines
        self.assertEqual(self.run_.wait_lines(self.expected_err), self.expected_err)

    def export(self):
        """Exports; returns the eight files' bytes (all written once the
        placement line is out)."""
        self.run_.keys("Print")
        self.expect(H.saving_lines(offsets=self.offsets))
        return H.exported(self.dir)

    def assert_frames(self):
        for i in range(8):
            name = "out%02d.bmp" % (7 - i)
            pixels = H.read_bmp(self.path(name))[5]
            self.assertEqual(H.diff(pixels, H.compose(self.figure, i, self.offsets)), "", name)

    def change(self, part, i, image, how):
        """Puts a new picture for frame i of part (or the body) on disk, and
        into the figure the frames are checked against."""
        if part == "body":
            name = "body.bmp"
            self.figure["body"] = image
            data = H.bmp_bytes(image)
        else:
            name = H.PATTERNS[part] % i
            self.figure[part][i] = image
            data = H.png_bytes(image)
        how(self.path(name), data)
        return name


class Reload(Playing):
    def test_each_kind_of_edit_shows_in_the_next_export(self):
        self.export()
        self.assert_frames()
        edits = (
            ("legs", 3, (37, 21), in_place),
            ("face", 5, (16, 12), renamed),
            ("feet", 7, (60, 30), renamed),      # a new size is centred by it
            ("armr", 1, (20, 9), in_place),      # smaller, in place
            ("body", None, (31, 45), in_place),
        )
        for layer, (part, i, size, how) in enumerate(edits):
            with self.subTest(part=part, how=how.__name__):
                name = self.change(part, i, rgb_sprite(6, layer, *size), how)
                self.expect(H.reloaded(self.figure, name))
                self.export()
                self.assert_frames()

        # Deleted and written again: the old art stays meanwhile.
        before = self.export()
        os.remove(self.path("seq/arm-l-4.png"))
        self.expect("Couldn't reload seq/arm-l-4.png: no such file\n")
        self.assertEqual(H.first_difference(self.export(), before), "")
        self.change("arml", 4, rgb_sprite(7, 4, 50, 13), recreated)
        self.expect(H.reloaded(self.figure, "seq/arm-l-4.png"))
        self.export()
        self.assert_frames()
        self.assertTrue(self.run_.alive())
        self.assertEqual(self.run_.title(), ("Tumblix  " + H.placement_text(self.offsets), H.icon_title()))

    def test_failed_reload_keeps_the_old_art(self):
        good = self.export()
        for what, name, breaks, cause in FAILURES:
            with self.subTest(what):
                original = read(self.path(name))
                breaks(self.path(name))
                self.expect("Couldn't reload %s: %s\n" % (name, cause))
                # One line per change: a later look at every file, proved by
                # another file's reload, says nothing more about this one.
                renamed(self.path("seq/foot-0.png"), read(self.path("seq/foot-0.png")))
                self.expect(H.reloaded(self.figure, "seq/foot-0.png"))
                self.assertEqual(H.first_difference(self.export(), good), "")
                self.assertTrue(self.run_.alive())
                # A later good write is picked up.
                if os.path.isdir(self.path(name)):
                    os.rmdir(self.path(name))
                renamed(self.path(name), original)
                self.expect(H.reloaded(self.figure, name))
        self.assertEqual(H.first_difference(self.export(), good), "")
        self.assert_frames()

    def test_f5_reloads_every_file(self):
        self.run_.keys("F5")
        self.expect(H.reloaded_all(self.figure))
        renamed(self.path("seq/grenade2-000.png"), b"not a picture")
        self.expect("Couldn't reload seq/grenade2-000.png: not an image\n")
        self.run_.keys("F5")
        self.expect("Couldn't reload seq/grenade2-000.png: not an image\n"
                    + H.reloaded_all(self.figure, failed=["seq/grenade2-000.png"]))
        self.export()
        self.assert_frames()


    def test_two_saves_within_one_second_both_show(self):
        # Same size, same file, the same whole second of change time: only the
        # times' fractions tell the second save from the first.
        name = H.PATTERNS["legs"] % 3
        path = self.path(name)
        pictures = [rgb_sprite(6, n, 37, 21) for n in range(2)]
        datas = [H.png_bytes(p) for p in pictures]
        size = max(os.path.getsize(path), *map(len, datas))
        for attempt in range(5):
            time.sleep(1.02 - time.time() % 1)   # just after a second boundary
            stamps = []
            for picture, data in zip(pictures, datas):
                self.figure["legs"][3] = picture
                in_place(path, data + b"\0" * (size - len(data)))
                stamps.append(os.stat(path).st_mtime_ns // 10**9)
                self.expect("Reloaded %s\n" % name)
            self.export()
            self.assert_frames()
            if stamps[0] == stamps[1]:
                break
        else:
            self.fail("no two saves fell within one second in five tries")


class LookedAt(Reload):
    """Where the kernel can't tell of changes, the files are looked at twice a
    second: every reload above holds for the looks as well."""

    def setUp(self):
        super().setUp(env={"TUMBLIX_NO_INOTIFY": "1"})


class Notified(Playing):
    """What the kernel's notices give beyond the looks."""

    def test_a_save_in_steps_gives_one_line(self):
        edits = (
            ("legs", 2, truncated_then_written),
            ("face", 4, emptied_then_written),
            ("body", None, emptied_then_written),
            ("feet", 6, renamed),
        )
        for layer, (part, i, how) in enumerate(edits):
            with self.subTest(part=part, how=how.__name__):
                size = (31, 45) if part == "body" else H.SIZES[part][i]
                name = self.change(part, i, rgb_sprite(6, layer, *size), how)
                self.expect("Reloaded %s\n" % name)
                # Nothing more comes of it: the next line is another file's.
                renamed(self.path("seq/foot-0.png"), read(self.path("seq/foot-0.png")))
                self.expect("Reloaded seq/foot-0.png\n")
        self.export()
        self.assert_frames()

    def test_a_rename_while_paused_shows_at_once(self):
        self.run_.keys("space")
        held = H.wait_until(lambda: re.fullmatch(r"Tumblix  frame ([0-7])  (.*)", self.run_.title()[0]),
                            what="a paused title")
        self.assertEqual(held.group(2), H.placement_text(self.offsets))
        i = int(held.group(1))
        for layer, part in enumerate(("legs", "body")):
            size = (31, 45) if part == "body" else H.SIZES[part][i]
            image = rgb_sprite(6, layer, *size)
            name = self.change(part, i, image, renamed)
            # Held at frame 3, the new legs are wider than the window: its line follows.
            warned = H.image_warning(image)
            self.expect("Reloaded %s\n" % name + ("%s: %s\n" % (name, warned) if warned else ""))
            # Paused, nothing else would draw it.
            want = H.compose(self.figure, i, self.offsets)
            H.wait_until(lambda: self.run_.screenshot()[2] == want, timeout=5,
                         what="the new %s on show" % part)
        self.assertEqual(self.run_.title()[0], held.group(0))


class Unwatched(Playing):
    """With the watcher off (the benchmarks' switch), F5 alone reloads, as on
    file systems whose times cannot be trusted."""

    def setUp(self):
        super().setUp(env={"TUMBLIX_NO_WATCH": "1"})

    def test_f5_reloads_what_changed(self):
        before = self.export()
        self.change("legs", 0, rgb_sprite(6, 0, 44, 20), in_place)
        self.change("body", None, rgb_sprite(7, 0, 25, 40), renamed)
        self.assertEqual(H.first_difference(self.export(), before), "")   # nothing watched: nothing reloaded
        self.run_.keys("F5")
        self.expect(H.reloaded_all(self.figure))
        self.export()
        self.assert_frames()


if __name__ == "__main__":
    unittest.main(verbosity=2)
