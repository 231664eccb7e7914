"""The same program on both SDL 1.2 libraries, classic SDL and sdl12-compat
(SDL 1.2 on SDL2, fetched by scripts/sdl12-compat): the same keys give
byte-identical exported files, on screens of 24 and 16 bits."""
import os
import subprocess
import unittest

import harness as H

KEYS = ("KP_4", "w", "KP_8", "shift+w", "KP_9", "Right", "KP_7", "w")
OFFSETS = dict(H.ZERO, bgoffx=0, bgoffy=-1, armoffy=-1, faceoffy=-1, armw=-1)


def compat_libdir():
    """The folder that holds sdl12-compat's libSDL-1.2.so.0, fetched once into the build."""
    script = os.path.join(H._required_dir("TUMBLIX_SOURCE_DIR"), "scripts", "sdl12-compat")
    dest = os.path.join(H._required_dir("TUMBLIX_BUILD_DIR"), "sdl12-compat")
    return subprocess.run([script, dest], capture_output=True, text=True,
                          check=True).stdout.strip()


def loaded_sdl(pid):
    """The file name of the SDL 1.2 library the process has mapped."""
    with open("/proc/%d/maps" % pid) as f:
        names = {os.path.basename(line.split()[-1]) for line in f if "libSDL-1.2" in line}
    return names


class Libraries(unittest.TestCase):
    def export_on(self, libdir, depth):
        """Runs the program with libdir first on the library path (None: the
        SDL it was built with), presses KEYS and Print; returns the eight
        files' bytes and the library it ran on."""
        H.play_fixture(self, depth=depth, env={"LD_LIBRARY_PATH": libdir})
        self.run_.keys(*KEYS, "Print")
        self.run_.wait_stderr(H.saving_lines(offsets=OFFSETS))
        H.wait_replaced(os.path.join(self.dir, "out00.bmp"), None)
        files, sdl = H.exported(self.dir), loaded_sdl(self.run_.proc.pid)
        self.doCleanups()
        return files, sdl

    def test_exports_alike_on_both(self):
        compat = compat_libdir()
        frames = [H.compose(H.fixture_figure(), i, OFFSETS) for i in range(8)]
        for depth in (24, 16):
            with self.subTest(depth=depth):
                classic, classic_sdl = self.export_on(None, depth)
                on_compat, compat_sdl = self.export_on(compat, depth)
                self.assertEqual(classic_sdl, {"libSDL-1.2.so.0.11.4"})
                self.assertEqual(len(compat_sdl), 1)
                self.assertTrue(next(iter(compat_sdl)).startswith("libSDL-1.2.so.1.2.6"), compat_sdl)
                for n in range(8):
                    pixels = H.read_bmp_bytes(classic[n])[5]
                    self.assertEqual(H.diff(pixels, frames[7 - n]), "", "out%02d.bmp" % n)
                    self.assertTrue(classic[n] == on_compat[n],
                                    "out%02d.bmp differs between the libraries" % n)


if __name__ == "__main__":
    unittest.main(verbosity=2)
