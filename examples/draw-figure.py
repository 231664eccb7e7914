#!/usr/bin/env python3
"""Draws the example figures for tumblix: a little walker seen from the front,
and a caped hero running, seen from the side.

Writes, beside this script or under the directory given as the one argument:
figure/bgnd.bmp (the walker's torso) and its forty part frames under
figure/seq/, in the shape tumblix takes without a figure.txt; and hero/, a
figure of a shape of its own: hero/figure.txt (96 x 80, a cape behind the
body, a head, one arm; two animations, a run of six frames and an idle of
four), hero/body.png and its parts under hero/art/.

Every part is drawn on a stage the window's size in the place it takes there,
then cut out with a margin that keeps the stage centre in the middle of the
image: tumblix centres each image on the window, so the part lands back where
it was drawn. The torso is drawn in its resting place; the program sways it by
its fixed tables, and the head, arms and legs here follow the same sway frame
by frame so the figure holds together; the hero's parts follow the sway its
figure.txt gives. Only the standard library is used, so
the frames can be redrawn anywhere Python 3 runs.
"""

import math
import os
import struct
import sys
import zlib

STAGE = 128
KEY = (255, 0, 255)
FRAMES = 8

# The sway tumblix gives the body image, frame by frame.
SWAYX = (3, 1, 0, 0, -1, -3, 0, 0)
SWAYY = (5, 3, 0, 2, 5, 3, 0, 2)

OUTLINE = (26, 28, 44)
SKIN, SKIN_SHADE = (244, 185, 140), (205, 135, 100)
CHEEK = (232, 128, 120)
HAIR, HAIR_SHADE = (120, 70, 40), (86, 48, 28)
SHIRT, SHIRT_SHADE = (59, 125, 216), (41, 84, 158)
JEANS, JEANS_SHADE = (64, 76, 110), (44, 52, 80)
BELT, BUCKLE = (86, 48, 28), (255, 205, 117)
SHOE, SHOE_SHADE, SHOE_SHINE = (177, 62, 83), (125, 40, 62), (222, 110, 128)
EYE, EYE_SHINE = OUTLINE, (255, 255, 255)
SHADOW = (40, 40, 40)  # a neutral dark grey, a shadow on any ground

# Walk cycle: a planted foot slides back under the body for four frames, then
# lifts and swings forward for four. The screen-right leg touches down at
# frame 0, when the body leans right; the screen-left leg at frame 4.
STRIDE = 4          # how far a foot comes towards or away from the viewer, px
LIFT = (0, 0, 0, 0, 0, 4, 7, 3)  # foot raised, by frames since touch-down
ANKLE_Y = 102       # ankle of a foot standing below the hips, at rest
HIP_Y = 72
HIPS_X = (58, 70)   # screen-left, screen-right
SHOULDERS_X = (48, 80)
SHOULDER_Y = 47
SWING = math.radians(40)
SPLAY = math.radians(8)  # arms hang a little away from the body


# --- drawing on the stage ------------------------------------------------

# The stage drawn on now: the walker's 128 x 128, or the hero's canvas.
stage_w, stage_h = STAGE, STAGE


def use_stage(w, h):
    global stage_w, stage_h
    stage_w, stage_h = w, h


def inside(x, y):
    return 0 <= x < stage_w and 0 <= y < stage_h


def disc(cx, cy, r):
    """Pixels whose centres lie within r of (cx, cy)."""
    return ellipse(cx, cy, r, r)


def ellipse(cx, cy, rx, ry):
    pix = set()
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            u, v = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            if u * u + v * v <= 1.0 and inside(x, y):
                pix.add((x, y))
    return pix


