"""The tests pass wherever the checkout lies: in a folder of mode 0700 (what
mktemp -d makes, and what home folders are on several distributions), the
tests that start the program as nobody still run and pass, though nobody
cannot reach the build. The checkout is copied there as git lists it, with
the files as they stand, and the programs the tests run, as this build made
them, into a build folder inside it."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness as H

AS_NOBODY = ("startup", "export_faults", "surfaces", "autosave")
# The programs the tests run: what CTest hands them, and where the copy keeps each.
PROGRAMS = {"TUMBLIX_BIN": "tumblix", "TUMBLIX_WM_CLOSE": "tests/e2e/wm_close",
            "TUMBLIX_SURFACE_WATCH": "tests/e2e/libsurface_watch.so",
            "TUMBLIX_SDL_VERSION": "tests/e2e/sdl_version"}


def run(cmd, **kwargs):
    done = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(cmd), done.returncode,
                                                        done.stdout[-4000:], done.stderr[-4000:]))
    return done.stdout + done.stderr


def copy_checkout(source, tree):
    """The files git lists, as they stand; from a tree that is no git
    checkout (an unpacked release), everything but the build folders."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True, text=True)
    if listed.returncode != 0:
        shutil.copytree(source, tree, symlinks=True,
                        ignore=shutil.ignore_patterns("build*", "__pycache__"))
        return
    for name in filter(None, listed.stdout.split("\0")):
        src = os.path.join(source, name)
        if os.path.lexists(src):
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            shutil.copy2(src, os.path.join(tree, name), follow_symlinks=False)


class Checkout(unittest.TestCase):
    def test_tests_as_nobody_in_a_private_folder(self):
        source = H._required_dir("TUMBLIX_SOURCE_DIR")
        with tempfile.TemporaryDirectory() as private:
            self.assertEqual(os.stat(private).st_mode & 0o777, 0o700)
            tree = os.path.join(private, "tumblix")
            copy_checkout(source, tree)
            env = dict(os.environ)
            for var, name in PROGRAMS.items():
                copy = os.path.join(tree, "build", name)
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                shutil.copy2(H._required_env(var), copy)
                env[var] = copy
            for name in AS_NOBODY:
                with self.subTest(name):
                    out = run([sys.executable, os.path.join(tree, "tests", "e2e", "test_%s.py" % name)],
                              env=env)
                    self.assertNotIn("PermissionError", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
