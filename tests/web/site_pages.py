"""What the browser tests of the site's real pages share: the site folder, one Chromium per
test module with a fresh tab and server per test, waits by animation frames and page
conditions, and the pictures read from real screenshots.

The site folder comes from $BALLPIT_WEB_SITE_DIR (ctest sets it from CMake's
BALLPIT_WEB_SITE_DIR) or from --site DIR on the command line."""

import base64
import math
import os
import pathlib
import signal
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from browser import Browser, DrawCalls, StaticServer  # noqa: E402
from browser.image import Image  # noqa: E402
from PIL import Image as PilImage, ImageChops  # noqa: E402

# Failure limits only: nothing waits for a fixed time.
TIMEOUT = 30.0

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

_browser = None


def site_dir():
    """The built site: index.html, index.js, index.wasm and examples/."""
    folder = os.environ.get("BALLPIT_WEB_SITE_DIR")
    if not folder:
        raise RuntimeError("set BALLPIT_WEB_SITE_DIR (or pass --site DIR) to the built site")
    folder = pathlib.Path(folder)
    if not (folder / "index.html").is_file():
        raise RuntimeError(f"{folder} holds no built site (no index.html): build the web preset")
    return folder


def main():
    """unittest's main, taking --site DIR first; a SIGTERM still runs the cleanups."""
    args = sys.argv[:]
    if "--site" in args:
        at = args.index("--site")
        os.environ["BALLPIT_WEB_SITE_DIR"] = args[at + 1]
        del args[at:at + 2]
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    unittest.main(argv=args)


def start_browser():
    """One Chromium for the whole test module (call from setUpModule)."""
    global _browser
    site_dir()  # a missing site fails here, once, plainly
    _browser = Browser().start()
    unittest.addModuleCleanup(_close_browser)


def _close_browser():
    global _browser
    if _browser:
        _browser.close()
        _browser = None


class Opened:
    """A page of the site, loaded and past its first drawn frame."""

    def __init__(self, page, server, draws, path, viewport):
        self.page, self.server, self.draws, self.path = page, server, draws, path
        self.viewport = viewport  # (width, height, scale)

    @property
    def own_files(self):
        """The three files of the page: <name>.html, <name>.js, <name>.wasm."""
        stem = self.path.rsplit(".", 1)[0]
        return {f"{stem}.html", f"{stem}.js", f"{stem}.wasm"}


class PageTest(unittest.TestCase):
    """A test of the site's pages, in the module's Chromium."""

    def open(self, path, width=1024, height=768, scale=1, touch=False, before_load=(),
             started="window.__ballpitDrawCalls.total > 0"):
        """`path` of the site in a new isolated tab with a server of its own (so its record
        is this page's alone), a draw-call counter and the scripts `before_load` run ahead
        of the page's own; returns once `started` holds (by default: a frame was drawn)."""
        server = StaticServer(site_dir()).start()
        self.addCleanup(server.close)
        page = _browser.new_page()
        self.addCleanup(page.close)
        page.set_viewport(width, height, scale)
        if touch:
            page.emulate_touch(True)
        draws = DrawCalls.install(page)
        for script in before_load:
            page.add_init_script(script)
        page.navigate(server.url(path))
        page.wait_for(started, TIMEOUT)
        return Opened(page, server, draws, path, (width, height, scale))

    # -- what every page must keep to -----------------------------------------------------

    def assert_no_console_errors(self, opened):
        self.assertEqual(opened.page.console.errors(), [], opened.page.console.format())

    def assert_fetched_only_its_own_files(self, opened, packed=False):
        """The server was asked for the page's three files, each once (and its packed files,
        <name>.data, when it has them), and the browser requested nothing else from anywhere
        (data: URLs aside)."""
        own = set(opened.own_files)
        if packed:
            own.add(opened.path.rsplit(".", 1)[0] + ".data")
        self.assertEqual(sorted(opened.server.paths()), sorted(own), opened.server.requests())
        network = opened.page.network
        self.assertEqual(network.outside(opened.server.origin), [])
        fetched = [r for r in network.requests() if not r.url.startswith("data:")]
        self.assertEqual(sorted(r.url for r in fetched),
                         sorted(opened.server.url(path) for path in own), fetched)
        self.assertTrue(all(r.status == 200 for r in fetched), fetched)

    def wait_for_picture(self, opened, done, what, timeout=TIMEOUT, region=None):
        """Screenshots, one after the other, until done(image) holds; that image. `done` may
        return a truthy value, or a (bool, description) pair whose description the failure
        message gives for the last screenshot. With a `region` (see screenshot) only that
        part of the viewport is taken, which is quicker."""
        deadline = time.monotonic() + timeout
        last = "no screenshot"
        while True:
            image = screenshot(opened.page, region, opened.viewport)
            result = done(image)
            if isinstance(result, tuple):
                result, last = result
            if result:
                return image
            if time.monotonic() > deadline:
                self.fail(f"{what}: not seen within {timeout} s; last seen: {last}")


