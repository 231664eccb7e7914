"""Drives the real tumblix under Xvfb: the X server, the program, its window,
real key presses, screenshots, fixture images and the picture a frame must be.

Shared by the end-to-end, reliability and soak tests and the benchmarks, so it
stays plain: functions and two small classes, the standard library only, and
the X tools Debian ships (Xvfb, xdotool, ImageMagick's import).
"""
import atexit
import inspect
import json
import os
import re
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

WIN = 128                  # the window is WIN x WIN
MAGENTA = (255, 0, 255)    # ground of every frame, transparent in every image
OFFSETX = (3, 1, 0, 0, -1, -3, 0, 0)   # the body's sway per frame index
OFFSETY = (5, 3, 0, 2, 5, 3, 0, 2)
PARTS = ("legs", "face", "arml", "armr", "feet")
PATTERNS = {
    "legs": "seq/leg-%01d.png",
    "face": "seq/grenade2-%03d.png",
    "arml": "seq/arm-l-%01d.png",
    "armr": "seq/arm-r-%01d.png",
    "feet": "seq/foot-%01d.png",
}
ZERO = dict(bgoffx=0, bgoffy=0, armoffy=0, faceoffy=0, armw=0)

DEFAULT_TIMEOUT = 10.0


def binary():
    """The program under test: $TUMBLIX_BIN, set by CTest."""
    return _required_env("TUMBLIX_BIN")


def wm_close_tool():
    """The helper that closes a window as a window manager does: $TUMBLIX_WM_CLOSE."""
    return _required_env("TUMBLIX_WM_CLOSE")


def _required_env(name):
    path = os.environ.get(name)
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("$%s must name an executable (CTest sets it)" % name)
    return path


_sdl = []


def sdl_version():
    """The SDL 1.2 the program loads here, as its helper $TUMBLIX_SDL_VERSION
    reports it: e.g. "SDL 1.2.15", or "SDL 1.2.60 (sdl12-compat)"."""
    if not _sdl:
        _sdl.append(subprocess.run([_required_env("TUMBLIX_SDL_VERSION")], env=program_env(),
                                   capture_output=True, text=True, check=True).stdout.strip())
    return _sdl[0]


def sdl12_compat():
    """Whether the program runs on sdl12-compat (SDL 1.2 on SDL2), not classic SDL."""
    return sdl_version().endswith("(sdl12-compat)")


def icon_title():
    """The window's icon title (WM_ICON_NAME): "Tumblix" as the program sets
    it; SDL2 sets none, so sdl12-compat leaves it out."""
    return None if sdl12_compat() else "Tumblix"


def _required_dir(name):
    path = os.environ.get(name)
    if not path or not os.path.isdir(path):
        raise RuntimeError("$%s must name a folder (CTest sets it)" % name)
    return path


def tool(name):
    """Path of an X tool; ImageMagick's own when a different 'name' is first on PATH."""
    debian = "/usr/bin/" + name
    if os.access(debian, os.X_OK):
        return debian
    found = shutil.which(name)
    if not found:
        raise RuntimeError("%s not found: run scripts/deps" % name)
    return found


def wait_until(cond, timeout=DEFAULT_TIMEOUT, interval=0.01, what=None):
    """Polls cond() until it returns something true, which it returns. The
    timeout names what it waited for: what, else cond's own source line."""
    deadline = time.monotonic() + timeout
    while True:
        got = cond()
        if got:
            return got
        if time.monotonic() > deadline:
            raise TimeoutError("timed out after %.1f s waiting for %s" % (timeout, what or _source(cond)))
        _check_time()
        time.sleep(interval)


def _source(function):
    try:
        return " ".join(inspect.getsource(function).split())
    except (OSError, TypeError):
        return repr(function)


# ---------------------------------------------------------------- failures said at once

class _ToldAtOnce(unittest.TextTestResult):
    """Writes each failure and error out as it happens, flushed, besides the
    summary at the end: a test that fails subtest after subtest, each after
    its own wait, says what failed long before the run ends or is ended."""

    def addError(self, test, err):
        super().addError(test, err)
        self._tell("ERROR", test, err)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._tell("FAIL", test, err)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._tell("FAIL" if issubclass(err[0], test.failureException) else "ERROR", subtest, err)

    def _tell(self, flavour, test, err):
        self.stream.writeln("\n%s (at once): %s\n%s" % (flavour, test, self._exc_info_to_string(err, test)))
        self.stream.flush()


# For the runner unittest.main() makes in each file that imports the harness.
unittest.TextTestRunner.resultclass = _ToldAtOnce


# CTest ends a test that outlives its TIMEOUT without a word. CTest says the
# timeout in $TUMBLIX_TEST_TIMEOUT: a little before it, the wait under way
# fails, naming where it was, and every test after it fails at its start,
# so that the run ends on its own and says what failed.
TIME_LEFT_AT_THE_END = 10.0   # s for the cleanups and the summary
_out_of_time = []


def _time_is_up(signum, frame):
    _out_of_time.append(True)
    _check_time()


def _check_time():
    if _out_of_time:
        raise TimeoutError("out of time: CTest ends this run at %s s" % os.environ["TUMBLIX_TEST_TIMEOUT"])


if os.environ.get("TUMBLIX_TEST_TIMEOUT") and threading.current_thread() is threading.main_thread():
    signal.signal(signal.SIGALRM, _time_is_up)
    signal.setitimer(signal.ITIMER_REAL,
                     max(1.0, float(os.environ["TUMBLIX_TEST_TIMEOUT"]) - TIME_LEFT_AT_THE_END))


def busy(test):
    """A process that keeps a core busy until the test's cleanups kill it:
    presses land at other moments on a loaded machine."""
    proc = subprocess.Popen([sys.executable, "-c", "while True: pass"])
    test.addCleanup(lambda: (proc.kill(), proc.wait()))
    return proc


# ---------------------------------------------------------------- X server

LOADED = "Loaded nanananananana!\n"
ONLY_MAGENTA = "(only exact magenta is transparent)"


def own_lines(text):
    """stderr without libpng's own complaints about a damaged file."""
    return "".join(line for line in text.splitlines(True) if not line.startswith("libpng"))


