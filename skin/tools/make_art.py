#!/usr/bin/python3
"""Draws every picture of the skin package, the application icon and the installer's
wizard skin pictures, each at 100 %, 150 % and 200 %.

Run it after changing a colour or a shape; the build packs the committed output and never
runs this script:
    /usr/bin/python3 skin/tools/make_art.py

Everything is drawn from code with Pillow (Debian's python3-pil); ImageMagick's convert
assembles the animated GIFs; pngquant, zopflipng and gifsicle make the 150 % and 200 %
pictures small.
The look can be changed in one place. The look: a dark, quiet utility window; text colours
#CCCCCC/#999999/#666666 come from the layouts. Shapes with curves are drawn at SS times the
size and reduced, which gives smooth edges; straight 1-px lines are drawn at their final size
so they stay crisp.

Pictures the package table lists without alpha are written as RGB: their rounded corners are
blended into the window colour they sit on (BG), which is the same for the main window body,
its header and the settings dialog.

Scales. `name.png` is the 100 % picture; `name@150.png` and `name@200.png` beside it are the
same picture drawn again at 1.5 and 2 times the size, never enlarged from the 100 % bitmap. A
picture of w x h becomes round_half_up(w * s) x round_half_up(h * s), and every edge the 100 %
art has at x lies at round_half_up(x * s): that is where the window places a control of the
layout at that scale, so the art's edges meet the layout's. Cell k of a strip starts at
round_half_up(k * cell width * s), which makes the cells of a strip whose 100 % cell width is
odd alternate by one pixel at 150 % (the check box: 20, 19, 20, 19). A line 1 px wide at
100 % is round_half_up(s) px wide, 2 px at 150 % as at 200 %, in clean colour, so a frame
or seam is never a blend of two colours; a line that closes a band (a seam, a frame) is laid
against that band's scaled edge. The title buttons' 1-px glyphs become squares of R(s) px
(a diagonal steps by a whole square). Curves, rims, ticks and the icons' strokes are scaled as
real numbers and smoothed by the supersampling, as at 100 %. The 100 % pictures come out byte
for byte as they always did: at scale 1 every computation below is the one it was before the
scales existed.
"""
import io
import math
import os
import struct
import subprocess
import tempfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.dirname(HERE)
REPO = os.path.dirname(SKIN)
RES = os.path.join(SKIN, "res")
WIZARD_DIRS = {
    "skin_install": os.path.join(REPO, "packaging", "skin_install"),
    "skin_uninstall": os.path.join(REPO, "packaging", "skin_uninstall"),
}

SS = 8  # supersampling factor for curved shapes

# The scales drawn and the suffix of their file names. The 100 % scale is the integer 1 so
# that every length multiplied by it keeps its type and value.
SCALES = ((1, ""), (1.5, "@150"), (2, "@200"))
K = 1  # the scale being drawn


def k(v):
    """A length of the 100 % art at the scale being drawn, as a real number (curves)."""
    return v * K


def R(v):
    """A position or size of the 100 % art at the scale being drawn, rounded half up to a whole
    pixel (straight edges, picture and cell sizes)."""
    return math.floor(v * K + 0.5)


def cells(n, w):
    """The left and right edges of the n cells of a strip whose 100 % cells are w wide."""
    return [(R(i * w), R((i + 1) * w)) for i in range(n)]


# Palette
BG = (32, 35, 40)          # window body, header, dialog body
TITLE = (26, 28, 33)       # caption band
LINE = (46, 50, 57)        # separators
BORDER = (62, 67, 75)      # 1-px window frame
FIELD = (23, 25, 29)       # progress track, sunken areas
GLYPH = (153, 153, 153)    # #999999, normal glyphs
GLYPH_HOT = (204, 204, 204)
GLYPH_OFF = (80, 84, 92)
ACCENT = (49, 120, 198)
ACCENT_HOT = (66, 138, 216)
ACCENT_DOWN = (38, 98, 166)
ACCENT_LIGHT = (96, 162, 232)
TEAL = (38, 160, 146)
GREEN = (52, 172, 110)
RED = (222, 78, 70)
RED_DOWN = (180, 58, 52)
AMBER = (230, 170, 60)
OFF_FILL = (52, 56, 63)    # disabled button face