def screenshot(page, region=None, viewport=None):
    """The viewport in device pixels, as Page.screenshot, with the quicker compression (the
    same pixels: PNG either way). With a `region` (left, top, right, bottom in CSS pixels,
    right and bottom exclusive) of a `viewport` (width, height, scale) only that part is
    taken, and the picture is of the whole viewport, black elsewhere."""
    params = {"format": "png", "fromSurface": True, "optimizeForSpeed": True}
    if region:
        left, top, right, bottom = region
        params["clip"] = {"x": left, "y": top, "width": right - left, "height": bottom - top,
                          "scale": 1}
    result = page.send("Page.captureScreenshot", params, TIMEOUT)
    image = Image.from_png(base64.b64decode(result["data"]))
    if not region:
        return image
    width, height, scale = viewport
    whole = PilImage.new("RGBA", (width * scale, height * scale), BLACK + (255,))
    whole.paste(image.pil, (left * scale, top * scale))
    return Image(whole)


# -- frames and draw calls -------------------------------------------------------------------

def still_span(page, frames=181, span_ms=3000.0, timeout=TIMEOUT):
    """Waits for at least `frames` animation frames and `span_ms` of performance.now() between
    the first and the last; returns {"frames", "span", "draws"}, draws being the WebGL draw
    calls made from the start of the wait to its end."""
    return page.evaluate(
        "new Promise(resolve => { const s = window.__ballpitDrawCalls; const before = s.total;"
        " let first = null, count = 0;"
        " const tick = () => { const now = performance.now(); if (first === null) first = now;"
        f" count += 1; if (count >= {int(frames)} && now - first >= {float(span_ms)})"
        " resolve({frames: count, span: now - first, draws: s.total - before});"
        " else requestAnimationFrame(tick); }; requestAnimationFrame(tick); })",
        timeout=timeout)


# The window's listener, in the capture phase, runs before the page's own: it notes the draw
# calls made so far and asks for the next animation frame, whose callbacks run after the main
# loop's (asked for in the frame before), so the frame's drawing is counted by then.
ARM_NEXT_FRAME = (
    "(() => { const s = window.__ballpitDrawCalls; window.__nextFrame = null;"
    " window.addEventListener(%s, () => { const before = s.total;"
    " requestAnimationFrame(() => { window.__nextFrame = {before, after: s.total}; }); },"
    " {capture: true, once: true}); return true; })()")


def arm_next_frame(page, event="mouseup"):
    """Notes, at the next `event`, the draw calls made in the animation frame right after it
    (read with next_frame_draws once the event has been sent)."""
    page.evaluate(ARM_NEXT_FRAME % repr(event))


def next_frame_draws(page):
    """The draw calls the first animation frame after the armed event made."""
    frame = page.wait_for("window.__nextFrame", TIMEOUT)
    return frame["after"] - frame["before"]


# -- pictures --------------------------------------------------------------------------------

def is_awake(rgb):
    """An awake circle is painted (0, 255, blue)."""
    return rgb[0] == 0 and rgb[1] == 255


def is_pale(rgb):
    """A resting one has white at alpha 100 over that: red 100/255 of 255, green still 255."""
    return 99 <= rgb[0] <= 101 and rgb[1] == 255


def is_circle(rgb):
    return is_awake(rgb) or is_pale(rgb)


def pale_blue(blue):
    """The blue of (0, 255, blue) under white at alpha 100."""
    return round(100 + blue * 155 / 255)