def stop_process(proc):
    """SIGTERM, then SIGKILL if it has not ended within 5 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Xvfb:
    """An Xvfb of its own on a free display, chosen by the server (-displayfd).

    -noreset: by default the server resets when its last client leaves and
    drops connections made meanwhile, so a program started right after
    another ended would sometimes find no display."""

    def __init__(self, timeout=DEFAULT_TIMEOUT, depth=24, size="640x480", args=()):
        """depth: bits per pixel of the screen (8, 15, 16 or 24; Xvfb has no
        32-bit screens, its 24-bit one already stores 32 bits a pixel);
        args: more of Xvfb's options."""
        _check_time()
        rfd, wfd = os.pipe()
        try:
            self.proc = subprocess.Popen(
                [tool("Xvfb"), "-displayfd", str(wfd), "-nolisten", "tcp",
                 "-noreset", "-screen", "0", "%sx%d" % (size, depth)] + list(args),
                pass_fds=(wfd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(wfd)
        try:
            self.display = ":" + self._read_display(rfd, timeout)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(rfd)

    def _read_display(self, rfd, timeout):
        data = b""
        deadline = time.monotonic() + timeout
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([rfd], [], [], left)[0]:
                raise TimeoutError("Xvfb did not report its display")
            chunk = os.read(rfd, 64)
            if not chunk:
                raise RuntimeError("Xvfb exited with status %s" % self.proc.wait())
            data += chunk
        return data.decode().strip()

    def env(self, base=None):
        """An environment for X clients of this server."""
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        return env

    def stop(self):
        stop_process(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


# ---------------------------------------------------------------- the program

_runtime = []


def _runtime_dir():
    """An empty runtime folder, as a login session has: SDL2's Wayland
    library looks for its display there and, with none set, prints a
    complaint of its own."""
    if not _runtime:
        _runtime.append(tempfile.mkdtemp(prefix="tumblix-runtime-"))
        atexit.register(shutil.rmtree, _runtime[0], True)
    return _runtime[0]


def program_env(display=None, extra=None):
    """The environment tumblix runs in: ours, on the given display, with SDL's
    X11 driver (never its console fallback), the SDL library that
    $TUMBLIX_SDL_LIBDIR holds if it is set, a runtime folder and, unless the caller's
    environment already says otherwise, no leak report from ASan at exit.
    A variable that extra sets to None is left out."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
        env["SDL_VIDEODRIVER"] = "x11"
    else:
        env["SDL_VIDEODRIVER"] = "dummy"
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env.setdefault("XDG_RUNTIME_DIR", _runtime_dir())
    sdl = os.environ.get("TUMBLIX_SDL_LIBDIR")
    if sdl:   # another SDL 1.2 (sdl12-compat) in place of the one it was built with
        env["LD_LIBRARY_PATH"] = sdl + (":" + env["LD_LIBRARY_PATH"]
                                        if env.get("LD_LIBRARY_PATH") else "")
    for name, value in (extra or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


_reachable = {}


def reachable(path):
    """A copy of the file or folder at path where any user can read and run
    it: a run as another user (nobody) cannot reach a build in a checkout that
    lies in a folder of mode 0700. The copies go at exit."""
    if path not in _reachable:
        if not _reachable:
            base = tempfile.mkdtemp(prefix="tumblix-reachable-")
            os.chmod(base, 0o755)
            atexit.register(shutil.rmtree, base, True)
            _reachable[None] = base
        dest = os.path.join(_reachable[None], str(len(_reachable)), os.path.basename(path))
        os.makedirs(os.path.dirname(dest), mode=0o755)
        if os.path.isdir(path):
            shutil.copytree(path, dest, symlinks=True)
        else:
            shutil.copy2(path, dest)
        for root, dirs, files in os.walk(os.path.dirname(dest)):
            for name in dirs + files:
                p = os.path.join(root, name)
                mode = os.lstat(p).st_mode
                if not stat.S_ISLNK(mode):   # read for all; run for all what its owner runs
                    os.chmod(p, mode | 0o444 | (0o111 if mode & 0o100 else 0))
        _reachable[path] = dest
    return _reachable[path]


def reachable_env(env):
    """env with the library path, the preloaded libraries and the sanitizers'
    suppression files it names made reachable."""
    env = dict(env)
    for name in ("LD_LIBRARY_PATH", "LD_PRELOAD"):
        if env.get(name):
            env[name] = ":".join(reachable(p) if os.path.exists(p) else p
                                 for p in env[name].split(":") if p)
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if env.get(name):
            env[name] = ":".join(_reachable_option(o) for o in env[name].split(":"))
    return env


def _reachable_option(option):
    """A sanitizer's key=value option, a suppression file made reachable."""
    key, _, value = option.partition("=")
    if key == "suppressions" and os.path.isfile(value):
        return "%s=%s" % (key, reachable(value))
    return option


class Tumblix:
    """One run of the program: its stderr is collected as it comes, so a test
    can wait for lines without sleeping."""

    def __init__(self, args, cwd, display=None, env=None, preexec_fn=None):
        """Starts the program with args in cwd, on display (None: SDL's dummy
        driver), env added to its environment. With preexec_fn, which may
        make the run another user's, the program and the libraries its
        environment names run from reachable copies."""
        self.display = display
        self.window = None
        self._last_key = ""
        self._err = b""
        self._eof = False
        self._cond = threading.Condition()
        program, env = binary(), program_env(display, env)
        if preexec_fn:
            program, env = reachable(program), reachable_env(env)
        self.proc = subprocess.Popen(
            [program] + list(args), cwd=cwd, env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            chunk = self.proc.stderr.read1(4096)
            with self._cond:
                if not chunk:
                    self._eof = True
                    self._cond.notify_all()
                    return
                self._err += chunk
                self._cond.notify_all()

    @property
    def stderr(self):
        """Everything the program has written to stderr so far, as text."""
        with self._cond:
            return self._err.decode("utf-8", "replace")

    def wait_stderr(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until stderr contains text; returns all of stderr."""
        with self._cond:
            ok = self._cond.wait_for(
                lambda: text.encode() in self._err or self._eof,
                timeout)
            got = self._err.decode("utf-8", "replace")
        self._last_key = ""   # the program has answered: no repeat to fear
        if not ok or text not in got:
            raise AssertionError("stderr never showed %r; it holds %r (exit %s)"
                                 % (text, got, self.proc.poll()))
        return got

    def wait_lines(self, expected, timeout=DEFAULT_TIMEOUT):
        """Waits until stderr, less libpng's own lines, is as long as expected;
        returns it, to be compared whole with expected."""
        with self._cond:
            self._cond.wait_for(
                lambda: len(own_lines(self._err.decode("utf-8", "replace"))) >= len(expected)
                or self._eof, timeout)
            got = own_lines(self._err.decode("utf-8", "replace"))
        self._last_key = ""
        return got

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the exit; returns (status, whole stderr)."""
        status = self.proc.wait(timeout=timeout)
        self._reader.join(timeout)
        return status, self.stderr

    def alive(self):
        return self.proc.poll() is None

    def xenv(self):
        """The environment of the X tools: the program's display; the helper
        may be built with ASan too."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        return env

    def find_window(self, timeout=DEFAULT_TIMEOUT, title="Tumblix", name=None):
        """The id of the window titled exactly title (waits for it to map),
        or of the one whose title matches the regular expression name."""
        if name is None:
            name = "^%s$" % re.sub(r"([][.^$*+?(){}|\\])", r"\\\1", title)
        try:
            out = subprocess.run(
                [tool("xdotool"), "search", "--sync", "--onlyvisible", "--name", name],
                env=self.xenv(), capture_output=True, text=True, timeout=timeout,
                check=True).stdout.split()
        except subprocess.TimeoutExpired:
            raise TimeoutError("timed out after %.1f s waiting for a window named %r (exit %s)"
                               % (timeout, name, self.proc.poll())) from None
        if len(out) != 1:
            raise AssertionError("expected one Tumblix window, found %r" % out)
        self.window = out[0]
        return self.window

    def xdotool(self, *args, timeout=DEFAULT_TIMEOUT):
        return subprocess.run([tool("xdotool")] + [str(a) for a in args],
                              env=self.xenv(), capture_output=True, text=True,
                              timeout=timeout, check=True).stdout

    def title(self):
        """The window's title and icon title (WM_NAME, WM_ICON_NAME), by the
        window's id: find_window finds it only while the title is "Tumblix"."""
        out = subprocess.run([tool("xprop"), "-id", self.window, "WM_NAME", "WM_ICON_NAME"],
                             env=self.xenv(), capture_output=True, text=True,
                             timeout=DEFAULT_TIMEOUT, check=True).stdout
        names = {}
        for line in out.splitlines():
            key, _, value = line.partition(" = ")
            names[key.split("(")[0].strip()] = value.strip().strip('"')
        return names.get("WM_NAME"), names.get("WM_ICON_NAME")

    def title_utf8(self):
        """The window's title as desktops show it (_NET_WM_NAME, UTF-8): WM_NAME
        holds only what Latin-1 can say. In the C locale xprop writes each
        byte past ASCII as an octal escape, whatever the caller's locale."""
        env = dict(self.xenv(), LC_ALL="C")
        out = subprocess.run([tool("xprop"), "-id", self.window, "_NET_WM_NAME"],
                             env=env, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT,
                             check=True).stdout
        _, equals, value = out.strip().partition(" = ")
        if not equals:
            return None
        text, raw, k = value[1:-1], b"", 0
        while k < len(text):
            if text[k] == "\\" and text[k + 1:k + 4].isdigit():
                raw += bytes([int(text[k + 1:k + 4], 8)])
                k += 4
            elif text[k] == "\\":
                raw += text[k + 1].encode()
                k += 2
            else:
                raw += text[k].encode()
                k += 1
        return raw.decode("utf-8")

    def wait_title(self, want, timeout=DEFAULT_TIMEOUT):
        """Waits until the window's title is want. The program has then
        answered the keys before, so the same key may come next."""
        wait_until(lambda: self.title()[0] == want, timeout,
                   what="the title %r (it is %r)" % (want, self.title()[0]))
        self._last_key = ""

    def position(self):
        """(x, y) of the window's top left corner on the screen."""
        out = self.xdotool("getwindowgeometry", self.window)
        x, y = out.split("Position:")[1].split()[0].split(",")
        return int(x), int(y)

    def geometry(self):
        """(width, height) of the window as X reports it."""
        out = self.xdotool("getwindowgeometry", self.window)
        size = out.split("Geometry:")[1].split()[0]
        w, h = size.split("x")
        return int(w), int(h)

    def focus(self):
        """Gives the window the keyboard focus (there is no window manager)."""
        self.xdotool("windowfocus", "--sync", self.window)

    def keys(self, *keys):
        """Presses and releases each key, in order, through the XTEST
        extension, as a real keyboard would; e.g. keys("KP_4", "shift+w").

        Never the same key twice in a row: SDL 1.2 takes a release followed
        within 2 ms by a press of the same key for auto-repeat and drops both,
        and a busy X server can stamp them in the same millisecond. Put
        another key between (the offsets add up the same), or wait for the
        program's answer to the first (wait_stderr) before pressing it again."""
        sent = (self._last_key,) + keys
        for a, b in zip(sent, sent[1:]):
            if a.lower() == b.lower():
                raise ValueError("%s twice in a row: SDL may drop it as auto-repeat" % a)
        self.focus()
        if keys:
            self.xdotool("key", "--delay", "5", *keys)
            self._last_key = keys[-1]

    def keydown(self, key):
        """Holds a key down (e.g. Shift_L) until keyup().

        The program takes Shift from each key event, so a Shift let go at
        once counts too (test_export's quick Shift+W); the tests that hold it
        press Print before keyup() and wait for the export, which comes after
        the keys in the queue."""
        self.focus()
        self.xdotool("keydown", key)
        self._last_key = key

    def keyup(self, key):
        self.xdotool("keyup", key)
        self._last_key = ""

    def close(self, timeout=DEFAULT_TIMEOUT):
        """Asks the window to close as a window manager does (WM_DELETE_WINDOW)."""
        subprocess.run([wm_close_tool(), self.window], env=self.xenv(),
                       timeout=timeout, check=True)

    def screenshot(self, timeout=DEFAULT_TIMEOUT):
        """The window's pixels now, as (width, height, rows of (r, g, b))."""
        data = subprocess.run([tool("import"), "-window", self.window, "-depth", "8", "ppm:-"],
                              env=self.xenv(), capture_output=True,
                              timeout=timeout, check=True).stdout
        return read_ppm(data)

    def stop(self):
        """Ends the run if a test left it running (SIGTERM: SDL posts its quit)."""
        stop_process(self.proc)
        self._reader.join(5)
        self.proc.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def play_fixture(test, depth=24, screen="640x480", xvfb_args=(), **kwargs):
    """Starts a private Xvfb of that depth and screen size (and xvfb_args)
    and the program on the fixture figure in a fresh directory, until it has
    loaded and shown its window; the test's cleanups undo it all. Sets
    test.xvfb, test.dir, test.figure and test.run_. The directory is always
    named "figure", so the exports of two such runs name their tags alike."""
    test.xvfb = Xvfb(depth=depth, size=screen, args=xvfb_args)
    test.addCleanup(test.xvfb.stop)
    tmp = tempfile.TemporaryDirectory()
    test.addCleanup(tmp.cleanup)
    test.dir = os.path.join(tmp.name, "figure")
    test.figure = fixture_figure()
    body = write_figure(test.dir, test.figure)
    test.run_ = Tumblix([body], test.dir, test.xvfb.display, **kwargs)
    test.addCleanup(test.run_.stop)
    test.run_.wait_stderr(LOADED)
    test.run_.find_window()


def resave(path):
    """The same bytes written anew and renamed over the file, as editors save."""
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".new", "wb") as f:
        f.write(data)
    os.rename(path + ".new", path)


def file_id(path):
    """What tells one file at path from the next one renamed over it, or None."""
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return st.st_ino, st.st_mtime_ns


def wait_replaced(path, before, timeout=DEFAULT_TIMEOUT):
    """Waits until a new file stands at path, before being file_id(path) of
    the old one. The export prints a file's "Saving" line before it writes
    the file, so the last line alone does not mean out00.bmp is there yet."""
    wait_until(lambda: file_id(path) not in (None, before), timeout,
               what="a new " + os.path.basename(path))


def placement_text(offsets=None):
    """The placement in the words of the title, the export and the placement
    file: "body +2 -1  arms -3  face +1  w -2"."""
    o = dict(ZERO, **(offsets or {}))
    return "body %+d %+d  arms %+d  face %+d  w %+d" % (
        o["bgoffx"], o["bgoffy"], o["armoffy"], o["faceoffy"], o["armw"])


# What an export writes besides the eight frames, in the order it says so.
SHEET, SHEET_DATA, PREVIEW, WEBP = "out-sheet.png", "out-sheet.json", "out-preview.gif", "out-preview.webp"
HANDOVER = (SHEET, SHEET_DATA, PREVIEW, WEBP)


def frames_text(shifts):
    """The "  frames 3 5" ending of a placement line: the frames with a shift
    that is not zero, from a (frame, part name) -> (dx, dy) mapping."""
    frames = sorted({i for (i, _), d in (shifts or {}).items() if d != (0, 0)})
    return "  frames " + " ".join(map(str, frames)) if frames else ""


def cut_line(frames):
    """The line an --alpha export says after its Saving lines, for frames
    composed as the sheet holds them (rows of (r, g, b, a)): how many pixels of
    partial alpha its BMPs and preview cut; "" if none."""
    n = sum(0 < px[3] < 255 for frame in frames for row in frame for px in row)
    return ("the BMPs and the preview cut %s of partial alpha at 128; the sheet keeps them\n" % _pixels(n)
            if n else "")


def saving_lines(failed=(), offsets=None, placement_saved=True, causes=None, shifts=None, cut="", layers=()):
    """The lines one export prints: out07.bmp down to out00.bmp, each followed
    by its "Couldn't save" line when its number is in failed; the sheet, its
    data file and the previews, each followed by its "Couldn't save" line and
    its cause when causes (a name: cause mapping) names it; with --layers
    the layer sheets named in layers; with --alpha its
    cut line (cut_line); then the placement it used (with its shifts), and,
    when placement_saved is not True, the "Couldn't save" line of
    out-placement.txt and the cause placement_saved gives."""
    text = ""
    for n in range(7, -1, -1):
        text += "Saving out%02d.bmp\n" % n
        if n in failed:
            text += "Couldn't save out%02d.bmp\n" % n
    for name in HANDOVER:
        text += "Saving %s\n" % name
        if name in (causes or {}):
            text += "Couldn't save %s\n%s\n" % (name, causes[name])
    text += "".join("Saving %s\n" % name for name in layers)
    text += cut
    text += "Placement: %s%s\n" % (placement_text(offsets), frames_text(shifts))
    if placement_saved is not True:
        text += "Couldn't save out-placement.txt\n%s\n" % placement_saved
    return text


# ---------------------------------------------------------------- images on disk

def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))


def png_bytes(pixels):
    """A PNG of rows of (r, g, b) or (r, g, b, a) tuples: RGB or RGBA by the
    length of the first pixel."""
    h, w = len(pixels), len(pixels[0])
    channels = len(pixels[0][0])
    colour_type = {3: 2, 4: 6}[channels]
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(raw))
            + _chunk(b"IEND", b""))