def capsule(a, b, r):
    """A limb: pixels whose centres lie within r of the segment a-b."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9
    pix = set()
    for y in range(int(min(ay, by) - r) - 1, int(max(ay, by) + r) + 2):
        for x in range(int(min(ax, bx) - r) - 1, int(max(ax, bx) + r) + 2):
            px, py = x + 0.5, y + 0.5
            t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
            ex, ey = px - (ax + t * dx), py - (ay + t * dy)
            if ex * ex + ey * ey <= r * r and inside(x, y):
                pix.add((x, y))
    return pix


def rect(x0, y0, x1, y1):
    """Pixels x0..x1-1, y0..y1-1."""
    return {(x, y) for y in range(y0, y1) for x in range(x0, x1) if inside(x, y)}


class Stage:
    """A picture of the stage's size, magenta where nothing is drawn."""

    def __init__(self):
        self.pix = {}

    def paint(self, shape, colour, shade=None, outline=True):
        """Draws a shape over what is there: a dark rim round it, then the
        fill, with the pixels nearest its lower right edge in the shade."""
        if outline:
            for x, y in shape:
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if (nx, ny) not in shape and inside(nx, ny):
                        self.pix[(nx, ny)] = OUTLINE
        for x, y in shape:
            dark = shade and ((x + 2, y) not in shape or (x, y + 2) not in shape)
            self.pix[(x, y)] = shade if dark else colour

    def dot(self, pixels, colour):
        for p in pixels:
            if inside(*p):
                self.pix[p] = colour

    def box(self):
        xs = [x for x, _ in self.pix]
        ys = [y for _, y in self.pix]
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def cut(stages):
    """Rows of the stages cut to one size, centred on the stage centre,
    large enough for everything drawn on any of them."""
    mx, my = stage_w // 2, stage_h // 2
    boxes = [s.box() for s in stages]
    half_w = max(max(mx - b[0], b[2] - mx) for b in boxes)
    half_h = max(max(my - b[1], b[3] - my) for b in boxes)
    images = []
    for s in stages:
        rows = []
        for y in range(my - half_h, my + half_h):
            rows.append([s.pix.get((x, y), KEY) for x in range(mx - half_w, mx + half_w)])
        images.append(rows)
    return images


# --- the figure ----------------------------------------------------------

def draw_body():
    """The torso, at rest: neck, shirt, belt and the top of the jeans."""
    s = Stage()
    s.paint(rect(60, 34, 68, 46), SKIN, SKIN_SHADE)
    jeans = rect(52, 66, 76, 72) | capsule((58, 71), (58, 75), 5.5) | capsule((70, 71), (70, 75), 5.5)
    s.paint(jeans, JEANS, JEANS_SHADE)
    shirt = capsule((55, 47), (73, 47), 6) | rect(51, 47, 77, 66)
    s.paint(shirt, SHIRT, SHIRT_SHADE)
    s.dot(rect(59, 42, 69, 43) | {(58, 43), (69, 43)}, SHIRT_SHADE)  # collar
    s.paint(rect(51, 64, 77, 67), BELT)
    s.paint(rect(62, 64, 66, 67), BUCKLE, outline=False)
    s.dot(rect(63, 65, 65, 66), BELT)
    s.dot({(64, 67), (64, 68), (64, 69)}, JEANS_SHADE)  # fly
    return s


def foot_place(frame, side):
    """Ankle of one leg: (x, y, depth), depth > 0 towards the viewer."""
    since = (frame - (0 if side == 1 else 4)) % FRAMES
    if since < 4:   # planted, sliding back under the body
        depth = STRIDE - since * STRIDE / 2
    else:           # lifted, swinging forward
        depth = -STRIDE + (since - 4) * STRIDE / 2
    return HIPS_X[side], ANKLE_Y + round(depth * 0.75) - LIFT[since], depth


def draw_legs(frame):
    s = Stage()
    dx, dy = SWAYX[frame], SWAYY[frame]
    # the leg further from the viewer first, so the nearer one covers it
    for side in sorted((0, 1), key=lambda k: foot_place(frame, k)[2]):
        ax, ay, _ = foot_place(frame, side)
        hip = (HIPS_X[side] + dx, HIP_Y + dy)
        lifted = ANKLE_Y - ay > 2
        # a raised leg bends its knee towards the viewer: a short thigh
        knee = (hip[0] + ax) / 2 + (1.5 if side else -1.5), hip[1] + (ay - hip[1]) * (0.38 if lifted else 0.5)
        s.paint(capsule(hip, knee, 4.5) | capsule(knee, (ax, ay), 4), JEANS, JEANS_SHADE)
        if lifted:
            s.dot({(round(knee[0]) - 1, round(knee[1])), (round(knee[0]), round(knee[1]))}, JEANS_SHADE)
    return s


