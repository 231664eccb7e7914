"""Exports that meet a fault or an unusual folder, as one table: a folder
where a file should go, a full disk, a locked working folder, a burst of
exports, symbolic links into other folders and file systems, files the user
may not write. Each run exports, meets its fault, clears it and exports
again: each failed file is reported (the sheet, its data file and the
preview with their cause) and left as it was, every other file holds its
frames with the right mode, no temporary file is left, and the program
plays on and ends normally."""
import os
import resource
import signal
import stat
import subprocess
import tempfile
import unittest

import harness as H

NAMES = ["out%02d.bmp" % n for n in range(8)]
SHEET, DATA, PREVIEW = H.HANDOVER
NOBODY = 65534   # the unprivileged user: root may write anything
UMASK = 0o002    # new files get 0666 less this


def starts_as(uid):
    """What the child does before exec: the umask; a write past
    RLIMIT_FSIZE fails with EFBIG instead of killing it, as on a full disk;
    and, for NOBODY, what setpriv --reuid --regid --clear-groups does."""
    def start():
        os.umask(UMASK)
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        if uid != 0:
            os.setgroups([])
            os.setgid(uid)
            os.setuid(uid)
    return start


def lock(directory):
    """Makes directory unwritable even for root (chattr +i); True if it worked."""
    if subprocess.run(["chattr", "+i", directory], capture_output=True).returncode != 0:
        return False
    try:
        with open(os.path.join(directory, ".probe"), "wb"):
            pass
    except OSError:
        return True
    os.remove(os.path.join(directory, ".probe"))
    unlock(directory)
    return False


def unlock(directory):
    subprocess.run(["chattr", "-i", directory], check=True)


def put(path, data, mode, uid=0):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    os.chown(path, uid, uid)


# ---------------------------------------------------------------- the faults
# Each takes the test; "before" makes the fault (after a first good export
# when the case asks for one), "clear" removes it.

def folder_at(*names):
    return dict(before=lambda t: [os.mkdir(t.path(name)) for name in names],
                check=lambda t: [t.assertEqual(os.listdir(t.path(name)), []) for name in names],
                clear=lambda t: [os.rmdir(t.path(name)) for name in names])


def no_room(t):
    _, hard = resource.prlimit(t.run_.proc.pid, resource.RLIMIT_FSIZE)
    resource.prlimit(t.run_.proc.pid, resource.RLIMIT_FSIZE, (4096, hard))


def room(t):
    _, hard = resource.prlimit(t.run_.proc.pid, resource.RLIMIT_FSIZE)
    resource.prlimit(t.run_.proc.pid, resource.RLIMIT_FSIZE, (hard, hard))


def lock_dir(t):
    if not lock(t.dir):
        t.skipTest("no way to make a folder unwritable here")
    t.addCleanup(lambda: os.path.exists(t.dir) and unlock(t.dir))


def links(t):
    """out07.bmp and the sheet lead to older files on another file system,
    out06.bmp and the data file to files not yet made in a subfolder,
    out05.bmp through a second link, out04.bmp and the preview to themselves;
    out03.bmp has a second hard link."""
    shm = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    t.addCleanup(lambda: subprocess.run(["rm", "-rf", shm]))
    t.elsewhere = shm
    put(os.path.join(shm, "walk-0.bmp"), b"old frame", 0o640)
    os.symlink(os.path.join(shm, "walk-0.bmp"), t.path("out07.bmp"))
    put(os.path.join(shm, "walk.png"), b"old sheet", 0o640)
    os.symlink(os.path.join(shm, "walk.png"), t.path(SHEET))
    os.symlink("assets/walk.json", t.path(DATA))
    os.symlink(PREVIEW, t.path(PREVIEW))
    os.mkdir(t.path("assets"))
    os.symlink("assets/walk-1.bmp", t.path("out06.bmp"))
    os.symlink("assets/walk-2.bmp", t.path("chain.bmp"))
    os.symlink("chain.bmp", t.path("out05.bmp"))
    os.symlink("out04.bmp", t.path("out04.bmp"))
    put(t.path("out03.bmp"), b"old frame", 0o644)
    os.link(t.path("out03.bmp"), t.path("kept.bmp"))