def write_png(path, pixels):
    with open(path, "wb") as f:
        f.write(png_bytes(pixels))


def bmp_bytes(pixels):
    """A 24-bit bottom-up BMP of rows of (r, g, b)."""
    h, w = len(pixels), len(pixels[0])
    stride = (w * 3 + 3) & ~3
    body = b"".join(bytes(c for px in row for c in (px[2], px[1], px[0])).ljust(stride, b"\0")
                    for row in reversed(pixels))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return head + info + body


def write_bmp(path, pixels):
    with open(path, "wb") as f:
        f.write(bmp_bytes(pixels))


def exported(directory):
    """The bytes of out00.bmp to out07.bmp in directory, by number."""
    files = {}
    for n in range(8):
        with open(os.path.join(directory, "out%02d.bmp" % n), "rb") as f:
            files[n] = f.read()
    return files


def read_bmp(path):
    """(width, height, bpp, compression, info header size, rows of (r, g, b))
    of a 24-bit bottom-up BMP."""
    with open(path, "rb") as f:
        return read_bmp_bytes(f.read(), path)


def read_bmp_bytes(data, name="the data"):
    """read_bmp of a file's bytes."""
    if data[:2] != b"BM":
        raise ValueError("%s is not a BMP" % name)
    offset, = struct.unpack_from("<I", data, 10)
    infosize, w, h, _planes, bpp, compression = struct.unpack_from("<IiiHHI", data, 14)
    pixels = None
    if bpp == 24 and h > 0:
        stride = (w * 3 + 3) & ~3
        pixels = []
        for y in range(h):
            row = data[offset + (h - 1 - y) * stride:][:w * 3]
            pixels.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(w)])
    return w, h, bpp, compression, infosize, pixels