# ---------------------------------------------------------------------------- helpers

def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def big(w, h, fill=(0, 0, 0, 0)):
    """A supersampled canvas and its drawer."""
    im = Image.new("RGBA", (w * SS, h * SS), fill)
    return im, ImageDraw.Draw(im)


def shrink(im):
    return im.resize((im.width // SS, im.height // SS), Image.LANCZOS)


def s(*v):
    """Scale coordinates to the supersampled canvas."""
    return [x * SS for x in v]


def ks(*v):
    """Coordinates of the 100 % art on the supersampled canvas of the scale being drawn."""
    return [k(x) * SS for x in v]


def over(base_rgb, layer):
    """Composite an RGBA layer onto an opaque colour and return an RGB image."""
    bg = Image.new("RGBA", layer.size, rgba(base_rgb))
    return Image.alpha_composite(bg, layer).convert("RGB")


def strip(parts):
    """Cells side by side, all of one height; at 150 % their widths may differ by one."""
    h = parts[0].height
    out = Image.new(parts[0].mode, (sum(c.width for c in parts), h))
    x = 0
    for c in parts:
        out.paste(c, (x, 0))
        x += c.width
    return out


def rounded_face(w, h, r, fill, edge=None, top_light=None):
    """A rounded button face as an RGBA layer (w x h pixels, corner radius r pixels), with an
    optional edge colour and a highlight under the top edge, both one line (R(1) px) wide."""
    t = R(1)
    im, d = big(w, h)
    if edge:
        d.rounded_rectangle(s(0, 0, w, h), radius=r * SS, fill=rgba(edge))
        d.rounded_rectangle(s(t, t, w - t, h - t), radius=(r - t) * SS, fill=rgba(fill))
    else:
        d.rounded_rectangle(s(0, 0, w, h), radius=r * SS, fill=rgba(fill))
    if top_light:
        d.rectangle([r * SS, t * SS, (w - r) * SS, 2 * t * SS - 1], fill=rgba(top_light))
    return shrink(im)


def save_name(name):
    """The file name of `name` at the scale being drawn: logo.png, logo@150.png, logo@200.png."""
    base, ext = os.path.splitext(name)
    return base + dict((sc, suffix) for sc, suffix in SCALES)[K] + ext


def palette_png(im, path):
    """Writes `im` as a palette PNG when it has 256 colours or fewer (the same pixels, alpha
    included, in a quarter of the bytes or less) and returns True; False when it has more."""
    colours = im.getcolors(256)
    if colours is None:
        return False
    colours = sorted(c for _, c in colours)
    index = {c: i for i, c in enumerate(colours)}
    q = Image.new("P", im.size)
    q.putdata([index[c] for c in im.getdata()])
    q.putpalette([v for c in colours for v in c[:3]])
    extra = {"transparency": bytes(c[3] for c in colours)} if im.mode == "RGBA" else {}
    q.save(path, optimize=True, **extra)
    return True


def keep_smaller(path, candidate):
    """Moves `candidate` over `path` when it was made and is smaller; removes it otherwise."""
    if os.path.exists(candidate) and os.path.getsize(candidate) < os.path.getsize(path):
        os.replace(candidate, path)
    elif os.path.exists(candidate):
        os.remove(candidate)


def save_variant(im, path):
    """The 150 % and 200 % pictures are stored as small as the executable's size limit needs:
    a palette PNG when the picture has few colours (lossless); otherwise pngquant's palette of
    256 colours when it keeps the picture at quality 90 or better (anti-aliased art: the change
    is below what the eye sees), else the full-colour PNG. zopflipng then codes each file again,
    losslessly, about a tenth smaller than zlib's best. The 100 % pictures stay as they have
    always been written."""
    if not palette_png(im, path):
        im.save(path, optimize=True)
        subprocess.run(["pngquant", "--speed", "1", "--quality", "90-100", "--strip", "--force",
                        "--output", path + ".q", "--", path])
        keep_smaller(path, path + ".q")
    subprocess.run(["zopflipng", "-y", path, path + ".z"], stdout=subprocess.DEVNULL, check=True)
    keep_smaller(path, path + ".z")


def save(im, name, dirs=(RES,)):
    for d in dirs:
        os.makedirs(d, exist_ok=True)
        path = os.path.join(d, save_name(name))
        if K == 1:
            im.save(path)
        else:
            save_variant(im, path)


# ---------------------------------------------------------------------------- glyphs

def draw_cross(d, cx, cy, half, width, colour):
    d.line(s(cx - half, cy - half, cx + half, cy + half), fill=colour, width=width * SS)
    d.line(s(cx - half, cy + half, cx + half, cy - half), fill=colour, width=width * SS)


def draw_tick(d, pts, width, colour):
    d.line([(x * SS, y * SS) for x, y in pts], fill=colour, width=int(width * SS), joint="curve")


def logo_layer(size):
    """Our mark: a rounded tile with a diagonal blue-to-teal gradient and a white ring with a
    short tail, which reads both as a Q and as a magnifying glass (the tool looks things over)."""
    n = size * SS
    grad = Image.new("RGBA", (size, size))
    px = grad.load()
    for y in range(size):
        for x in range(size):
            t = (x + y) / max(1, 2 * size - 2)
            px[x, y] = rgba(mix(ACCENT_LIGHT, TEAL, t))
    grad = grad.resize((n, n), Image.BILINEAR)
    mask = Image.new("L", (n, n), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, n - 1, n - 1], radius=int(n * 0.22), fill=255)
    tile = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    tile.paste(grad, (0, 0), mask)
    d = ImageDraw.Draw(tile)
    cx, cy, r = n * 0.46, n * 0.46, n * 0.24
    stroke = max(n * 0.095, 1.6 * SS)
    d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(255, 255, 255, 255), width=int(stroke))
    tail0 = cx + r * 0.62, cy + r * 0.62
    tail1 = n * 0.76, n * 0.76
    d.line([tail0, tail1], fill=(255, 255, 255, 255), width=int(stroke * 1.15))
    e = stroke * 0.58
    d.ellipse([tail1[0] - e, tail1[1] - e, tail1[0] + e, tail1[1] + e], fill=(255, 255, 255, 255))
    return tile.resize((size, size), Image.LANCZOS)


