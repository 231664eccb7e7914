"""What the bench scripts share: a private Xvfb, starting a program until it
reports itself ready, and reading a process's costs from /proc."""

import os
import select
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIGURE = os.path.join(REPO, "examples", "figure")
CLK_TCK = os.sysconf("SC_CLK_TCK")

sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
from harness import Xvfb, stop_process  # noqa: E402


def machine():
    """One line naming the machine the figures were taken on."""
    model = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%d cores, %s, Linux %s, load average %.2f at the start" % (
        os.cpu_count(), model, os.uname().release, os.getloadavg()[0])


def start_xvfb(size="640x480"):
    """A private Xvfb on a free display; (process, DISPLAY value)."""
    server = Xvfb(size=size)
    return server.proc, server.display


def stop(proc):
    """Ends a process this script started, by its pid; its exit status."""
    stop_process(proc)
    return proc.returncode


def zoom(display, k, timeout=15):
    """Presses + in the Tumblix window until it is 128 * k square, one press
    at a time, each after the last resize."""
    env = dict(os.environ, DISPLAY=display)
    xdotool = "/usr/bin/xdotool"
    window = subprocess.run([xdotool, "search", "--sync", "--onlyvisible", "--name", "^Tumblix$"],
                            env=env, capture_output=True, text=True, check=True,
                            timeout=timeout).stdout.split()[0]
    for step in range(2, k + 1):
        subprocess.run([xdotool, "windowfocus", "--sync", window, "key", "plus"], env=env,
                       check=True, timeout=timeout)
        deadline = time.monotonic() + timeout
        while ("Geometry: %dx%d" % (128 * step, 128 * step)) not in subprocess.run(
                [xdotool, "getwindowgeometry", window], env=env, capture_output=True,
                text=True, check=True, timeout=timeout).stdout:
            if time.monotonic() > deadline:
                sys.exit("the window did not reach %dx" % step)
            time.sleep(0.05)


def launch(cmd, cwd, env, ready, timeout=15):
    """Starts cmd and reads its standard error until the line ready appears;
    (process, ms from the start to that line)."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    fd = proc.stderr.fileno()
    seen = b""
    deadline = time.monotonic() + timeout
    while ready.encode() not in seen.split(b"\n")[:-1]:
        r, _, _ = select.select([fd], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(fd, 4096) if r else b""
        if not chunk:
            code = stop(proc)
            sys.exit("%s did not print %r; it printed %r and ended with status %s"
                     % (cmd[0], ready, seen.decode(), code))
        seen += chunk
    return proc, (time.perf_counter() - t0) * 1e3


def cpu(pid):
    """CPU time used so far: (ms from utime+stime in /proc/PID/stat, ms from
    /proc/PID/schedstat, which counts in nanoseconds)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime: fields 14 and 15
    with open("/proc/%d/schedstat" % pid) as f:
        ns = int(f.read().split()[0])
    return ticks * 1000 / CLK_TCK, ns / 1e6


def status(pid):
    """The fields of /proc/PID/status that matter here, in KiB or counts."""
    out = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem", "Threads",
                       "voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                out[key] = int(value.split()[0])
    return out


def smaps(pid):
    """Resident KiB by kind of mapping: shared libraries, the program's own
    file, anonymous memory (heap included), shared memory and the rest."""
    kinds = {"libraries": 0, "program": 0, "anonymous": 0, "shared memory": 0, "other": 0}
    exe = os.path.realpath("/proc/%d/exe" % pid)
    kind = "other"
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            first = line.split(None, 1)[0]
            if "-" in first and not first.endswith(":"):  # a mapping's header line
                parts = line.split(None, 5)
                path = parts[5].strip() if len(parts) > 5 else ""
                if path == exe:
                    kind = "program"
                elif ".so" in os.path.basename(path):
                    kind = "libraries"
                elif path.startswith("/SYSV") or path.startswith("/dev/shm") or path.startswith("/memfd:"):
                    kind = "shared memory"
                elif path in ("", "[heap]", "[stack]") or path.startswith("[anon"):
                    kind = "anonymous"
                else:
                    kind = "other"
            elif first == "Rss:":
                kinds[kind] += int(line.split()[1])
    return kinds


def stats(values):
    """(median, lowest, highest) of a list of figures."""
    return statistics.median(values), min(values), max(values)


def digits(x):
    """Decimals enough for two or three significant figures."""
    return 2 if x < 10 else 1 if x < 100 else 0


def row(what, values, unit="ms", note=""):
    """One line of a table in docs/performance.md: what | median | spread | runs | note."""
    med, lo, hi = stats(values)
    return "| %s | %.*f %s | %.*f–%.*f %s | %d | %s |" % (
        what, digits(med), med, unit, digits(lo), lo, digits(hi), hi, unit, len(values), note)


def loads():
    """The 1-minute load average now, as text."""
    return "%.2f" % os.getloadavg()[0]


def fs_type(path):
    """The kind of file system path is on (ext4, tmpfs, ...)."""
    return subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", path], capture_output=True,
                          text=True).stdout.split("\n")[0].strip() or "unknown"