def magick_rgba(path, timeout=DEFAULT_TIMEOUT):
    """The RGBA bytes of every picture in path, one after another, as Debian's
    ImageMagick decodes them; an animation's frames each whole (coalesced)."""
    return subprocess.run([tool("convert"), path, "-coalesce", "-depth", "8", "rgba:-"],
                          capture_output=True, timeout=timeout, check=True).stdout


def webp_frames(path, timeout=DEFAULT_TIMEOUT):
    """An animated WebP as libwebp's own animation decoder gives it:
    (width, height, loop count, [(end in ms, the canvas's RGBA bytes)])."""
    out = subprocess.run([_required_env("TUMBLIX_WEBP_FRAMES"), path], capture_output=True,
                         timeout=timeout, check=True).stdout
    head, _, rest = out.partition(b"\n")
    w, h, loops, count = map(int, head.split())
    frames = []
    for _ in range(count):
        end, _, rest = rest.partition(b"\n")
        frames.append((int(end), rest[:w * h * 4]))
        rest = rest[w * h * 4:]
    return w, h, loops, frames


def png_header(path):
    """(width, height, bit depth, colour type, interlace) from a PNG's IHDR."""
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("%s is not a PNG" % path)
    w, h, depth, colour, _compression, _filter, interlace = struct.unpack(">IIBBBBB", head[16:29])
    return w, h, depth, colour, interlace


def gif_blocks(path):
    """What a GIF says besides its pixels: its size, the NETSCAPE2.0 loop
    count (None without one) and, frame by frame, (delay in hundredths,
    disposal method, transparent index or None, left, top, width, height)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("%s is not a GIF" % path)
    width, height, flags = struct.unpack_from("<HHB", data, 6)
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)

    def sub_blocks(pos):
        chunks = []
        while data[pos]:
            chunks.append(data[pos + 1:pos + 1 + data[pos]])
            pos += 1 + data[pos]
        return chunks, pos + 1

    loops, frames, control = None, [], (0, 0, None)
    while data[pos] != 0x3B:
        if data[pos] == 0x21:
            label = data[pos + 1]
            chunks, pos = sub_blocks(pos + 2)
            if label == 0xF9:
                packed, delay, index = struct.unpack_from("<BHB", chunks[0])
                control = (delay, (packed >> 2) & 7, index if packed & 1 else None)
            elif label == 0xFF and chunks[0] == b"NETSCAPE2.0" and chunks[1][0] == 1:
                loops = struct.unpack_from("<H", chunks[1], 1)[0]
        elif data[pos] == 0x2C:
            left, top, w, h, flags = struct.unpack_from("<HHHHB", data, pos + 1)
            pos += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
            _, pos = sub_blocks(pos + 1)   # past the LZW code size
            frames.append(control + (left, top, w, h))
            control = (0, 0, None)
        else:
            raise ValueError("%s: unknown block 0x%02x at %d" % (path, data[pos], pos))
    return width, height, loops, frames


def read_ppm(data):
    """(width, height, rows of (r, g, b)) of a binary PPM (P6, maxval 255)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit P6 PPM")
    w, h = int(fields[1]), int(fields[2])
    rows = []
    for y in range(h):
        row = data[pos + y * w * 3:pos + (y + 1) * w * 3]
        rows.append(list(zip(row[0::3], row[1::3], row[2::3])))   # at 8x, a million pixels
    return w, h, rows