def status_icon(size, good):
    """Success (tick on green) or failure (cross on red) disc of size x size pixels; the glyph
    strokes are wide so they stay readable at 16x16."""
    im, d = big(size, size)
    d.ellipse(s(0, 0, size, size), fill=rgba(GREEN if good else RED))
    u = size / 16.0
    white = (255, 255, 255, 255)
    if good:
        draw_tick(d, [(4.2 * u, 8.3 * u), (6.9 * u, 11.0 * u), (11.9 * u, 5.4 * u)], 2.0 * u, white)
    else:
        c = size / 2.0
        h = 3.1 * u
        d.line([(c - h) * SS, (c - h) * SS, (c + h) * SS, (c + h) * SS], fill=white, width=int(2.0 * u * SS))
        d.line([(c - h) * SS, (c + h) * SS, (c + h) * SS, (c - h) * SS], fill=white, width=int(2.0 * u * SS))
    return shrink(im)


# ---------------------------------------------------------------------------- crisp lines

def hband(d, y0, y1, x0, x1, colour):
    """Fills the pixel rows R(y0)..R(y1) and columns R(x0)..R(x1) (ends excluded)."""
    d.rectangle([R(x0), R(y0), R(x1) - 1, R(y1) - 1], fill=colour)


def seam(d, y_end, width, colour):
    """The 1-px line that closes a band ending at y_end (100 %): its R(1) rows lie against
    the band's scaled edge, across the whole picture `width` pixels wide."""
    d.rectangle([0, R(y_end) - R(1), width - 1, R(y_end) - 1], fill=colour)


def frame(d, w, h, colour):
    """A 1-px frame round a picture of w x h pixels, R(1) px wide on every side."""
    d.rectangle([0, 0, w - 1, h - 1], outline=colour, width=R(1))


