"""How the loop waits, end to end: paused and untouched it sleeps until
something happens, however long, and still answers a key at once; a close,
SIGTERM or SIGINT ends a paused run at once; playing, it sleeps between
frames instead of every 10 ms; a SIGTERM that comes just before the wait's
poll() still ends it. Run on each SDL library the suite runs on."""
import os
import platform
import re
import shutil
import signal
import subprocess
import time
import unittest

import harness as H


def wakeups(pid):
    """The voluntary context switches of the process so far: each sleep it woke from."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise AssertionError("no voluntary_ctxt_switches in /proc/%d/status" % pid)


def wakeups_over(pid, seconds):
    before = wakeups(pid)
    time.sleep(seconds)   # what is counted: the program left alone this long
    return wakeups(pid) - before


def pause(run, suffix=""):
    """Space; the frame index the title says is held."""
    run.keys("space")
    title = H.wait_until(lambda: re.fullmatch(r"Tumblix  frame ([0-7])" + re.escape(suffix),
                                              run.title()[0]),
                         what="a paused title")
    run._last_key = ""
    return int(title.group(1))


class Wait(unittest.TestCase):
    def setUp(self):
        H.play_fixture(self)
        self.frames = [H.compose(self.figure, i) for i in range(8)]

    def window(self):
        return self.run_.screenshot()[2]

    def shown(self):
        """The frame index the window shows now, or None."""
        rows = self.window()
        return next((i for i, want in enumerate(self.frames) if rows == want), None)

    def wait_window(self, want):
        try:
            H.wait_until(lambda: self.window() == want, timeout=5, what="the picture")
        except TimeoutError:
            self.fail(H.diff(self.window(), want))

    def test_paused_sleeps_until_a_key_and_answers_it(self):
        i = pause(self.run_)
        self.wait_window(self.frames[i])
        # Nothing is due: a loop that looked every 10 ms would wake 300 times.
        self.assertLessEqual(wakeups_over(self.run_.proc.pid, 3), 6)
        self.assertEqual(H.diff(self.window(), self.frames[i]), "")
        self.run_.keys("KP_4")
        offsets = dict(H.ZERO, bgoffx=-1)
        self.run_.wait_title("Tumblix  frame %d  %s" % (i, H.placement_text(offsets)))
        self.wait_window(H.compose(self.figure, i, offsets))
        # The nudge is saved half a second later; after that nothing is due.
        saved = os.path.join(self.dir, "out-placement.txt")
        H.wait_until(lambda: os.path.exists(saved), timeout=3, what="the placement saved")
        self.assertLessEqual(wakeups_over(self.run_.proc.pid, 2), 4)
        self.run_.keys("period")
        i = (i + 1) % 8
        self.run_.wait_title("Tumblix  frame %d  %s" % (i, H.placement_text(offsets)))
        self.wait_window(H.compose(self.figure, i, offsets))
        self.assertEqual(self.run_.stderr, H.STARTED)

    def test_playing_sleeps_between_frames(self):
        # Ten frames a second, each a wakeup at its time and one for the
        # display's reply: about 20; a loop of 10 ms slices wakes over 100.
        self.assertLess(wakeups_over(self.run_.proc.pid, 3), 3 * 40)
        seen = set()
        H.wait_until(lambda: seen.add(self.shown()) or len(seen - {None}) >= 3,
                     what="three different frames")


class EndWhilePaused(unittest.TestCase):
    """Each way a run is ended, after a pause left untouched: nothing due, the
    loop sleeps with no timeout, and must still end at once."""

    ENDS = (
        ("the window closed", lambda run: run.close()),
        ("SIGTERM", lambda run: run.proc.send_signal(signal.SIGTERM)),
        ("SIGINT", lambda run: run.proc.send_signal(signal.SIGINT)),
    )

    def test_ends_at_once(self):
        for what, end in self.ENDS:
            with self.subTest(what):
                H.play_fixture(self)
                moved = "  " + H.placement_text(dict(H.ZERO, bgoffx=1))
                self.run_.keys("KP_6")   # a key first: the loop has handled one
                self.run_.wait_title("Tumblix" + moved)
                pause(self.run_, moved)
                time.sleep(1.5)      # what is tested: a run left paused, then ended
                end(self.run_)
                self.assertEqual(self.run_.wait(timeout=3), (0, H.STARTED))


GDB = shutil.which("gdb")


def asleep_in_poll(pid):
    """Whether the process sleeps in poll() on three descriptors with no
    timeout (x86-64: system call 7; nfds and the timeout its second and
    third arguments)."""
    with open("/proc/%d/syscall" % pid) as f:
        fields = f.read().split()
    return fields[0] == "7" and int(fields[2], 16) == 3 and int(fields[3], 16) & 0xffffffff == 0xffffffff


@unittest.skipUnless(GDB and platform.machine() == "x86_64",
                     "needs gdb, and x86-64 for the registers the breakpoint reads")
class SignalBeforeTheWait(unittest.TestCase):
    """The race a signal handler alone leaves open: SIGTERM handled after the
    loop last looked for SDL's quit event but before its poll() begins. The
    program is stopped by gdb at the entry of that poll() (three descriptors:
    the signal pipe, the watcher's, the X connection; no timeout, paused),
    sent SIGTERM there and let go: it must end at once. Nothing else may be
    waiting on those descriptors then, or the poll() would end without the
    signal's byte: the loop is woken by a move of the pointer, one burst of
    X events read whole, not by a key, whose release comes after it and
    whose change of the placement is saved into the folder watched."""

    def test_sigterm_at_the_entry_of_poll_ends_the_run(self):
        H.play_fixture(self)
        pause(self.run_)
        pid = self.run_.proc.pid
        H.wait_until(lambda: asleep_in_poll(pid), what="the paused loop asleep in poll()")
        # x86-64: nfds in rsi, the timeout in edx.
        commands = ["set pagination off", "handle SIGTERM nostop noprint pass",
                    "break poll if $rsi == 3 && (int)$rdx == -1", "continue",
                    "shell kill -TERM %d" % pid, "delete", "detach", "quit"]
        gdb = subprocess.Popen([GDB, "-q", "-nx", "-batch", "-p", str(pid)]
                               + [a for c in commands for a in ("-ex", c)],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
        self.addCleanup(lambda: gdb.poll() is None and (gdb.kill(), gdb.wait()))
        seen = ""
        while "Breakpoint 1 at" not in seen:
            line = gdb.stdout.readline()
            if not line:
                gdb.wait()
                if "ptrace" in seen:
                    self.skipTest("gdb may not attach here: " + seen.strip().splitlines()[-1])
                self.fail("gdb set no breakpoint: %s" % seen)
            seen += line
        # Asleep in poll() already when gdb attached: the pointer, moved into
        # the window, wakes the loop into the next one.
        self.run_.xdotool("mousemove", "--window", self.run_.window, 20, 30)
        out, _ = gdb.communicate(timeout=30)
        # "Breakpoint 1.2," where a sanitizer's poll() comes before the C library's.
        self.assertRegex(out, r"Breakpoint 1(\.\d+)?, ", "gdb never stopped at the wait's poll()")
        self.assertEqual(self.run_.wait(timeout=3), (0, H.STARTED))


if __name__ == "__main__":
    unittest.main(verbosity=2)
