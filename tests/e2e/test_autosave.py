"""Saving as you go: a change of the placement reaches out-placement.txt
within a second, without a line, an undo and a redo as any change; a change
not yet written is written when the window is closed and on SIGINT or
SIGTERM; every save keeps the file's comments and blank lines where they
stand; a file taken with nothing changed since is never written; a file that
does not read as a placement is kept, by an export too; a save that fails
says so once, and again only after one has succeeded."""
import os
import signal
import tempfile
import time
import unittest

import harness as H

FILE = "out-placement.txt"
NOBODY = 65534   # the unprivileged user: root may write anything
TYPO_WHY = "line 2: \"fcae\" is none of body, arms, face, w"
REFUSED_TYPO = "Couldn't read %s: %s\n" % (FILE, TYPO_WHY)
KEPT = "%s kept: %s; mend it and press L\n" % (FILE, TYPO_WHY)
TYPO = b"# by hand\nbody 1 2  fcae 3\n"
REFUSED = "Couldn't save %s\npermission denied\n" % FILE
# Long enough for a save that is due to have been tried: the wait after the
# last change is half a second.
TRIED = 1.5
# Written by hand: comments before, between and after the lines they
# annotate, blank lines, odd spacing.
HAND = (b"# hero, by hand\n\n  body 1 -2   arms 0\n# the right arm swings wide\n"
        b"frame 3 arm-r -1 2\n\n# the step\nframe 5\tfeet 0 +1\n# end\n")
# The same with odder spacing: CRLF and LF mixed, tabs, no ending at the end.
HAND_ODD = b"  # mine\t\r\n\r\nw -1   body 1 2\r\n\t# frames later\nframe 1  face 0 3 \r\n\n# end"


def legs_in(*frames):
    return "".join("frame %d  legs +1 +0\n" % f for f in frames)


def text(offsets):
    return H.placement_text(offsets) + "\n"


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