def pixel_cross(g, x, y, n, colour):
    """The two 1-px diagonals of an n x n cross whose top left pixel is (x, y) at 100 %. At a
    larger scale each pixel becomes a square of R(1) px, stepping by R(1) along the diagonal,
    centred in the cross's scaled box, so the strokes stay clean steps instead of a blur."""
    t = R(1)
    span = R(x + n) - R(x)
    steps = span // t
    x0 = R(x) + (span - steps * t) // 2
    y0 = R(y) + (R(y + n) - R(y) - steps * t) // 2
    for i in range(steps):
        a, b, c = x0 + i * t, x0 + (steps - 1 - i) * t, y0 + i * t
        g.rectangle([a, c, a + t - 1, c + t - 1], fill=colour)
        g.rectangle([b, c, b + t - 1, c + t - 1], fill=colour)


# ---------------------------------------------------------------------------- main window

def back_png():
    w, h = R(586), R(363)
    im = Image.new("RGB", (w, h), BG)
    d = ImageDraw.Draw(im)
    hband(d, 0, 36, 0, 586, TITLE)
    seam(d, 36, w, LINE)          # caption / header seam
    seam(d, 128, w, LINE)         # header / body seam, under the progress bars
    frame(d, w, h, BORDER)
    return im


def title_button(kind):
    """Four 32x24 cells: normal, hot, pushed, disabled."""
    out = []
    for state, (x0, x1) in enumerate(cells(4, 32)):
        cw, ch = x1 - x0, R(24)
        im, d = big(cw, ch)
        if kind == "close":
            face = {1: RED, 2: RED_DOWN}.get(state)
        else:
            face = {1: (52, 56, 63), 2: (42, 45, 51)}.get(state)
        if face:
            d.rectangle(s(0, 0, cw, ch), fill=rgba(face))
        colour = rgba({0: GLYPH, 1: (255, 255, 255) if kind == "close" else GLYPH_HOT,
                       2: (255, 255, 255) if kind == "close" else GLYPH_HOT, 3: GLYPH_OFF}[state])
        cell = shrink(im)
        g = ImageDraw.Draw(cell)
        # 1-px glyphs drawn at final size so they stay sharp
        if kind == "close":
            pixel_cross(g, 12, 8, 9, colour)
        elif kind == "mini":
            hband(g, 12, 13, 11, 21, colour)
        else:  # more: three short bars
            for y in (8, 12, 16):
                hband(g, y, y + 1, 11, 21, colour)
        out.append(cell)
    return strip(out)


def big_button(w, h, primary, r=4):
    """Four cells (normal, hot, pushed, disabled) of a large button, blended into BG."""
    out = []
    for state, (x0, x1) in enumerate(cells(4, w)):
        cw, ch = x1 - x0, R(h)
        if primary:
            fill = [ACCENT, ACCENT_HOT, ACCENT_DOWN, OFF_FILL][state]
            light = [mix(ACCENT, (255, 255, 255), 0.18), mix(ACCENT_HOT, (255, 255, 255), 0.2), None, None][state]
            face = rounded_face(cw, ch, k(r), fill, top_light=light)
        else:
            fill = [(38, 41, 47), (46, 50, 57), (28, 30, 35), BG][state]
            edge = [(74, 79, 88), (104, 110, 120), (64, 69, 77), (50, 54, 61)][state]
            face = rounded_face(cw, ch, k(r), fill, edge=edge)
        out.append(over(BG, face))
    return strip(out)


def progress_track(w):
    w, h = R(w), R(8)
    im = Image.new("RGB", (w, h), FIELD)
    ImageDraw.Draw(im).rectangle([0, 0, w - 1, R(1) - 1], fill=(19, 21, 24))
    return im


def progress_fill(w):
    w, h = R(w), R(8)
    im = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(im)
    for y in range(h):
        d.line([0, y, w - 1, y], fill=mix(ACCENT_LIGHT, ACCENT, y / (h - 1)))
    return im


def line_png():
    w = R(526)
    im = Image.new("RGB", (w, R(1)))
    for x in range(w):
        edge = min(x, w - 1 - x)
        for y in range(im.height):
            im.putpixel((x, y), mix(BG, LINE, min(1.0, edge / k(40))))
    return im