def save_png_view(path, rows, scale=3):
    """Writes rows of (r, g, b) as a PNG scaled up, for a person to look at."""
    write_png(path, [[px for px in row for _ in range(scale)]
                     for row in rows for _ in range(scale)])


# ---------------------------------------------------------------- the picture a frame must be

# The parts as the program names them (the title, the placement file), in drawing order.
PART_NAMES = ("legs", "arm-l", "arm-r", "body", "face", "feet")


def compose(figure, i, offsets=None, alpha=False, shifts=None):
    """The 128 x 128 picture of frame i: rows of (r, g, b).

    figure maps "body" to one image and each of PARTS to a list of eight
    images, an image being rows of (r, g, b) or (r, g, b, a) tuples. The
    ground is magenta; legs, left arm, right arm, body, face and feet are drawn
    in that order, each centred and shifted by its offsets and by its own
    shift in frame i, clipped to the window; magenta pixels are transparent
    and alpha plays no part, except with alpha (--alpha), where alpha below
    128 is transparent too. shifts maps (frame, part name) to (dx, dy); a
    part it leaves out is not shifted.
    """
    o = dict(ZERO, **(offsets or {}))
    i &= 7
    layers = (
        (figure["legs"][i], 0, 0),
        (figure["arml"][i], o["armw"], o["armoffy"]),
        (figure["armr"][i], -o["armw"], o["armoffy"]),
        (figure["body"], OFFSETX[i] + o["bgoffx"], OFFSETY[i] + o["bgoffy"]),
        (figure["face"][i], 0, o["faceoffy"]),
        (figure["feet"][i], 0, 0),
    )
    out = [[MAGENTA] * WIN for _ in range(WIN)]
    for part, (image, dx, dy) in zip(PART_NAMES, layers):
        sx, sy = (shifts or {}).get((i, part), (0, 0))
        h, w = len(image), len(image[0])
        x0 = WIN // 2 - int(w / 2) + dx + sx
        y0 = WIN // 2 - int(h / 2) + dy + sy
        for y in range(max(0, -y0), min(h, WIN - y0)):
            row, dest = image[y], out[y0 + y]
            for x in range(max(0, -x0), min(w, WIN - x0)):
                px = row[x][:3]
                if px != MAGENTA and not (alpha and len(row[x]) == 4 and row[x][3] < 128):
                    dest[x0 + x] = px
    return out


def part_pixels(figure, i, offsets=None, shifts=None):
    """For each part in drawing order, the set of frame pixels (x, y) it draws
    in frame i, laid as compose() lays it: where it is not magenta, within
    the frame, whether or not a later part covers it."""
    o = dict(ZERO, **(offsets or {}))
    i &= 7
    layers = ((figure["legs"][i], 0, 0), (figure["arml"][i], o["armw"], o["armoffy"]),
              (figure["armr"][i], -o["armw"], o["armoffy"]),
              (figure["body"], OFFSETX[i] + o["bgoffx"], OFFSETY[i] + o["bgoffy"]),
              (figure["face"][i], 0, o["faceoffy"]), (figure["feet"][i], 0, 0))
    out = []
    for part, (image, dx, dy) in zip(PART_NAMES, layers):
        sx, sy = (shifts or {}).get((i, part), (0, 0))
        h, w = len(image), len(image[0])
        x0, y0 = WIN // 2 - int(w / 2) + dx + sx, WIN // 2 - int(h / 2) + dy + sy
        out.append({(x0 + x, y0 + y) for y in range(h) for x in range(w)
                    if 0 <= x0 + x < WIN and 0 <= y0 + y < WIN and image[y][x][:3] != MAGENTA})
    return out


def outlined(rows, k, pixels):
    """The window showing rows (a frame) k times as large, with the outline
    of the chosen part drawing pixels (a set of frame pixels; none: no
    outline): for their box x0..x1, y0..y1, screen columns k*x0 - 1 and
    k*(x1 + 1) and rows k*y0 - 1 and k*(y1 + 1), clipped to the picture,
    black where (x + y) // 4 is even, else white."""
    out = [[px for px in row for _ in range(k)] for row in rows for _ in range(k)]
    if not pixels:
        return out
    xs, ys = [x for x, _ in pixels], [y for _, y in pixels]
    left, right, top, bottom = k * min(xs) - 1, k * (max(xs) + 1), k * min(ys) - 1, k * (max(ys) + 1)
    ring = {(x, y) for x in range(left, right + 1) for y in (top, bottom)}
    ring |= {(x, y) for y in range(top, bottom + 1) for x in (left, right)}
    for x, y in ring:
        if 0 <= x < len(out[0]) and 0 <= y < len(out):
            out[y][x] = (0, 0, 0) if (x + y) // 4 % 2 == 0 else (255, 255, 255)
    return out


def _pixels(n):
    return "%d pixel%s" % (n, "" if n == 1 else "s")


def image_warning(image, alpha=False):
    """What the program says of an image, rows of (r, g, b) or (r, g, b, a),
    before the Loaded line: pixels with alpha below 255 show at full strength
    (with --alpha, alpha below 128 is magenta and no such warning is given),
    near-magenta ones as a pink fringe, and a picture larger than the window
    only in part; exact magenta is transparent. With --alpha, partial alpha is
    no warning. "" if nothing."""
    translucent = fringe = 0
    for row in image:
        for px in row:
            a = px[3] if len(px) == 4 else 255
            if px[:3] == MAGENTA or (alpha and a < 128):
                continue
            translucent += not alpha and a < 255
            fringe += px[0] >= 239 and px[2] >= 239 and px[1] <= 16
    said = []
    alpha_words = "%s with alpha below 255 will show at full strength" % _pixels(translucent)
    n, word = _pixels(fringe).split()
    if translucent and fringe:
        said.append("%s and %s near-magenta %s as a pink fringe %s; or run with --alpha"
                    % (alpha_words, n, word, ONLY_MAGENTA))
    elif translucent:
        said.append("%s %s; or run with --alpha" % (alpha_words, ONLY_MAGENTA))
    elif fringe:
        said.append("%s near-magenta %s will show as a pink fringe %s" % (n, word, ONLY_MAGENTA))
    h, w = len(image), len(image[0])
    if w > WIN or h > WIN:
        said.append(oversized(w, h))
    return "; ".join(said)


def oversized(w, h):
    """The words for a picture larger than the window."""
    return "%d \u00d7 %d, larger than the %d \u00d7 %d window; only its middle shows" % (w, h, WIN, WIN)


def warning_lines(figure, body_name="body.bmp", alpha=False):
    """The lines a start on figure, written by write_figure, prints before
    the Loaded line: the body first, then the frames in loading order. A BMP
    body has no alpha. alpha: run with --alpha."""
    body = figure["body"]
    if body_name.endswith(".bmp"):
        body = [[px[:3] for px in row] for row in body]
    named = [(body_name, body)]
    for part in PARTS:
        named += [(PATTERNS[part] % i, image) for i, image in enumerate(figure[part])]
    return "".join("%s: %s\n" % (name, image_warning(image, alpha))
                   for name, image in named if image_warning(image, alpha))


def reloaded(figure, name, body_name="body.bmp"):
    """What a reload of the file name of figure prints: its Reloaded line,
    then its warning line if it has one."""
    return "Reloaded %s\n" % name + "".join(
        line for line in warning_lines(figure, body_name).splitlines(True)
        if line.startswith(name + ": "))