def links_kept(t):
    for n, target in ((7, os.path.join(t.elsewhere, "walk-0.bmp")), (6, "assets/walk-1.bmp"),
                      (5, "chain.bmp")):
        t.assertEqual(os.readlink(t.path(NAMES[n])), target, NAMES[n])
    t.assertEqual(os.readlink(t.path("out04.bmp")), "out04.bmp")
    t.assertEqual(os.readlink(t.path(SHEET)), os.path.join(t.elsewhere, "walk.png"))
    t.assertEqual(os.readlink(t.path(DATA)), "assets/walk.json")
    t.assertEqual(os.readlink(t.path(PREVIEW)), PREVIEW)
    t.assertEqual(sorted(os.listdir(t.elsewhere)), ["walk-0.bmp", "walk.png"])
    t.assertEqual(sorted(os.listdir(t.path("assets"))), ["walk-1.bmp", "walk-2.bmp", "walk.json"])
    # The replace breaks a hard link, as an editor's safe save does.
    with open(t.path("kept.bmp"), "rb") as f:
        t.assertEqual(f.read(), b"old frame")


def others_files(t):
    """As NOBODY: out04.bmp and the data file are root's and not writable by
    others, out05.bmp and the preview NOBODY's but read-only, out06.bmp and
    the sheet NOBODY's with mode 0640, out03.bmp root's and writable by all."""
    put(t.path("out04.bmp"), b"root's frame", 0o644)
    put(t.path("out05.bmp"), b"read-only frame", 0o444, NOBODY)
    put(t.path("out06.bmp"), b"private frame", 0o640, NOBODY)
    put(t.path("out03.bmp"), b"shared frame", 0o666)
    put(t.path(DATA), b"root's data", 0o644)
    put(t.path(PREVIEW), b"read-only preview", 0o444, NOBODY)
    put(t.path(SHEET), b"private sheet", 0o640, NOBODY)


def owners_kept(t):
    for name in NAMES + [SHEET, PREVIEW]:
        if name not in ("out04.bmp",):
            t.assertEqual(os.stat(t.path(name)).st_uid, NOBODY, name)
    t.assertEqual(os.stat(t.path("out04.bmp")).st_uid, 0)
    t.assertEqual(os.stat(t.path(DATA)).st_uid, 0)


def every(cause):
    return {name: cause for name in H.HANDOVER}


# name, user, first good export, before, failed frames, the sheet's, data
# file's and preview's failures with their causes, exports in a row, extra
# check, clear, modes other than 0666 & ~UMASK (by number or name), entries
# beside NAMES and H.HANDOVER
CASES = [
    dict(name="a folder at out03.bmp and at the sheet", failed=(3,),
         causes={SHEET: "a folder, not a file"}, **folder_at("out03.bmp", SHEET)),
    dict(name="no room for a whole file, as on a full disk", first=True, before=no_room,
         failed=range(8), causes={SHEET: "file too large", PREVIEW: "file too large"},
         clear=room),
    dict(name="working folder locked", first=True, before=lock_dir, failed=range(8),
         causes=every("permission denied"), placement_saved="permission denied",
         clear=lambda t: unlock(t.dir)),
    dict(name="ten exports in a burst, a folder at out05.bmp and the preview", exports=10,
         failed=(5,), causes={PREVIEW: "a folder, not a file"}, **folder_at("out05.bmp", PREVIEW)),
    dict(name="links to other folders and file systems", before=links, failed=(4,),
         causes={PREVIEW: "a link that loops"},
         check=links_kept, modes={7: 0o640, 3: 0o644, SHEET: 0o640},
         extra=["assets", "chain.bmp", "kept.bmp"]),
    dict(name="files the user may not write", user=NOBODY, before=others_files,
         failed=(4, 5), causes={DATA: "permission denied", PREVIEW: "permission denied"},
         check=owners_kept, modes={6: 0o640, 3: 0o666, SHEET: 0o640}),
]