def draw_feet(frame):
    s = Stage()
    s.dot(ellipse(64 + SWAYX[frame] / 2, ANKLE_Y + 7, 17, 3), SHADOW)
    for side in sorted((0, 1), key=lambda k: foot_place(frame, k)[2]):
        ax, ay, depth = foot_place(frame, side)
        grow = 0.5 if depth > 0 else 0.0
        shoe = ellipse(ax + (1 if side else -1), ay + 3, 6 + grow, 3.5 + grow)
        s.paint(shoe, SHOE, SHOE_SHADE)
        s.dot({(ax - 2, ay + 2), (ax - 1, ay + 2)}, SHOE_SHINE)
    return s


def draw_arm(frame, side):
    """One arm, hanging from the shoulder and swinging against the legs:
    the screen-left arm is forward when the screen-right leg is."""
    s = Stage()
    dx, dy = SWAYX[frame], SWAYY[frame]
    swing = SWING * math.cos(2 * math.pi * frame / FRAMES) * (1 if side == 0 else -1)
    out = -1 if side == 0 else 1
    sx, sy = SHOULDERS_X[side] + dx, SHOULDER_Y + dy
    bend = math.radians(10) + max(0.0, swing) * 0.5

    def joint(x, y, z, length, angle, splay):
        return (x + out * length * math.sin(splay), y + length * math.cos(angle) * math.cos(splay),
                z + length * math.sin(angle))

    ex, ey, ez = joint(sx, sy, 0.0, 13, swing, SPLAY)
    hx, hy, hz = joint(ex, ey, ez, 12, swing + bend, SPLAY * 0.5)
    # nearer the viewer is a little lower on the screen and a little bigger
    ey, hy = ey + 0.4 * ez, hy + 0.4 * hz
    grow = hz / 30
    skin_shade = SKIN_SHADE if hz > -4 else (180, 115, 90)
    s.paint(capsule((ex, ey), (hx, hy), 3.2 + grow) | disc(hx, hy + 1, 3.7 + grow), SKIN, skin_shade)
    s.paint(capsule((sx, sy), (ex, ey), 4.3), SHIRT, SHIRT_SHADE)
    return s


def draw_face(frame):
    s = Stage()
    dx, dy = SWAYX[frame], SWAYY[frame]
    cx, cy = 64 + dx, 26 + dy
    s.paint(disc(cx - 13, cy + 2, 3) | disc(cx + 13, cy + 2, 3), SKIN, SKIN_SHADE)
    head = ellipse(cx, cy, 13, 12.5)
    hair = ellipse(cx, cy - 4, 14, 10) - ellipse(cx, cy + 4, 12, 9)  # a cap over the top
    s.paint(head | hair, SKIN, SKIN_SHADE)
    s.dot(hair, HAIR)
    s.dot({(x, y) for x, y in hair if (x + 2, y) not in hair}, HAIR_SHADE)
    ex = (cx - 5, cx + 4)
    ey = cy + 1
    if frame == 7:      # eyes shut
        s.dot({(x, ey + 2) for e in ex for x in (e - 1, e, e + 1, e + 2)}, EYE)
    elif frame == 6:    # half shut
        s.dot({(e + i, ey + j) for e in ex for i in (0, 1) for j in (2, 3)}, EYE)
    else:
        s.dot({(e + i, ey + j) for e in ex for i in (0, 1) for j in range(4)}, EYE)
        s.dot({(e + 1, ey) for e in ex}, EYE_SHINE)
    s.dot({(cx - 9, cy + 6), (cx - 8, cy + 6), (cx + 8, cy + 6), (cx + 9, cy + 6)}, CHEEK)
    s.dot({(cx - 2, cy + 8), (cx + 1, cy + 8)} | {(x, cy + 9) for x in range(cx - 1, cx + 1)}, OUTLINE)
    return s


# --- the hero: a six-frame run, side view, facing right --------------------

HERO_W, HERO_H = 96, 80
HERO_FRAMES = 6
# The body's sway in the hero's figure.txt: it dips as a foot lands (frames 0
# and 3) and rises through the stride.
HERO_SWAY = ((0, 2), (0, 1), (0, 0), (0, 2), (0, 1), (0, 0))

CAPE, CAPE_SHADE, CAPE_LINING = (196, 42, 56), (138, 26, 44), (240, 190, 70)
TUNIC, TUNIC_SHADE = (70, 140, 92), (44, 96, 62)
TIGHTS, TIGHTS_SHADE = (58, 62, 96), (40, 42, 70)
TIGHTS_FAR, TIGHTS_FAR_SHADE = (44, 46, 74), (30, 32, 54)
BOOT, BOOT_SHADE = (112, 70, 40), (78, 46, 26)
BOOT_FAR, BOOT_FAR_SHADE = (84, 52, 30), (60, 36, 20)
HERO_HAIR, HERO_HAIR_SHADE = (52, 40, 34), (34, 26, 22)