def reloaded_all(figure, failed=(), body_name="body.bmp"):
    """What F5 prints after its lines for the files named in failed: how many
    reloaded, then the warning lines of those that did."""
    return "Reloaded %d files\n" % (41 - len(failed)) + "".join(
        line for line in warning_lines(figure, body_name).splitlines(True)
        if line.split(": ")[0] not in failed)


def write_figure(directory, figure, body_name="body.bmp"):
    """Writes figure (as compose() takes it) as the body image and the forty
    PNG frames under seq/; returns the body image's file name."""
    os.makedirs(os.path.join(directory, "seq"), exist_ok=True)
    for part in PARTS:
        for i, image in enumerate(figure[part]):
            write_png(os.path.join(directory, PATTERNS[part] % i), image)
    path = os.path.join(directory, body_name)
    if body_name.endswith(".bmp"):
        write_bmp(path, figure["body"])
    else:
        write_png(path, figure["body"])
    return body_name


def version():
    """The version the program says it is: tumblix --version."""
    out = subprocess.run([binary(), "--version"], capture_output=True, text=True,
                         timeout=DEFAULT_TIMEOUT, check=True).stdout
    return out.split()[1]


def folder_tag(directory):
    """The tag of an export in directory without --name: the folder's name."""
    return os.path.basename(os.path.realpath(directory)) or "figure"


def sheet_data(version_, tag, image=SHEET, cut=None, durations=(100,) * 8):
    """What out-sheet.json must hold, as json.load gives it: the tag named
    tag, the sheet named image, frames of those durations (ms); with cut,
    (x, y, w, h) of the rectangle --trim cut from each frame."""
    x, y, w, h = cut or (0, 0, WIN, WIN)
    frame = dict(x=x, y=y, w=w, h=h)
    return {
        "frames": [{"filename": str(i), "frame": dict(frame, x=w * i, y=0),
                    "rotated": False, "trimmed": cut is not None,
                    "spriteSourceSize": dict(frame), "sourceSize": dict(w=WIN, h=WIN),
                    "duration": durations[i]} for i in range(8)],
        "meta": {"app": "tumblix", "version": version_, "image": image,
                 "format": "RGBA8888", "size": dict(w=8 * w, h=h), "scale": "1",
                 "frameTags": [{"name": tag, "from": 0, "to": 7, "direction": "forward"}]},
    }


def _keyed(px):
    return (0, 0, 0, 0) if px == MAGENTA else px + (255,)


def gif_delays(path, timeout=DEFAULT_TIMEOUT):
    """Each frame's delay in hundredths of a second, as Debian's ImageMagick reads it."""
    out = subprocess.run([tool("identify"), "-format", "%T ", path], capture_output=True,
                         text=True, timeout=timeout, check=True).stdout
    return [int(t) for t in out.split()]