class Autosave(unittest.TestCase):
    def start(self, **kwargs):
        H.play_fixture(self, **kwargs)
        self.path = os.path.join(self.dir, FILE)
        self.expected_err = H.STARTED

    def read(self):
        try:
            with open(self.path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def expect(self, lines=""):
        """The program has printed lines since, and nothing else."""
        self.expected_err += lines
        self.assertEqual(self.run_.wait_lines(self.expected_err), self.expected_err)

    def test_a_nudge_reaches_the_file_within_a_second(self):
        self.start()
        offsets = dict(H.ZERO)
        for keys, change in ((("KP_6",), dict(bgoffx=1)),
                             (("w", "KP_8", "KP_9", "KP_1"), dict(armw=-1, bgoffy=-1, armoffy=-1, faceoffy=1))):
            with self.subTest(keys=keys):
                offsets.update(change)
                self.run_.keys(*keys)
                H.wait_until(lambda: self.read() == text(offsets).encode(), timeout=1.0,
                             what="%s holding %r" % (FILE, text(offsets)))
        self.assertEqual(sorted(os.listdir(self.dir)), ["body.bmp", FILE, "seq"])
        self.assertEqual(os.stat(self.path).st_mode & 0o777, 0o666 & ~current_umask())
        self.run_.close()
        self.assertEqual(self.run_.wait(), (0, H.STARTED))

    def test_a_change_not_yet_written_is_written_at_the_end(self):
        ends = (
            ("the window closed", lambda run: run.close()),
            ("SIGTERM", lambda run: run.proc.send_signal(signal.SIGTERM)),
            ("SIGINT", lambda run: run.proc.send_signal(signal.SIGINT)),
        )
        offsets = dict(bgoffx=-2, bgoffy=1)
        for what, end in ends:
            with self.subTest(what):
                self.start()
                # xdotool ends with a round trip to the server, so the key
                # events already wait in the program's queue when the close
                # or the signal comes; the program reads them both in one go.
                # No title is awaited: the save must still be due at the end.
                self.run_.keys("KP_4", "KP_2", "KP_4")
                self.assertIsNone(self.read(), "written before the end: the test came too late")
                end(self.run_)
                self.assertEqual(self.run_.wait(), (0, H.STARTED))
                self.assertEqual(self.read(), text(offsets).encode())
                self.doCleanups()

    def test_an_undo_or_redo_is_saved_as_you_go(self):
        self.start()
        nudged, zero = text(dict(bgoffx=1)).encode(), text(H.ZERO).encode()
        self.run_.keys("KP_6")
        H.wait_until(lambda: self.read() == nudged, what="the nudge saved")
        for keys, want in ((("ctrl+z",), zero), (("ctrl+y",), nudged), (("Control_R+z",), zero),
                           (("ctrl+shift+z",), nudged)):
            with self.subTest(keys=keys):
                self.run_.keys(*keys)
                H.wait_until(lambda: self.read() == want, what="%s holding %r" % (FILE, want))
        # L at once after a change still waiting to be saved takes the file
        # with that change, never the placement from before it.
        for keys, offsets in ((("ctrl+z", "l"), H.ZERO), (("ctrl+y", "l"), dict(bgoffx=1))):
            with self.subTest(keys=keys):
                self.run_.keys(*keys)
                self.expect("Placement from %s: %s\n" % (FILE, H.placement_text(offsets)))
                self.assertEqual(self.read(), text(offsets).encode())
                want = "Tumblix" + ("  " + H.placement_text(offsets) if offsets != H.ZERO else "")
                self.run_.wait_title(want)
        self.run_.close()
        self.assertEqual(self.run_.wait(), (0, self.expected_err))

    def test_comments_and_blank_lines_survive_every_save(self):
        self.start()
        with open(self.path, "wb") as f:
            f.write(HAND)
        taken = "Placement from %s: body +1 -2  arms +0  face +0  w +0  frames 3 5\n" % FILE
        self.expect(taken)   # as it changed on disk
        self.run_.keys("l")
        self.expect(taken)
        hand = HAND.decode()
        offsets = dict(bgoffx=2, bgoffy=-2)
        lines = hand.replace("  body 1 -2   arms 0\n", text(offsets))
        # As you go: the offsets' line rewritten where it stands.
        self.run_.keys("KP_6")
        H.wait_until(lambda: self.read() == lines.replace("frame 3 arm-r -1 2", "frame 3  arm-r -1 +2")
                     .replace("frame 5\tfeet 0 +1", "frame 5  feet +0 +1").encode(),
                     what="the offsets' line rewritten in place")
        # At an export: the legs moved in every frame; the frames without a
        # line get theirs in order, above a higher frame's line and the
        # comment that goes with it, else after the last frame line.
        self.run_.keys("Tab", "ctrl+shift+Right", "Print")
        shifts = {(f, "legs"): (1, 0) for f in range(8)}
        self.expect(H.saving_lines(offsets=offsets, shifts=shifts))
        self.assertEqual(self.read().decode(), lines.replace(
            "# the right arm swings wide\nframe 3 arm-r -1 2\n",
            legs_in(0, 1, 2) + "# the right arm swings wide\nframe 3  legs +1 +0  arm-r -1 +2\n").replace(
            "# the step\nframe 5\tfeet 0 +1\n",
            legs_in(4) + "# the step\nframe 5  legs +1 +0  feet +0 +1\n" + legs_in(6, 7)))
        # At a close, with the change still waiting: the legs back at zero
        # and the feet up a pixel in every frame, frame 5's line, no longer
        # needed, goes, the new ones take its place, the comments stay.
        self.run_.keys("ctrl+shift+Left", "shift+Tab", "ctrl+shift+Up")
        self.run_.close()
        self.assertEqual(self.run_.wait(), (0, self.expected_err))
        feet_in = lambda *frames: legs_in(*frames).replace("legs +1 +0", "feet +0 -1")
        self.assertEqual(self.read().decode(), lines.replace(
            "# the right arm swings wide\nframe 3 arm-r -1 2\n",
            feet_in(0, 1, 2) + "# the right arm swings wide\nframe 3  arm-r -1 +2  feet +0 -1\n").replace(
            "# the step\nframe 5\tfeet 0 +1\n", feet_in(4) + "# the step\n" + feet_in(6, 7)))

    def test_a_file_taken_with_nothing_changed_is_never_written(self):
        """Taken at start and again by L, kept byte for byte, its inode and
        time untouched, through keys that change no placement, the wait of a
        save, and the close."""
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.path = os.path.join(tmp.name, FILE)
        H.write_figure(tmp.name, H.fixture_figure())
        with open(self.path, "wb") as f:
            f.write(HAND_ODD)
        before = os.stat(self.path)
        self.run_ = H.Tumblix(["body.bmp"], tmp.name, self.xvfb.display)
        self.addCleanup(self.run_.stop)
        self.run_.wait_stderr(H.LOADED)
        self.run_.find_window(name="^Tumblix  ")
        self.run_.keys("l", "Tab", "space", "o", "plus", "ctrl+z", "period")
        self.run_.wait_stderr(H.LOADED + "Placement from")
        time.sleep(TRIED)
        self.run_.close()
        self.assertEqual(self.run_.wait()[0], 0)
        self.assertEqual(self.read(), HAND_ODD)
        after = os.stat(self.path)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))

    def test_a_file_that_holds_the_placement_is_left_alone(self):
        """Taken at start, then an export, a change and its undo, and the
        close: the file, which reads as the placement exported, keeps its
        bytes, its inode and its time throughout, whether written as a save
        would write it or in short forms by hand."""
        held = HAND.replace(b"  body 1 -2   arms 0", b"body +1 -2  arms +0  face +0  w +0").replace(
            b"frame 3 arm-r -1 2", b"frame 3  arm-r -1 +2").replace(b"frame 5\tfeet 0 +1", b"frame 5  feet +0 +1")
        hand_lines = H.saving_lines(offsets=dict(bgoffx=1, bgoffy=-2)).replace("w +0\n", "w +0  frames 3 5\n")
        cases = ((held, "Print", hand_lines), (HAND, "ctrl+s", hand_lines),
                 (b"body 2 -1\n", "ctrl+s", H.saving_lines(offsets=dict(bgoffx=2, bgoffy=-1))))
        for content, key, lines in cases:
            with self.subTest(content):
                self.xvfb = H.Xvfb()
                self.addCleanup(self.xvfb.stop)
                tmp = tempfile.TemporaryDirectory()
                self.addCleanup(tmp.cleanup)
                self.path = os.path.join(tmp.name, FILE)
                H.write_figure(tmp.name, H.fixture_figure())
                with open(self.path, "wb") as f:
                    f.write(content)
                os.utime(self.path, ns=(1, 10 ** 9))
                before = os.stat(self.path)
                self.run_ = H.Tumblix(["body.bmp"], tmp.name, self.xvfb.display)
                self.addCleanup(self.run_.stop)
                self.run_.wait_stderr(H.LOADED)
                self.run_.find_window(name="^Tumblix  ")
                self.run_.keys(key)
                self.run_.wait_stderr(lines)
                self.run_.keys("KP_6", "KP_4")
                time.sleep(TRIED)
                self.run_.close()
                self.assertEqual(self.run_.wait()[0], 0)
                after = os.stat(self.path)
                self.assertEqual((self.read(), after.st_ino, after.st_mtime_ns),
                                 (content, before.st_ino, before.st_mtime_ns))
                self.doCleanups()

    def test_a_file_that_does_not_read_is_kept(self):
        """A typo written by hand: said once, as it comes; kept byte for
        byte, its inode and time too, through saving as you go and an
        export, which writes the rest and says so after its lines. Mended,
        it is taken as it comes, as one step of the undo history, and the
        nudges after go on top of it."""
        self.start()
        with open(self.path, "wb") as f:
            f.write(TYPO)
        self.expect(REFUSED_TYPO)
        before = os.stat(self.path)
        self.run_.keys("KP_6", "KP_8")
        time.sleep(TRIED)
        self.expect()    # said once
        offsets = dict(bgoffx=1, bgoffy=-1)
        self.run_.keys("Print")
        self.expect(H.saving_lines(offsets=offsets) + KEPT)
        self.run_.keys("KP_2")
        time.sleep(TRIED)
        self.expect()
        after = os.stat(self.path)
        self.assertEqual((self.read(), after.st_ino, after.st_mtime_ns),
                         (TYPO, before.st_ino, before.st_mtime_ns))

        mended = b"# by hand\nbody 1 2  face 3\n"
        with open(self.path, "wb") as f:
            f.write(mended)
        self.expect("Placement from %s: body +1 +2  arms +0  face +3  w +0\n" % FILE)
        for keys, want in ((("ctrl+z",), b"# by hand\nbody +1 +0  arms +0  face +0  w +0\n"),
                           (("ctrl+y",), b"# by hand\nbody +1 +2  arms +0  face +3  w +0\n"),
                           (("KP_9",), b"# by hand\nbody +1 +2  arms -1  face +3  w +0\n")):
            with self.subTest(keys=keys):
                self.run_.keys(*keys)
                H.wait_until(lambda: self.read() == want, what="%s holding %r" % (FILE, want))
        self.run_.close()
        self.assertEqual(self.run_.wait(), (0, self.expected_err))

    def test_a_save_that_fails_says_so_once(self):
        """As nobody, in a folder nobody may not write to."""
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.path = os.path.join(self.dir, FILE)
        H.write_figure(self.dir, H.fixture_figure())
        os.chmod(self.dir, 0o755)
        self.run_ = H.Tumblix(["body.bmp"], self.dir, self.xvfb.display, preexec_fn=as_nobody)
        self.addCleanup(self.run_.stop)
        self.expected_err = H.STARTED
        self.expect()
        self.run_.find_window()

        self.run_.keys("KP_6")
        self.expect(REFUSED)
        self.run_.keys("KP_8")
        time.sleep(TRIED)
        self.expect()    # said once
        self.assertIsNone(self.read())

        os.chmod(self.dir, 0o777)
        self.run_.keys("KP_2")
        H.wait_until(lambda: self.read() == text(dict(bgoffx=1)).encode(), what="the nudge saved")
        self.assertEqual(os.stat(self.path).st_uid, NOBODY)
        os.chmod(self.dir, 0o755)
        self.run_.keys("KP_4")
        self.expect(REFUSED)   # again, after a save that succeeded
        self.assertEqual(self.read(), text(dict(bgoffx=1)).encode())
        self.run_.close()
        self.assertEqual(self.run_.wait(), (0, self.expected_err))


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


if __name__ == "__main__":
    unittest.main(verbosity=2)