def check_png():
    """Start page picture: a shield with a tick between two columns of faint list bars."""
    w, h = 170, 100
    im, d = big(R(w), R(h))
    # faint list bars left and right: the things being looked over
    for i, (y, ln) in enumerate([(30, 34), (42, 26), (54, 38), (66, 22)]):
        a = 120 if i % 2 == 0 else 80
        d.rounded_rectangle(ks(12, y, 12 + ln, y + 4), radius=k(2) * SS, fill=rgba(BORDER, a + 60))
        d.rounded_rectangle(ks(w - 12 - ln, y, w - 12, y + 4), radius=k(2) * SS, fill=rgba(BORDER, a + 60))
    # soft floor shadow
    d.ellipse(ks(52, 88, 118, 98), fill=(0, 0, 0, 70))
    # shield
    cx = 85
    top, bottom, half = 8, 90, 34
    outline = [(cx, top), (cx + half, top + 10), (cx + half, 48), (cx, bottom), (cx - half, 48), (cx - half, top + 10)]
    shield = Image.new("L", im.size, 0)
    sd = ImageDraw.Draw(shield)
    pts = [(k(x) * SS, k(y) * SS) for x, y in outline]
    sd.polygon(pts, fill=255)
    sd.line(pts + [pts[0]], fill=255, width=int(k(6) * SS), joint="curve")
    grad = Image.new("RGBA", im.size)
    gp = ImageDraw.Draw(grad)
    for y in range(im.height):
        gp.line([0, y, im.width, y], fill=rgba(mix(ACCENT_LIGHT, ACCENT_DOWN, y / im.height)))
    im.paste(grad, (0, 0), shield)
    # inner rim
    inner = [(cx, top + 7), (cx + half - 7, top + 15), (cx + half - 7, 48), (cx, bottom - 9), (cx - half + 7, 48), (cx - half + 7, top + 15)]
    d.line([(k(x) * SS, k(y) * SS) for x, y in inner + [inner[0]]], fill=(255, 255, 255, 60), width=int(k(1.2) * SS), joint="curve")
    draw_tick(d, [(k(cx - 14), k(47)), (k(cx - 4), k(57)), (k(cx + 15), k(36))], k(6), (255, 255, 255, 255))
    return shrink(im)


def spinner_frames(size, frames, ring, width, colour, back, centre=None):
    """Frames of a rotating arc (a 270-degree tail that fades out), blended into BG so the
    GIF's one-bit transparency never shows a halo. `size`, `ring` and `width` are 100 %
    lengths, drawn at the scale being drawn."""
    size, ring, width = R(size), k(ring), k(width)
    out = []
    for f in range(frames):
        im, d = big(size, size)
        pad = (size - ring) / 2.0
        box = [pad * SS, pad * SS, (size - pad) * SS, (size - pad) * SS]
        d.arc(box, 0, 360, fill=rgba(back), width=int(width * SS))
        start = f * 360.0 / frames
        steps = 36
        for i in range(steps):
            t = (i + 1) / steps
            a0 = start + i * 270.0 / steps
            d.arc(box, a0, a0 + 270.0 / steps + 1, fill=rgba(mix(back, colour, t)), width=int(width * SS))
        if centre:
            centre(d)
        out.append(shrink(im))
    return out