class ExportFaults(unittest.TestCase):
    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, uid):
        self.xvfb = H.Xvfb()
        self.addCleanup(self.xvfb.stop)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        os.chmod(self.dir, 0o777)
        self.figure = H.fixture_figure()
        body = H.write_figure(self.dir, self.figure)
        self.run_ = H.Tumblix([body], self.dir, self.xvfb.display, preexec_fn=starts_as(uid))
        self.addCleanup(self.run_.stop)
        self.expected_err = self.run_.wait_stderr(H.LOADED)
        self.run_.find_window()

    def export(self, key, offsets, exports=1, failed=(), placement_saved=True, causes=None):
        """Presses key and Print, exports times over, each key moving the
        figure one more pixel to reach offsets at the last; waits for the
        lines of every export and, unless it fails, for out00.bmp (written
        last) to hold frame 7 with the offsets the last export used."""
        self.run_.keys(*[key, "Print"] * exports)
        axis, step = {"KP_4": ("bgoffx", -1), "KP_6": ("bgoffx", 1), "KP_2": ("bgoffy", 1)}[key]
        for k in range(exports - 1, -1, -1):
            placed = dict(offsets, **{axis: offsets[axis] - k * step})
            self.expected_err += H.saving_lines(failed, placed, placement_saved, causes)
        self.assertEqual(self.run_.wait_stderr(self.expected_err), self.expected_err)
        if 0 not in failed:
            want = H.compose(self.figure, 7, offsets)
            H.wait_until(lambda: os.path.exists(self.path("out00.bmp"))
                         and H.read_bmp(self.path("out00.bmp"))[5] == want,
                         what="out00.bmp of the last export")

    def snapshot(self):
        """What stands at each name now: its bytes and mode, or the listing of
        a folder, or None."""
        got = {}
        for name in NAMES + list(H.HANDOVER):
            try:
                st = os.stat(self.path(name))
            except OSError:
                got[name] = None
                continue
            if stat.S_ISDIR(st.st_mode):
                got[name] = sorted(os.listdir(self.path(name)))
            else:
                with open(self.path(name), "rb") as f:
                    got[name] = (f.read(), stat.S_IMODE(st.st_mode))
        return got

    def assert_frames(self, offsets, case, failed=(), before=None, causes=()):
        """Failed files as they were; the others hold their frames with the
        expected modes; the folder holds nothing else."""
        modes = case.get("modes", {})
        now = self.snapshot()
        for n, name in enumerate(NAMES):
            if n in failed:
                self.assertEqual(H.first_difference(now[name], before[name]), "", name)
                continue
            pixels = H.read_bmp(self.path(name))[5]
            self.assertEqual(H.diff(pixels, H.compose(self.figure, 7 - n, offsets)), "", name)
            self.assertEqual(oct(now[name][1]), oct(modes.get(n, 0o666 & ~UMASK)), name)
        written = [name for name in H.HANDOVER if name not in causes]
        for name in H.HANDOVER:
            if name in causes:
                self.assertEqual(H.first_difference(now[name], before[name]), "", name)
            else:
                self.assertEqual(oct(now[name][1]), oct(modes.get(name, 0o666 & ~UMASK)), name)
        frames = [H.compose(self.figure, i, offsets) for i in range(8)]
        self.assertEqual(H.handover_faults(self.dir, frames, written), [])
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["body.bmp", "out-placement.txt", "seq"] + NAMES
                                + list(H.HANDOVER) + case.get("extra", [])))

    def assert_plays_and_ends(self):
        """The picture still changes, and closing the window ends the run
        with status 0 and nothing more on stderr."""
        first = self.run_.screenshot()
        H.wait_until(lambda: self.run_.screenshot() != first, what="the next frame on screen")
        self.run_.close()
        self.assertEqual(self.run_.wait(), (0, self.expected_err))

    def test_faults(self):
        for case in CASES:
            with self.subTest(case["name"]):
                self.start(case.get("user", 0))
                offsets = dict(H.ZERO)
                if case.get("first"):
                    offsets["bgoffx"] -= 1
                    self.export("KP_4", offsets)
                    self.assert_frames(offsets, case)
                case.get("before", lambda t: None)(self)
                before = self.snapshot()
                exports = case.get("exports", 1)
                offsets["bgoffx"] += exports
                self.export("KP_6", offsets, exports, case["failed"],
                            case.get("placement_saved", True), case.get("causes"))
                self.assert_frames(offsets, case, case["failed"], before, case.get("causes", {}))
                case.get("check", lambda t: None)(self)

                case.get("clear", lambda t: None)(self)
                if "clear" in case:
                    offsets["bgoffy"] += 1
                    self.export("KP_2", offsets)
                    self.assert_frames(offsets, case)
                self.assert_plays_and_ends()
                self.doCleanups()


if __name__ == "__main__":
    unittest.main(verbosity=2)