HERO_HIP = (46, 49)        # at rest
HERO_SHOULDER = (48, 31)
HERO_NECK = (47, 27)
HERO_HEAD = (50, 19)
HERO_GROUND = 73            # the ankle of a planted foot
THIGH, SHIN = 14, 14
UPPER_ARM, FOREARM = 10, 9


# The idle: standing, breathing; the body rises a pixel for half the loop.
IDLE_FRAMES = 4
IDLE_SWAY = ((0, 0), (0, 0), (0, 1), (0, 1))

hero_sways = HERO_SWAY  # the sway of the animation being drawn


def hero_sway(frame):
    return hero_sways[frame]


def hero_foot(frame, far):
    """Ankle of one leg: planted for half the cycle, sliding back from 9 px
    ahead of the hips to 9 px behind; lifted the other half, swinging forward.
    The far leg is half a cycle behind the near one."""
    t = (frame / HERO_FRAMES + (0.5 if far else 0.0)) % 1.0
    hx = HERO_HIP[0]
    if t < 0.5:
        return hx + 9 - 36 * t, HERO_GROUND
    u = (t - 0.5) * 2
    return hx - 9 + 18 * u, HERO_GROUND - 10 * math.sin(math.pi * u) - 1


def knee(hip, foot, forward=True):
    """Where a leg of THIGH and SHIN bends between hip and foot, to the front."""
    (hx, hy), (fx, fy) = hip, foot
    dx, dy = fx - hx, fy - hy
    d = min(math.hypot(dx, dy), THIGH + SHIN - 0.01)
    a = d / 2
    h = math.sqrt(max(0.0, THIGH * THIGH - a * a))
    mx, my = hx + dx * a / max(d, 1e-9), hy + dy * a / max(d, 1e-9)
    nx, ny = -dy / max(d, 1e-9), dx / max(d, 1e-9)   # one of the two normals
    if (nx > 0) != forward:
        nx, ny = -nx, -ny
    return mx + nx * h, my + ny * h


def draw_hero_body():
    """The torso at rest, leaning a little into the run: tunic and belt."""
    s = Stage()
    s.paint(capsule(HERO_NECK, (HERO_NECK[0] + 1, HERO_NECK[1] + 4), 2.5), SKIN, SKIN_SHADE)
    torso = capsule((HERO_SHOULDER[0], HERO_SHOULDER[1] + 1), (HERO_HIP[0], HERO_HIP[1] - 3), 6)
    s.paint(torso, TUNIC, TUNIC_SHADE)
    s.paint(rect(HERO_HIP[0] - 6, HERO_HIP[1] - 5, HERO_HIP[0] + 7, HERO_HIP[1] - 2), BELT)
    s.paint(rect(HERO_HIP[0] + 2, HERO_HIP[1] - 5, HERO_HIP[0] + 5, HERO_HIP[1] - 2), BUCKLE, outline=False)
    return s


def draw_cape(frame):
    """Hung from the shoulders, streaming back; its hem waves, a ripple
    running down it frame by frame."""
    s = Stage()
    dx, dy = hero_sway(frame)
    top = HERO_NECK[1] + dy
    cloth, lining = set(), set()
    for y in range(top, top + 27):
        k = y - top
        wave = 2.5 * math.sin(2 * math.pi * frame / HERO_FRAMES - k / 4)
        back = HERO_NECK[0] - 3 + dx - k * 1.1 + wave * k / 26
        front = HERO_NECK[0] + 2 + dx - k * 0.15
        row = {(x, y) for x in range(int(back), int(front) + 1) if inside(x, y)}
        cloth |= row
        if k > 8:   # the lining shows inside the hem as it lifts
            lining |= {(x, y) for x, y in row if x > front - 2}
    s.paint(cloth, CAPE, CAPE_SHADE)
    s.dot(lining, CAPE_LINING)
    return s