def save_gif(frames, name, duration):
    """Writes an animated GIF with ImageMagick: every frame fully transparent where nothing is
    drawn (one-bit transparency in each frame's own control block, disposal to background so
    a moving arc leaves no trail); drawn pixels are matted on BG so no halo shows."""
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for i, fr in enumerate(frames):
            alpha = fr.getchannel("A").point(lambda a: 255 if a >= 40 else 0)
            rgb = over(BG, fr).convert("RGBA")
            rgb.putalpha(alpha)
            path = os.path.join(tmp, "f%02d.png" % i)
            rgb.save(path)
            paths.append(path)
        # Transparent pixels and the background colour are BG itself, so a decoder that
        # paints them instead of leaving them out still shows the window colour.
        bg = "rgb(%d,%d,%d)" % BG
        out = os.path.join(RES, save_name(name))
        subprocess.run(["convert", "-background", bg, "-transparent-color", bg,
                        "-dispose", "Background", "-delay", str(duration // 10), "-loop", "0"]
                       + paths + ["-strip", out], check=True)
    if K != 1:
        # The larger GIFs share one palette of 128 colours (each frame's own table holds some
        # 130 to 140, differing only in the shades of the anti-aliased rim; against 256 shared
        # colours a frame differs by 53 dB PSNR, which no eye sees) and gifsicle's tightest
        # coding, whose frames hold only what changed since the one before. Together that more
        # than halves them, which the executable's size limit needs.
        subprocess.run(["gifsicle", "--batch", "-O3", "--colors", "128", "--no-warnings", out], check=True)


def repair_gif():
    save_gif(spinner_frames(16, 12, 13, 2.2, ACCENT_LIGHT, (52, 56, 63)), "repair.gif", 70)


def repaircancel_gif():
    def stop_mark(d):
        d.rounded_rectangle(ks(23, 23, 37, 37), radius=k(2) * SS, fill=rgba(GLYPH))
    save_gif(spinner_frames(60, 16, 52, 4, AMBER, (52, 56, 63), stop_mark), "repaircancel.gif", 60)


def shadow_png(size, border, strength):
    """Nine-part shadow: the window covers the centre, the border holds the falloff. The alpha
    depends only on the distance to the centre rectangle, so the stretched edge parts match the
    unscaled corner parts exactly where they meet. `size` and `border` are 100 % lengths; the
    window scales the shadow's corner widths the same way."""
    size, border = R(size), R(border)
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = im.load()
    lo, hi = border - 0.5, size - border - 0.5
    for y in range(size):
        for x in range(size):
            dx = max(lo - x, 0, x - hi)
            dy = max(lo - y, 0, y - hi)
            dist = math.hypot(dx, dy)
            if dist == 0:
                continue  # under the window
            t = max(0.0, 1.0 - dist / (border + 0.5))
            px[x, y] = (0, 0, 0, round(strength * t * t))
    return im


# ---------------------------------------------------------------------------- dialog, menu

def bgpop_png():
    w, h = R(340), R(180)
    im = Image.new("RGB", (w, h), BG)
    d = ImageDraw.Draw(im)
    hband(d, 0, 24, 0, 340, TITLE)
    seam(d, 24, w, LINE)
    logo = logo_layer(R(14))
    im.paste(logo, (R(6), R(5)), logo)
    frame(d, w, h, BORDER)
    return im


def checkbox_png():
    """Four 13x13 cells: clear, clear hot, ticked, ticked hot."""
    out = []
    for state, (x0, x1) in enumerate(cells(4, 13)):
        cw, ch = x1 - x0, R(13)
        ticked = state >= 2
        hot = state % 2 == 1
        if ticked:
            face = rounded_face(cw, ch, k(2), ACCENT_HOT if hot else ACCENT)
        else:
            face = rounded_face(cw, ch, k(2), (38, 41, 47), edge=(130, 136, 146) if hot else (96, 102, 112))
        cell = over(BG, face)
        if ticked:
            im, d = big(cw, ch)
            draw_tick(d, [(k(3.0), k(6.6)), (k(5.4), k(9.0)), (k(10.0), k(4.0))], k(1.6), (255, 255, 255, 255))
            cell = Image.alpha_composite(cell.convert("RGBA"), shrink(im)).convert("RGB")
        out.append(cell)
    return strip(out)


def dialog_button(primary):
    out = []
    for state, (x0, x1) in enumerate(cells(4, 60)):
        if primary:
            fill = [ACCENT, ACCENT_HOT, ACCENT_DOWN, OFF_FILL][state]
        else:
            fill = [(62, 67, 75), (78, 84, 93), (50, 54, 61), (44, 47, 53)][state]
        out.append(over(BG, rounded_face(x1 - x0, R(28), k(3), fill)))
    return strip(out)


def newclose_png():
    """Two 34x26 cells of a close glyph (normal, hot); kept in the package for other skins."""
    out = []
    for hot, (x0, x1) in zip((False, True), cells(2, 34)):
        cw, ch = x1 - x0, R(26)
        im, d = big(cw, ch)
        if hot:
            d.rectangle(s(0, 0, cw, ch), fill=rgba(RED))
        cell = shrink(im)
        g = ImageDraw.Draw(cell)
        colour = rgba((255, 255, 255) if hot else GLYPH)
        pixel_cross(g, 13, 9, 9, colour)
        out.append(cell)
    return strip(out)


def menu_bk_png():
    w, h = R(112), R(31)
    im = Image.new("RGB", (w, h), (40, 43, 49))
    frame(ImageDraw.Draw(im), w, h, BORDER)
    return im


# ---------------------------------------------------------------------------- icon

def icon_bitmap(im):
    """A 32-bit icon image as the icon format stores it: a BITMAPINFOHEADER of twice the
    height, bottom-up BGRA rows, then the 1-bit AND mask (rows padded to 32 bits)."""
    w, h = im.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = im.load()
    colour = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            colour += bytes((b, g, r, a))
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(colour) + bytes(mask)


ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
ICON_BITMAPS = (16, 32, 48)


def write_icon(path):
    """Icon resource 107, one image for each size Windows asks for at 100 % to 200 % (16 to 32
    for small icons, 32 to 64 for large ones, 256 for the shell's biggest views), each drawn at
    its own size. 16, 32 and 48 are classic 32-bit bitmaps (every Windows version and Wine read
    those); the others are PNG, which Windows reads at any size since Vista (the program needs
    Windows 7) and which keeps the executable small: 64 px is 17 KB as a bitmap."""
    entries = []
    for n in ICON_SIZES:
        im = logo_layer(n)
        if n not in ICON_BITMAPS:
            buf = io.BytesIO()
            im.save(buf, format="PNG")
            data = buf.getvalue()
        else:
            data = icon_bitmap(im)
        entries.append((n, data))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for n, data in entries:
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in entries:
        out += data
    with open(path, "wb") as f:
        f.write(out)


# ---------------------------------------------------------------------------- main

def draw_all():
    """Every picture at the scale K, under that scale's file names."""
    w_all = tuple(WIZARD_DIRS.values())
    w_inst = (WIZARD_DIRS["skin_install"],)
    w_unin = (WIZARD_DIRS["skin_uninstall"],)
    both = (RES,) + w_all

    save(back_png(), "back.png", both)
    save(logo_layer(R(54)), "logo.png", both)
    save(check_png(), "check.png")
    save(title_button("close"), "close.png", both)
    save(title_button("mini"), "mini.png", both)
    save(title_button("more"), "more.png")
    save(big_button(130, 40, True), "okbtn.png")
    save(big_button(130, 40, False), "cancelbtn.png")
    save(progress_track(582), "back_progress.png")
    save(progress_fill(582), "fore_progress.png")
    save(line_png(), "line.png")
    save(status_icon(R(16), True), "success.png")
    save(status_icon(R(16), False), "failed.png")
    repair_gif()
    repaircancel_gif()
    save(bgpop_png(), "bgpop.png")
    save(shadow_png(68, 10, 90), "shadowpop.png")
    save(shadow_png(70, 10, 100), "shadow.png", both)
    save(checkbox_png(), "checkbox.png", (RES,) + w_inst)
    save(dialog_button(True), "newok.png")
    save(dialog_button(False), "newcancel.png")
    save(newclose_png(), "newclose.png")
    save(menu_bk_png(), "menu_bk.png")
    # Wizard pictures. The program's package holds them at 100 % for its two layouts in the
    # wizards' look, which no window of either deliverable loads; their 150 % and 200 %
    # pictures go only to the wizard skins, which use them, and keep 16 KB out of the program.
    res = (RES,) if K == 1 else ()
    save(status_icon(R(64), True), "Complete_Pic.png", res + w_unin)
    save(progress_track(466), "backprogress.png", res + w_all)
    save(progress_fill(466), "progress.png", res + w_all)
    save(big_button(160, 44, True, r=5), "install_btn.png", res + w_all)
    save(big_button(120, 40, False), "cancel_btn.png", res + w_unin)
    save(big_button(80, 28, False, r=3), "modify_dir.png", res + w_inst)


def main():
    global K
    for scale, _ in SCALES:
        K = scale
        draw_all()
    K = 1
    write_icon(os.path.join(RES, "logo.ico"))


if __name__ == "__main__":
    main()