def circle_mask(pil):
    """An "L" mask, 255 where `pil` has a circle's colour, awake or pale."""
    r, g, _ = pil.convert("RGB").split()
    red = r.point(lambda v: 255 if v == 0 or 99 <= v <= 101 else 0)
    green = g.point(lambda v: 255 if v == 255 else 0)
    return ImageChops.multiply(red, green)


def colour_mask(pil, colour):
    """An "L" mask, 255 where `pil` is exactly `colour`."""
    mask = None
    for band, value in zip(pil.convert("RGB").split(), colour):
        match = band.point(lambda v, value=value: 255 if v == value else 0)
        mask = match if mask is None else ImageChops.multiply(mask, match)
    return mask


class Blob:
    """Pixels of one colour joined through their sides; box is (left, top, right, bottom),
    right and bottom inclusive, in the screenshot's device pixels."""

    __slots__ = ("colour", "pixels", "box", "first")

    def __init__(self, colour, pixels, box, first):
        self.colour, self.pixels, self.box, self.first = colour, pixels, box, first

    @property
    def width(self):
        return self.box[2] - self.box[0] + 1

    @property
    def height(self):
        return self.box[3] - self.box[1] + 1

    @property
    def centre_x(self):  # pixel x spans x to x + 1
        return (self.box[0] + self.box[2] + 1) / 2

    @property
    def centre_y(self):
        return (self.box[1] + self.box[3] + 1) / 2

    def __repr__(self):
        return (f"{self.colour} {self.width}x{self.height} of {self.pixels} px "
                f"at ({self.box[0]}, {self.box[1]})")


def _components(mask, offset=(0, 0)):
    """The 4-connected components of a 255/0 "L" mask as (pixels, box, first) tuples, from
    runs of each row joined to the runs they touch in the row above."""
    width, height = mask.size
    data = mask.tobytes()
    parent = []

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    runs = []  # (y, start, end)
    above = []  # indices into runs of the row above
    for y in range(height):
        row = data[y * width:(y + 1) * width]
        here = []
        start = row.find(b"\xff")
        while start != -1:
            end = row.find(b"\x00", start)
            if end == -1:
                end = width
            index = len(runs)
            runs.append((y, start, end))
            parent.append(index)
            here.append(index)
            start = row.find(b"\xff", end)
        # Join runs that share a column with a run of the row above.
        i = j = 0
        while i < len(here) and j < len(above):
            _, a0, a1 = runs[here[i]]
            _, b0, b1 = runs[above[j]]
            if a0 < b1 and b0 < a1:
                ra, rb = find(here[i]), find(above[j])
                if ra != rb:
                    parent[max(ra, rb)] = min(ra, rb)
            if a1 < b1:
                i += 1
            else:
                j += 1
        above = here
    found = {}
    dx, dy = offset
    for index, (y, start, end) in enumerate(runs):
        root = find(index)
        entry = found.get(root)
        if entry is None:
            # Runs come row by row, left to right: a component's first run holds its first
            # pixel.
            found[root] = [end - start, [start, y, end - 1, y], (start + dx, y + dy)]
        else:
            entry[0] += end - start
            box = entry[1]
            box[0], box[2], box[3] = min(box[0], start), max(box[2], end - 1), y
    return [(n, (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy), first)
            for n, b, first in found.values()]


def blobs(image, wanted=is_circle):
    """Every blob of a colour that wanted(rgb) accepts, in the order of their first pixel (row
    by row), as the desktop tests find them. Black never makes a blob."""
    pil = image.pil.convert("RGB")
    offset = (0, 0)
    if wanted is is_circle:
        # Only where circles' colours are, first.
        box = circle_mask(pil).getbbox()
        if box is None:
            return []
        pil = pil.crop(box)
        offset = box[:2]
    colours = [c for _, c in pil.getcolors(pil.width * pil.height) if c != BLACK and wanted(c)]
    found = []
    for colour in colours:
        for pixels, box, first in _components(colour_mask(pil, colour), offset):
            found.append(Blob(colour, pixels, box, first))
    found.sort(key=lambda b: (b.first[1], b.first[0]))
    return found