def handover_faults(directory, frames, names=HANDOVER, approximated=(), durations=(100,) * 8):
    """What is wrong with the sheet, its data file and the previews (those of
    them in names) in directory, read back by decoders nobody here wrote
    (ImageMagick, Python's json, libwebp's own), against frames, the eight pictures in
    frame order as rows of (r, g, b), of those durations (ms); [] if
    nothing. The preview's frames numbered in approximated are not
    compared."""
    faults = []
    path = lambda name: os.path.join(directory, name)
    if SHEET in names:
        header = png_header(path(SHEET))
        if header != (8 * WIN, WIN, 8, 6, 0):
            faults.append("%s: width, height, depth, colour type, interlace %s" % (SHEET, header))
        want = bytes(c for y in range(WIN) for frame in frames for px in frame[y]
                     for c in _keyed(px))
        got = magick_rgba(path(SHEET))
        if got != want:
            bad = next(k for k in range(len(want)) if got[k:k + 1] != want[k:k + 1]) // 4
            faults.append("%s: pixel (%d, %d) is %s, want %s" % (
                SHEET, bad % (8 * WIN), bad // (8 * WIN), tuple(got[4 * bad:4 * bad + 4]),
                tuple(want[4 * bad:4 * bad + 4])))
    if SHEET_DATA in names:
        with open(path(SHEET_DATA), encoding="utf-8") as f:
            got = json.load(f)
        want = sheet_data(version(), folder_tag(directory), durations=durations)
        if got != want:
            faults.append("%s holds %r" % (SHEET_DATA, got))
    if PREVIEW in names:
        size = gif_blocks(path(PREVIEW))
        delays = [(ms + 5) // 10 for ms in durations]   # to the nearest hundredth, half up
        want = (WIN, WIN, 0, [(d, 2, 0, 0, 0, WIN, WIN) for d in delays])
        if size != want:
            faults.append("%s: size, loops, frames %s, want %s" % (PREVIEW, size, want))
        if gif_delays(path(PREVIEW)) != delays:
            faults.append("%s: ImageMagick reads the delays %s, want %s" % (
                PREVIEW, gif_delays(path(PREVIEW)), delays))
        got = magick_rgba(path(PREVIEW))
        for i, frame in enumerate(frames):
            if i in approximated:
                continue
            pixels = got[i * WIN * WIN * 4:(i + 1) * WIN * WIN * 4]
            for k, px in enumerate(px for row in frame for px in row):
                seen = tuple(pixels[4 * k:4 * k + 4])
                if len(seen) < 4 or (seen[3] != 0 if px == MAGENTA else seen != px + (255,)):
                    faults.append("%s: frame %d pixel (%d, %d) is %s, want %s" % (
                        PREVIEW, i, k % WIN, k // WIN, seen, _keyed(px)))
                    break
    if WEBP in names:
        ends = [sum(durations[:i + 1]) for i in range(len(durations))]
        faults += webp_faults(path(WEBP), [keyed_bytes(frame) for frame in frames], ends)
    return faults


def keyed_bytes(frame):
    """A frame's rows of (r, g, b) as the sheet's RGBA bytes: magenta clear."""
    return bytes(c for row in frame for px in row for c in _keyed(px))


def webp_faults(path, frames, ends, size=(WIN, WIN)):
    """What is wrong with an animated WebP against frames (RGBA bytes of
    size each) that end at ends (ms), looping forever; [] if nothing."""
    w, h, loops, got = webp_frames(path)
    name = os.path.basename(path)
    if (w, h, loops, len(got)) != size + (0, len(frames)):
        return ["%s: size, loops, frames %s" % (name, (w, h, loops, len(got)))]
    if [end for end, _ in got] != list(ends):
        return ["%s: the frames end at %s ms, want %s" % (name, [end for end, _ in got], list(ends))]
    for i, ((_, pixels), want) in enumerate(zip(got, frames)):
        if pixels != want:
            k = next(k for k in range(0, len(want), 4) if pixels[k:k + 4] != want[k:k + 4]) // 4
            return ["%s: frame %d pixel (%d, %d) is %s, want %s" % (
                name, i, k % w, k // w, tuple(pixels[4 * k:4 * k + 4]), tuple(want[4 * k:4 * k + 4]))]
    return []


def diff(got, want, limit=5):
    """A short description of where two pictures differ, or "" if they agree."""
    if len(got) != len(want) or len(got[0]) != len(want[0]):
        return "size %dx%d, want %dx%d" % (len(got[0]), len(got), len(want[0]), len(want))
    bad = [(x, y, got[y][x], want[y][x]) for y in range(len(want))
           for x in range(len(want[0])) if got[y][x] != want[y][x]]
    if not bad:
        return ""
    return "%d pixels differ, first: %s" % (
        len(bad), "; ".join("(%d,%d) got %s want %s" % b for b in bad[:limit]))


def first_difference(got, want, where=""):
    """Where two values first differ, or "" if they are equal: e.g.
    "[3][1207]: got 12, want 255" for two dicts of files' bytes by number.
    assertEqual hands unequal lists, tuples and dicts to difflib, which takes
    minutes over a picture or a file; pictures have diff above."""
    if got == want:
        return ""
    if isinstance(got, dict) and isinstance(want, dict):
        if got.keys() != want.keys():
            return _at(where, "keys %s, want %s" % (_short(sorted(got)), _short(sorted(want))))
        k = next(k for k in want if got[k] != want[k])
        return first_difference(got[k], want[k], "%s[%r]" % (where, k))
    if isinstance(got, (list, tuple, bytes)) and isinstance(want, type(got)):
        k = next((k for k, (a, b) in enumerate(zip(got, want)) if a != b), None)
        if k is None:
            return _at(where, "%d items, want %d" % (len(got), len(want)))
        return first_difference(got[k], want[k], "%s[%d]" % (where, k))
    return _at(where, "got %s, want %s" % (_short(got), _short(want)))


def _at(where, what):
    return "%s: %s" % (where, what) if where else what


def _short(value, most=80):
    text = repr(value)
    return text if len(text) <= most else text[:most - 3] + "..."


# Bits a channel keeps (red, green, blue) on screens of fewer than 24 bits.
CHANNEL_BITS = {15: (5, 5, 5), 16: (5, 6, 5)}


def shown_as(got, want, depth=24):
    """Whether a screenshot got shows the picture want on a screen of that
    depth. At 24 bits, exactly. Below, the window holds each colour cut to
    the channel's bits, and the X colormap shows each value in its own way
    (classic SDL 8v + 4 in 5 bits, SDL2 one step brighter): every value of
    want's cut colours must show as one colour, brighter values brighter,
    each within 10 of the value scaled to 255. A window left black, or
    showing colours of a different cut, fails."""
    if depth not in CHANNEL_BITS:
        return got == want
    if len(got) != len(want) or len(got[0]) != len(want[0]):
        return False
    seen = [{}, {}, {}]
    for grow, wrow in zip(got, want):
        for g, w in zip(grow, wrow):
            for c, bits in enumerate(CHANNEL_BITS[depth]):
                v = w[c] >> (8 - bits)
                if seen[c].setdefault(v, g[c]) != g[c]:
                    return False
    for c, bits in enumerate(CHANNEL_BITS[depth]):
        top = (1 << bits) - 1
        values = sorted(seen[c])
        shown = [seen[c][v] for v in values]
        if shown != sorted(set(shown)):
            return False
        if any(abs(seen[c][v] - v * 255 / top) > 10 for v in values):
            return False
    return True


# ---------------------------------------------------------------- the test figure

# Sizes (width, height) of each part's frames: odd and even, frames of one
# part differing, one legs frame wider than the window.
SIZES = {
    "legs": [(37, 21), (40, 18), (33, 25), (140, 5), (29, 20), (38, 22), (35, 19), (36, 24)],
    "arml": [(61, 9)] * 4 + [(59, 11)] * 4,
    "armr": [(58, 10)] * 4 + [(63, 8)] * 4,
    "face": [(15, 13), (16, 12)] * 4,
    "feet": [(41, 7)] * 7 + [(42, 8)],
}
BODY_SIZE = (27, 41)


def _sprite(layer, frame, w, h, alpha=False):
    """Rows of pixels that tell layer, frame and position apart, with magenta
    holes; green is never 0, so only the holes are magenta. With alpha, some
    pixels of a colour other than magenta are fully transparent. A layer has
    42 colours, so a frame of six layers fits a GIF's palette."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if (3 * x + 5 * y + frame) % 11 == 0:
                px = MAGENTA
            else:
                px = (40 * layer + 4 * (x % 7), 1 + 9 * frame + 33 * (layer % 6), 30 * frame + 3 * (y % 6))
            if alpha:
                px = px + ((0 if (x + y) % 7 == 3 else 255),)
            row.append(px)
        rows.append(row)
    return rows


def fixture_figure():
    """The figure the end-to-end tests use, as compose() takes it: the face
    frames carry an alpha channel, the others do not."""
    figure = {"body": _sprite(3, 0, *BODY_SIZE)}
    for layer, part in ((0, "legs"), (1, "arml"), (2, "armr"), (4, "face"), (5, "feet")):
        figure[part] = [_sprite(layer, i, w, h, alpha=(part == "face"))
                        for i, (w, h) in enumerate(SIZES[part])]
    return figure


# What a start on the fixture figure prints: its face frames' alpha and its
# legs frame wider than the window, then the Loaded line.
STARTED = warning_lines(fixture_figure()) + LOADED


# ---------------------------------------------------------------- images that carry transparency

def _imagemagick(path, pixels, fmt, *options, gray=False):
    """Writes rows of (r, g, b, a) with ImageMagick in its format fmt, read
    from its own pixel enumeration (gray: the red channel as the grey level)."""
    h, w = len(pixels), len(pixels[0])
    head = "# ImageMagick pixel enumeration: %d,%d,255,%s\n" % (w, h, "graya" if gray else "srgba")
    body = "".join("%d,%d: (%s)\n" % (x, y, ",".join(str(c) for c in ((px[0], px[3]) if gray else px)))
                   for y, row in enumerate(pixels) for x, px in enumerate(row))
    subprocess.run([tool("convert"), "txt:-"] + list(options) + [fmt + ":" + path], input=(head + body).encode(),
                   check=True, timeout=DEFAULT_TIMEOUT)


def _png_chunks(w, h, depth, colour_type, rows, extra):
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 0))
            + extra + _chunk(b"IDAT", zlib.compress(raw)) + _chunk(b"IEND", b""))


def _palette_png(path, pixels):
    """An indexed PNG: a palette entry per colour and alpha, the alphas in a
    tRNS chunk (ImageMagick will not write every layout of it)."""
    entries = list(dict.fromkeys(px for row in pixels for px in row))
    plte = _chunk(b"PLTE", bytes(c for px in entries for c in px[:3]))
    trns = _chunk(b"tRNS", bytes(px[3] for px in entries))
    rows = [bytes(entries.index(px) for px in row) for row in pixels]
    with open(path, "wb") as f:
        f.write(_png_chunks(len(pixels[0]), len(pixels), 8, 3, rows, plte + trns))


def _rgb_trns_png(path, pixels):
    """An RGB PNG whose transparent pixels are all one colour, named in tRNS."""
    clear = {px[:3] for row in pixels for px in row if px[3] == 0}
    assert len(clear) == 1, "one transparent colour"
    trns = _chunk(b"tRNS", struct.pack(">HHH", *clear.pop()))
    rows = [bytes(c for px in row for c in px[:3]) for row in pixels]
    with open(path, "wb") as f:
        f.write(_png_chunks(len(pixels[0]), len(pixels), 8, 2, rows, trns))


# Each way an image file carries transparency of its own: (name, writer of
# rows of (r, g, b, a) to a path, whether it takes alpha other than 0 and
# 255, whether it is grey). SDL_image hands a single transparent palette
# entry, a tRNS colour and a GIF's transparent colour over as a colour key,
# several palette alphas and every alpha channel as 32-bit RGBA.
TRANSPARENCY_KINDS = (
    ("RGBA 8 bits", lambda p, px: _imagemagick(p, px, "PNG32"), True, False),
    ("RGBA 16 bits", lambda p, px: _imagemagick(p, px, "PNG64"), True, False),
    ("grey and alpha", lambda p, px: _imagemagick(p, px, "PNG", "-define", "png:color-type=4",
                                                  gray=True), True, True),
    ("palette, one entry transparent", _palette_png, False, False),
    ("palette, several entries with alpha", _palette_png, True, False),
    ("RGB with a tRNS colour", _rgb_trns_png, False, False),
    ("GIF with a transparent colour", lambda p, px: _imagemagick(p, px, "GIF"), False, False),
)
CLEAR = (9, 9, 9)   # the one colour of the transparent pixels where a file has one


def transparent_picture(partial, grey):
    """A 6 x 5 picture with what a warning must count in its last row and its
    last column: transparent pixels there (alpha 254 and 1 too when partial,
    and 128 and 127 inside) and, in colour, near-magenta ones and an opaque
    magenta pixel, which counts for nothing."""
    def base(x, y):
        v = 20 + 30 * x + 5 * y
        return (v, v, v, 255) if grey else (v, 40 + 20 * y, 200 - 10 * x, 255)
    rows = [[base(x, y) for x in range(6)] for y in range(5)]
    marks = {(5, 4): 254, (5, 0): 1, (2, 4): 0, (1, 1): 128, (2, 1): 127} if partial else \
        {(5, 4): 0, (5, 0): 0, (2, 4): 0}
    for (x, y), a in marks.items():
        rows[y][x] = (CLEAR if not partial else rows[y][x][:3]) + (a,)
    if not grey:
        rows[0][0] = MAGENTA + (255,)
        rows[2][5] = (250, 3, 247, 255)
        rows[4][1] = (239, 16, 239, 255)
    return rows


def transparency_figure():
    """The fixture figure with a feet frame of each kind of transparency a
    file can carry, and a legs frame taller than the window."""
    figure = fixture_figure()
    for i, (_name, _write, partial, grey) in enumerate(TRANSPARENCY_KINDS):
        figure["feet"][i] = transparent_picture(partial, grey)
    figure["legs"][2] = [[(30, 60 + y % 40, 90)] * 60 for y in range(184)]
    return figure


def write_transparency_figure(d, figure):
    write_figure(d, figure)
    for i, (_name, write, _partial, _grey) in enumerate(TRANSPARENCY_KINDS):
        write(os.path.join(d, PATTERNS["feet"] % i), figure["feet"][i])


# ---------------------------------------------------------------- art with alpha of its own (--alpha)

# Alphas a soft figure's pixels take: clear, the edges of the cut at 128,
# nearly clear and nearly opaque, a 35 % shadow, opaque.
SOFT_ALPHAS = (0, 1, 127, 128, 254, 255, 89, 200, 255, 60)


def _soft_sprite(layer, frame, w, h):
    """Rows of (r, g, b, a): four colours a layer, every alpha of SOFT_ALPHAS
    side by side, so parts overlap partial over partial; a soft edge (alpha
    rising from the left), a grey shadow in the bottom rows, and magenta of
    alpha 200 that must count as clear."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if (5 * x + y + layer) % 13 == 0:
                row.append(MAGENTA + (200,))
            elif y >= h - 3:
                row.append((40, 40, 40, 89))
            else:
                colour = (30 + 40 * layer, 10 + 60 * ((x // 3 + y // 2) % 4), 220 - 30 * layer)
                alpha = min(255, 32 * x) if x < 8 else SOFT_ALPHAS[(x + 3 * y + frame + layer) % 10]
                row.append(colour + (alpha,))
        rows.append(row)
    return rows


def soft_figure():
    """A figure drawn on transparent layers, as compose() and compose_rgba()
    take it: every part an RGBA PNG, the fixture's sizes."""
    figure = {"body": _soft_sprite(3, 0, *BODY_SIZE)}
    for layer, part in ((0, "legs"), (1, "arml"), (2, "armr"), (4, "face"), (5, "feet")):
        figure[part] = [_soft_sprite(layer, i, w, h) for i, (w, h) in enumerate(SIZES[part])]
    return figure


def over(src, dst):
    """src (r, g, b, a) laid over dst by source-over on straight alpha, in
    floating point, rounded once at the end; exact magenta is clear."""
    a_s = 0.0 if src[:3] == MAGENTA else src[3] / 255
    a_d = dst[3] / 255
    a_o = a_s + a_d * (1 - a_s)
    if a_o == 0:
        return (0, 0, 0, 0)
    colour = tuple(round((cs * a_s + cd * a_d * (1 - a_s)) / a_o) for cs, cd in zip(src[:3], dst[:3]))
    return colour + (round(a_o * 255),)


def compose_rgba(figure, i):
    """The 128 x 128 RGBA picture of frame i as --alpha gives the sheet: rows
    of (r, g, b, a), from clear, each part laid where compose() puts it."""
    layers = ((figure["legs"][i], 0, 0), (figure["arml"][i], 0, 0), (figure["armr"][i], 0, 0),
              (figure["body"], OFFSETX[i], OFFSETY[i]), (figure["face"][i], 0, 0),
              (figure["feet"][i], 0, 0))
    out = [[(0, 0, 0, 0)] * WIN for _ in range(WIN)]
    for image, dx, dy in layers:
        h, w = len(image), len(image[0])
        x0, y0 = WIN // 2 - int(w / 2) + dx, WIN // 2 - int(h / 2) + dy
        for y in range(max(0, -y0), min(h, WIN - y0)):
            row, dest = image[y], out[y0 + y]
            for x in range(max(0, -x0), min(w, WIN - x0)):
                px = row[x] if len(row[x]) == 4 else row[x] + (255,)
                dest[x0 + x] = over(px, dest[x0 + x])
    return out


def rgba_faults(got, want, what="the picture"):
    """Where got, RGBA bytes row by row, differs from want, rows of (r, g, b,
    a): alpha by more than 2, a colour by more than 3 where alpha is 32 or
    more; "" if nowhere."""
    if got == bytes(c for row in want for px in row for c in px):
        return ""
    bad = []
    for y, row in enumerate(want):
        for x, px in enumerate(row):
            k = 4 * (y * len(row) + x)
            seen = tuple(got[k:k + 4])
            if len(seen) < 4 or abs(seen[3] - px[3]) > 2 or (
                    px[3] >= 32 and any(abs(a - b) > 3 for a, b in zip(seen, px[:3]))):
                bad.append("(%d,%d) is %s, want %s" % (x, y, seen, px))
    return "" if not bad else "%s: %d pixels differ, first: %s" % (what, len(bad), "; ".join(bad[:3]))