def legs_at(frame, feet, shadow):
    """Both legs from the hips, swaying with the body, to the feet given for
    the far leg and the near one, the far one darker and first; a shadow on
    the ground shadow pixels wide each side."""
    s = Stage()
    dx, dy = hero_sway(frame)
    s.dot(ellipse(HERO_HIP[0] + 1, HERO_GROUND + 5, shadow, 2), SHADOW)
    hip = (HERO_HIP[0] + dx, HERO_HIP[1] + dy)
    for far, (fx, fy) in zip((True, False), feet):
        kx, ky = knee(hip, (fx, fy))
        cloth = (TIGHTS_FAR, TIGHTS_FAR_SHADE) if far else (TIGHTS, TIGHTS_SHADE)
        boot = (BOOT_FAR, BOOT_FAR_SHADE) if far else (BOOT, BOOT_SHADE)
        s.paint(capsule(hip, (kx, ky), 3.5) | capsule((kx, ky), (fx, fy), 2.8), *cloth)
        s.paint(capsule((kx, ky), (fx, fy - 1), 2.8) & rect(0, int(fy) - 4, HERO_W, int(fy) + 1)
                | ellipse(fx + 2, fy + 1, 4.5, 2), *boot)
    return s


def draw_hero_legs(frame):
    """Both legs running."""
    return legs_at(frame, (hero_foot(frame, True), hero_foot(frame, False)), 15)


def arm_at(frame, swing, elbow):
    """The near arm swung swing radians from hanging, bent elbow radians at the elbow."""
    s = Stage()
    dx, dy = hero_sway(frame)
    sx, sy = HERO_SHOULDER[0] + dx, HERO_SHOULDER[1] + dy
    ex, ey = sx - UPPER_ARM * math.sin(swing), sy + UPPER_ARM * math.cos(swing)
    bend = swing - elbow
    hx, hy = ex - FOREARM * math.sin(bend), ey + FOREARM * math.cos(bend)
    s.paint(capsule((ex, ey), (hx, hy), 2.4) | disc(hx, hy, 3), SKIN, SKIN_SHADE)
    s.paint(capsule((sx, sy), (ex, ey), 3.2), TUNIC, TUNIC_SHADE)
    return s


def draw_hero_arm(frame):
    """The near arm, swinging against the near leg, bent at the elbow."""
    return arm_at(frame, math.radians(45) * math.cos(2 * math.pi * frame / HERO_FRAMES), math.radians(75))


def draw_head(frame, blink=None):
    """The head in profile, looking ahead: hair swept back, one eye, a nose;
    blinking in the run's frame 4 unless told."""
    s = Stage()
    dx, dy = hero_sway(frame)
    cx, cy = HERO_HEAD[0] + dx, HERO_HEAD[1] + dy
    head = ellipse(cx, cy, 8, 8.5) | disc(cx + 7.5, cy + 1.5, 1.6)   # the nose
    hair = (ellipse(cx - 1.5, cy - 3, 8.5, 6.5) | ellipse(cx - 6, cy + 1, 4, 6)) - ellipse(cx + 3, cy + 3, 6.5, 7)
    s.paint(head | hair, SKIN, SKIN_SHADE)
    s.dot(hair, HERO_HAIR)
    s.dot({(x, y) for x, y in hair if (x, y + 2) not in hair}, HERO_HAIR_SHADE)
    ex, ey = int(cx + 4), int(cy)
    blink = frame == 4 if blink is None else blink
    s.dot({(ex, ey + 1), (ex - 1, ey + 1)} if blink else {(ex, ey), (ex, ey + 1)}, EYE)
    s.dot({(ex - 3, ey + 4)}, CHEEK)
    s.dot({(ex - 1, ey + 5), (ex, ey + 5)}, OUTLINE)
    return s


def draw_idle_cape(frame):
    """Hanging straight from the shoulders, its hem stirring."""
    s = Stage()
    dx, dy = hero_sway(frame)
    top = HERO_NECK[1] + dy
    cloth = set()
    for y in range(top, top + 26):
        k = y - top
        stir = 0.8 * math.sin(2 * math.pi * frame / IDLE_FRAMES + k / 5) * k / 26
        back = HERO_NECK[0] - 4 + dx - k * 0.3 + stir
        front = HERO_NECK[0] + 1 + dx - k * 0.1
        cloth |= {(x, y) for x in range(int(back), int(front) + 1) if inside(x, y)}
    s.paint(cloth, CAPE, CAPE_SHADE)
    return s