def whole_disc(blob, scale=1):
    """(bool, why): a whole disc of 20 to 100 logical pixels radius, drawn as a 20-sided
    polygon that may have turned: as wide as high to a few pixels, filling about pi/4 of its
    box. A disc cut by the window's edge or by another shape is not."""
    fill = blob.pixels / (math.pi * blob.width * blob.height / 4)
    ok = (39 * scale <= blob.width <= 201 * scale and abs(blob.width - blob.height) <= 3 * scale
          and 0.90 <= fill <= 1.06)
    return ok, f"{blob!r}, filled to {fill:.3f} of a circle"


def area_bounds(width, scale):
    """What a 20-sided polygon `width` pixels wide may cover, (least, most), and whether its
    width fits a radius of 20 to 100 logical pixels: R cos 9 deg to R across half its width,
    an area of 10 R^2 sin 18 deg."""
    cos9 = math.cos(math.pi / 20)
    area = lambda radius: 10 * radius * radius * math.sin(math.pi / 10)  # noqa: E731
    fits = 2 * 20 * scale * cos9 - 1 <= width <= 2 * 100 * scale + 1
    return 0.98 * area(width / 2), 1.02 * area(width / 2 / cos9), fits


class TextPlace:
    """A line of the built-in font: `cells` cells of 8 glyph pixels from the left end of its
    baseline, the font's rows from 11 above to 2 below it, each glyph pixel `block` x `block`
    device pixels."""

    def __init__(self, left, baseline, block=1, cells=93):
        self.left, self.baseline, self.block, self.cells = left, baseline, block, cells

    def box(self):
        """(left, top, right, bottom), right and bottom exclusive: where the line may paint."""
        b = self.block
        return (self.left, self.baseline - 11 * b, self.left + self.cells * 8 * b,
                self.baseline + 3 * b)


# The sandbox's instruction line, at (20, 748) logical.
INSTRUCTIONS = ("Press arrow keys to change gravity direction, click to add circles, press "
                "backspace to delete")


def instruction_line(scale):
    return TextPlace(20 * scale, 748 * scale, scale, len(INSTRUCTIONS))


FONT_DATA = (pathlib.Path(__file__).resolve().parents[2] / "src" / "platform"
             / "bitmap_font_glyphs.inc")
_glyphs = None


def glyphs():
    """The built-in font as the program has it: {character: 13 rows of 8 bits, top row
    first, bit 7 the leftmost column}, read from its generated data."""
    global _glyphs
    if _glyphs is None:
        import re
        rows = [[int(v, 16) for v in re.findall(r"0x([0-9a-fA-F]{2})", line)]
                for line in FONT_DATA.read_text().splitlines() if line.startswith("{")]
        _glyphs = {chr(32 + i): glyph for i, glyph in enumerate(rows)}
        assert len(_glyphs) == 95 and all(len(g) == 13 for g in _glyphs.values())
    return _glyphs


def text_picture(text, place, background=BLACK, colour=WHITE):
    """What `text` at `place` paints in place.box(), pixel for pixel: glyph row 0 is 11 rows
    above the baseline, each glyph pixel a block of place.block device pixels."""
    left, top, right, bottom = place.box()
    picture = PilImage.new("RGB", (right - left, bottom - top), background)
    b = place.block
    for i, character in enumerate(text):
        for row, bits in enumerate(glyphs()[character]):
            for column in range(8):
                if bits & (0x80 >> column):
                    x, y = (i * 8 + column) * b, row * b
                    picture.paste(colour, (x, y, x + b, y + b))
    return picture


def without(pil, box):
    """A copy of `pil` (RGB) with `box` painted black."""
    copy = pil.convert("RGB").copy()
    copy.paste(BLACK, box)
    return copy


def strays(image, allowed, skip_box=None):
    """How many pixels are neither black nor of a colour allowed(rgb) accepts, leaving out
    `skip_box`."""
    pil = image.pil.convert("RGB")
    if skip_box:
        pil = without(pil, skip_box)
    return sum(n for n, c in pil.getcolors(pil.width * pil.height)
               if c != BLACK and not allowed(c))


def same_pixels(a, b):
    """Whether two Pillow images hold the same pixels."""
    return (a.size == b.size
            and ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox() is None)


def magnified(pil, factor):
    """Each pixel as a block of `factor` x `factor`."""
    return pil.resize((pil.width * factor, pil.height * factor), PilImage.NEAREST)