def draw_idle_legs(frame):
    """Both feet planted a little apart under the hips; the knees give as the body sinks."""
    return legs_at(frame, ((HERO_HIP[0] - 3, HERO_GROUND), (HERO_HIP[0] + 4, HERO_GROUND)), 12)


def draw_idle_arm(frame):
    """The near arm hanging at the side, swaying a little with the breath."""
    return arm_at(frame, math.radians(6) * math.sin(2 * math.pi * frame / IDLE_FRAMES), math.radians(15))


def draw_idle_head(frame):
    """The run's head on the idle's sway, blinking in the last frame."""
    return draw_head(frame, blink=frame == IDLE_FRAMES - 1)


HERO_PARTS = (   # drawing order, bottom first, the body among them
    ("cape", "art/cape-%d.png", draw_cape),
    ("legs", "art/legs-%d.png", draw_hero_legs),
    ("body", None, None),
    ("arm-r", "art/arm-%02d.png", draw_hero_arm),
    ("head", "art/head-%d.png", draw_head),
)


# The idle's own files of each part, drawn on its own sway.
IDLE_PARTS = (
    ("cape", "art/idle-cape-%d.png", draw_idle_cape),
    ("legs", "art/idle-legs-%d.png", draw_idle_legs),
    ("arm-r", "art/idle-arm-%d.png", draw_idle_arm),
    ("head", "art/idle-head-%d.png", draw_idle_head),
)


def figure_txt():
    lines = ["# hero: a six-frame run and a four-frame idle, side view, facing right",
             "size %d %d" % (HERO_W, HERO_H)]
    for name, pattern, _ in HERO_PARTS:
        lines.append("body" if name == "body" else "part %-6s %s" % (name, pattern))
    lines += ["", "animation run", "frames %d" % HERO_FRAMES,
              "sway " + "  ".join("%d %d" % xy for xy in HERO_SWAY)]
    lines += ["", "animation idle", "frames %d" % IDLE_FRAMES]
    for name, pattern, _ in IDLE_PARTS:
        lines.append("part %-6s %s" % (name, pattern))
    lines.append("sway " + "  ".join("%d %d" % xy for xy in IDLE_SWAY))
    return "\n".join(lines) + "\n"


def write_hero(out):
    use_stage(HERO_W, HERO_H)
    os.makedirs(os.path.join(out, "art"), exist_ok=True)
    with open(os.path.join(out, "figure.txt"), "w") as f:
        f.write(figure_txt())
    write_png(os.path.join(out, "body.png"), cut([draw_hero_body()])[0])
    global hero_sways
    for sways, frames, parts in ((HERO_SWAY, HERO_FRAMES, HERO_PARTS), (IDLE_SWAY, IDLE_FRAMES, IDLE_PARTS)):
        hero_sways = sways
        for name, pattern, draw in parts:
            if draw:
                for i, rows in enumerate(cut([draw(i) for i in range(frames)])):
                    write_png(os.path.join(out, pattern % i), rows)
    hero_sways = HERO_SWAY
    use_stage(STAGE, STAGE)


# --- files -----------------------------------------------------------------

def write_png(path, rows):
    """8-bit RGB PNG, no filtering."""
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def write_bmp(path, rows):
    """24-bit uncompressed Windows BMP, rows stored bottom up."""
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    pixels = b"".join(bytes(c for r, g, b in row for c in (b, g, r)).ljust(stride, b"\0")
                      for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def write_walker(out):
    os.makedirs(os.path.join(out, "seq"), exist_ok=True)
    write_bmp(os.path.join(out, "bgnd.bmp"), cut([draw_body()])[0])
    frames = range(FRAMES)
    parts = [
        ("seq/leg-%01d.png", [draw_legs(i) for i in frames]),
        ("seq/grenade2-%03d.png", [draw_face(i) for i in frames]),
        ("seq/arm-l-%01d.png", [draw_arm(i, 0) for i in frames]),
        ("seq/arm-r-%01d.png", [draw_arm(i, 1) for i in frames]),
        ("seq/foot-%01d.png", [draw_feet(i) for i in frames]),
    ]
    for pattern, stages in parts:
        for i, rows in enumerate(cut(stages)):
            write_png(os.path.join(out, pattern % i), rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = sys.argv[1] if len(sys.argv) > 1 else here
    write_walker(os.path.join(top, "figure"))
    write_hero(os.path.join(top, "hero"))


if __name__ == "__main__":
    main()
