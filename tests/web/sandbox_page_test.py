"""The sandbox's page (index.html) in headless Chromium: real input events through the
DevTools protocol, real screenshots in device pixels, at device scale 1 and 2. What the
desktop's real-window tests check of the window, checked of the page, and what only a page
has: touch, scrolling, the context menu, a narrow viewport, the status line, no WebGL.

    BALLPIT_WEB_SITE_DIR=build/web python3 -B tests/web/sandbox_page_test.py -v
"""

import site_pages as sp
from site_pages import WHITE

PAGE = "/index.html"
WIDTH, HEIGHT = 1024, 768
ENDED = "The sandbox has ended. Reload the page to start it again."
MAX_CIRCLES = 100


def setUpModule():
    sp.start_browser()


def describe(found):
    return f"{len(found)} blobs: {found}"


def against_wall(blob, wall, scale=1):
    """Within a couple of pixels of the window's edge along `wall`."""
    gap = {"left": blob.box[0], "top": blob.box[1],
           "right": WIDTH * scale - 1 - blob.box[2],
           "bottom": HEIGHT * scale - 1 - blob.box[3]}[wall]
    return gap <= 2 * scale


def at_column(found, x, tolerance=1.0):
    return [b for b in found if abs(b.centre_x - x) <= tolerance]


def same_circle_colour(a, b):
    """Whether two colours are those of one circle, each awake or resting."""
    if not (sp.is_circle(a) and sp.is_circle(b)):
        return False
    if sp.is_awake(a) and sp.is_awake(b):
        return a[2] == b[2]
    if sp.is_pale(a) and sp.is_pale(b):
        return abs(a[2] - b[2]) <= 1
    awake, pale = (a, b) if sp.is_awake(a) else (b, a)
    return abs(sp.pale_blue(awake[2]) - pale[2]) <= 1


def circle_box(image, left=0, right=None):
    """The box of the circles' pixels in columns left to right (exclusive), or None."""
    right = image.width if right is None else right
    box = sp.circle_mask(image.pil.crop((left, 0, right, image.height))).getbbox()
    return None if box is None else (box[0] + left, box[1], box[2] + left - 1, box[3] - 1)


def circle_share(image):
    """The share of the picture that circles cover, awake or resting."""
    return sp.circle_mask(image.pil).histogram()[255] / (image.width * image.height)


class SandboxPage(sp.PageTest):
    def open_sandbox(self, **options):
        # Returns once the first frame is drawn: the program is running and hears input.
        return self.open(PAGE, **options)

    def click(self, opened, x, y, button="left"):
        opened.page.mouse.click(x, y, button)

    def keys(self, opened, *keys):
        for key in keys:
            opened.page.keyboard.press(key)

    def wait_for_blobs(self, opened, done, what, timeout=sp.TIMEOUT, region=None):
        """The first screenshot whose circle blobs pass done(blobs, image); (image, blobs)."""
        seen = {}

        def check(image):
            found = sp.blobs(image)
            seen["blobs"] = found
            return bool(done(found, image)), describe(found)

        image = self.wait_for_picture(opened, check, what, timeout, region)
        return image, seen["blobs"]

    def only_disc_against(self, opened, wall, what):
        """Waits for the lone disc, dropped at most 121 pixels from `wall`, to touch it; it
        bounces for a while, so the wait is for the first screenshot that catches it there.
        Only the band along the wall that holds the disc is taken."""
        band = {"left": (0, 0, 240, HEIGHT), "top": (0, 0, WIDTH, 240),
                "right": (WIDTH - 240, 0, WIDTH, HEIGHT),
                "bottom": (0, HEIGHT - 240, WIDTH, HEIGHT)}[wall]

        def done(found, image):
            return len(found) == 1 and sp.whole_disc(found[0])[0] and against_wall(found[0], wall)
        return self.wait_for_blobs(opened, done, what, region=band)[1][0]

    def no_circles(self, opened, what):
        self.wait_for_picture(
            opened, lambda image: (circle_box(image) is None, str(circle_box(image))), what)

    # -- the picture ----------------------------------------------------------------------

    def assert_only_the_instruction_line(self, image, scale):
        """Black everywhere but for the instruction line, which is the built-in font's glyphs
        in their rows and columns exactly, each glyph pixel a block of scale x scale device
        pixels. Gives the line's box of pixels."""
        place = sp.instruction_line(scale)
        pil = image.pil.convert("RGB")
        self.assertIsNone(sp.without(pil, place.box()).getbbox(),
                          "pixels outside the instruction line's box that are not black")
        line = pil.crop(place.box())
        expected = sp.text_picture(sp.INSTRUCTIONS, place)
        self.assertTrue(sp.same_pixels(line, expected),
                        f"the line's white is at {sp.colour_mask(line, WHITE).getbbox()} in its "
                        f"box, the font's at {sp.colour_mask(expected, WHITE).getbbox()}; "
                        f"colours {line.getcolors(line.width * line.height)}")
        return line

    def test_the_first_frame_then_a_disc_centred_on_each_release_or_tap(self):
        # Gravity up keeps the discs clear of the instruction line; each rises straight up in
        # a column of its own (250 pixels apart, more than the widest disc).
        inputs = [("left", 130), ("middle", 380), ("right", 630), ("tap", 880)]
        y = 400
        lines = {}
        for scale in (1, 2):
            with self.subTest(scale=scale):
                opened = self.open_sandbox(scale=scale, touch=True)
                page = opened.page
                self.assertEqual(
                    page.evaluate("[canvas.width, canvas.height, canvas.style.width,"
                                  " canvas.getBoundingClientRect().width,"
                                  " canvas.getBoundingClientRect().height]"),
                    [WIDTH * scale, HEIGHT * scale, "1024px", WIDTH, HEIGHT])
                # The keys reach the sandbox without a click on the page first.
                self.assertTrue(page.evaluate("document.activeElement === canvas"))
                first = sp.screenshot(page)
                self.assertEqual(first.size, (WIDTH * scale, HEIGHT * scale))
                lines[scale] = self.assert_only_the_instruction_line(first, scale)

                page.evaluate("window.__menus = []; window.addEventListener('contextmenu',"
                              " (event) => __menus.push(event.defaultPrevented)); true")
                self.keys(opened, "ArrowUp")
                for count, (how, x) in enumerate(inputs, start=1):
                    if how == "tap":
                        page.touch.tap(x, y)
                    else:
                        self.click(opened, x, y, how)

                    def done(found, image, x=x, count=count):
                        new = at_column(found, x * scale)
                        return (len(found) == count and len(new) == 1
                                and sp.whole_disc(new[0], scale)[0])
                    image, found = self.wait_for_blobs(
                        opened, done, f"a disc from the {how} release at ({x}, {y})")
                    disc = at_column(found, x * scale)[0]
                    what = f"{how} at scale {scale}: {disc!r}"
                    self.assertTrue(sp.is_awake(disc.colour), what)
                    self.assertLessEqual(disc.centre_y, y * scale + 1, what)
                    least, most, fits = sp.area_bounds(disc.width, scale)
                    self.assertTrue(fits, f"not 20 to 100 logical pixels in radius: {what}")
                    # Nothing but the discs' own colours beside black: no blended edge.
                    self.assertEqual(sp.strays(image, lambda c: any(c == b.colour for b in found),
                                               sp.instruction_line(scale).box()), 0, what)
                    if scale == 2:
                        # Crisp: the polygon's area to the device pixel, as the desktop's
                        # scaled window has it, its edges on device pixels, not in the 2 x 2
                        # blocks of a magnified picture.
                        self.assertTrue(least <= disc.pixels <= most, f"{what}: not within "
                                        f"{least:.0f} to {most:.0f} pixels")
                        self.assertFalse(self.in_blocks_of_two(image, disc), what)
                # A real right click asked for the context menu, which the page refused.
                self.assertEqual(page.evaluate("__menus"), [True])
                self.assert_fetched_only_its_own_files(opened)
                self.assert_no_console_errors(opened)
        # Crisp text: at scale 2 the scale 1 line exactly, magnified.
        if len(lines) == 2:
            self.assertTrue(sp.same_pixels(lines[2], sp.magnified(lines[1], 2)),
                            "the line at scale 2 is not the line at scale 1 in 2 x 2 blocks")

    @staticmethod
    def in_blocks_of_two(image, disc):
        """Whether the disc is drawn in whole 2 x 2 blocks, as a picture of logical pixels
        magnified would be."""
        left, top = disc.box[0] - disc.box[0] % 2, disc.box[1] - disc.box[1] % 2
        area = image.pil.convert("RGB").crop((left, top, left + disc.width + 2,
                                               top + disc.height + 2))
        halved = area.resize((area.width // 2, area.height // 2), sp.PilImage.NEAREST)
        return sp.same_pixels(sp.magnified(halved, 2), area.crop((0, 0, halved.width * 2,
                                                                  halved.height * 2)))

    # -- gravity, backspace, the limit ----------------------------------------------------

    def test_each_arrow_key_turns_gravity_towards_its_wall(self):
        # A disc dropped 121 pixels from the key's wall, where the gravity before would take it
        # elsewhere, goes straight to that wall; backspace then takes it away.
        cases = [("ArrowLeft", (121, 300), "left"), ("ArrowUp", (512, 121), "top"),
                 ("ArrowRight", (WIDTH - 1 - 121, 300), "right"),
                 ("ArrowDown", (900, HEIGHT - 1 - 121), "bottom")]
        opened = self.open_sandbox()
        for key, (x, y), wall in cases:
            with self.subTest(key=key):
                self.keys(opened, key)
                self.click(opened, x, y)
                disc = self.only_disc_against(opened, wall, f"the disc at the {wall} wall")
                if wall in ("left", "right"):
                    self.assertAlmostEqual(disc.centre_y, y, delta=1.0)
                else:
                    self.assertAlmostEqual(disc.centre_x, x, delta=1.0)
                self.keys(opened, "Backspace")
                self.no_circles(opened, "backspace taking the disc away")
        self.assert_no_console_errors(opened)

    def test_backspace_removes_the_newest_circle_and_its_body(self):
        # Gravity up: every disc here stays in the upper band of the window, which alone the
        # waits take; each rises straight up, so its column tells which is which.
        band = (0, 0, WIDTH, 440)
        opened = self.open_sandbox()
        self.keys(opened, "ArrowUp")
        self.click(opened, 250, 150)
        _, found = self.wait_for_blobs(
            opened, lambda f, _: len(f) == 1 and sp.whole_disc(f[0])[0], "the first disc",
            region=band)
        older = found[0]
        self.click(opened, 750, 150)

        def both(found, _):
            left, right = at_column(found, 250), at_column(found, 750)
            return (len(found) == 2 and left and right and sp.whole_disc(left[0])[0]
                    and sp.whole_disc(right[0])[0] and right[0].box[1] <= 20)
        _, found = self.wait_for_blobs(opened, both, "the second disc at the ceiling",
                                       region=band)
        newer = at_column(found, 750)[0]

        self.keys(opened, "Backspace")
        _, found = self.wait_for_blobs(opened, lambda f, _: len(f) == 1, "one disc left")
        kept = at_column(found, 250)
        self.assertEqual(len(kept), 1, describe(found))
        self.assertTrue(sp.whole_disc(kept[0])[0])
        self.assertAlmostEqual(kept[0].pixels, older.pixels, delta=older.pixels / 20)
        self.assertTrue(same_circle_colour(kept[0].colour, older.colour), (older, kept[0]))

        # Straight up into the place the removed disc held, from below it (a disc reaches at
        # most 200 pixels down from the ceiling, this one starts at least 230 down): had its
        # body stayed, this one would stop under it, the removed disc's height below the
        # ceiling.
        self.click(opened, 750, 330)

        def arrived(found, _):
            up = at_column(found, 750)
            return (len(found) == 2 and up and sp.whole_disc(up[0])[0]
                    and up[0].box[1] < newer.height / 2)
        self.wait_for_blobs(opened, arrived, "the new disc in the removed one's place",
                            region=band)
        self.assert_no_console_errors(opened)

    def test_it_holds_at_most_100_circles(self):
        opened = self.open_sandbox()
        self.keys(opened, "ArrowUp")
        # Five more clicks than it takes, spread over the window.
        for i in range(MAX_CIRCLES + 5):
            self.click(opened, 60 + (i % 10) * 100, 60 + (i // 10) * 60)
        self.wait_for_picture(opened, lambda image: (circle_share(image) > 0.5,
                                                     f"{circle_share(image):.2f} covered"),
                              "the circles filling the window")
        # One backspace short of the limit: the oldest is left, alone at the ceiling.
        self.keys(opened, *["Backspace"] * (MAX_CIRCLES - 1))
        self.wait_for_blobs(opened, lambda f, _: len(f) == 1 and sp.whole_disc(f[0])[0]
                            and f[0].box[1] <= 2, "one whole disc left")
        self.keys(opened, "Backspace")
        self.no_circles(opened, "the last disc gone")
        self.assert_no_console_errors(opened)

    # -- rest and stillness ---------------------------------------------------------------

    def stack_asleep(self, opened, column=300, tries=3):
        """Gravity up, then two discs dropped in `column` near the ceiling: such a stack comes
        to rest within seconds, every pixel pale. The resting picture, and the blues the discs
        had awake on the way. A big disc on a much smaller one may roll off: then the pair is
        taken away and another dropped."""
        self.keys(opened, "ArrowUp")
        awake = set()

        def asleep(image):
            box = circle_box(image)
            awake.update(b.colour[2] for b in sp.blobs(image, sp.is_awake))
            if box is None or sp.blobs(image, sp.is_awake):
                return False, f"circle pixels in {box}"
            width, height = box[2] - box[0] + 1, box[3] - box[1] + 1
            return (box[1] <= 2 and height >= width + 30
                    and abs((box[0] + box[2] + 1) / 2 - column) <= 1), f"all pale in {box}"

        for attempt in range(tries):
            awake.clear()
            for y in (20, 150):
                self.click(opened, column, y)
            try:
                return self.wait_for_picture(opened, asleep, "the stack at rest", 20), awake
            except AssertionError:
                if attempt == tries - 1:
                    raise
                self.keys(opened, "Backspace", "Backspace")
                self.no_circles(opened, "the pair taken away")
        raise AssertionError("unreachable")

    def assert_still_then_click_shows_next_frame(self, opened, column, unchanged_right):
        """No draw call for 3 s, then a click in `column`: drawn in the first animation frame
        after it, and on screen with the picture left of `unchanged_right` as it was."""
        page = opened.page
        before = sp.screenshot(page)
        still = sp.still_span(page)
        self.assertGreaterEqual(still["frames"], 181, still)
        self.assertGreaterEqual(still["span"], 3000, still)
        self.assertEqual(still["draws"], 0, f"draw calls while nothing moved: {still}")
        self.assertTrue(sp.same_pixels(sp.screenshot(page).pil, before.pil))

        sp.arm_next_frame(page)
        self.click(opened, column, 300)
        self.assertGreater(sp.next_frame_draws(page), 0,
                           "no draw call in the first frame after the click")

        kept = (0, 0, unchanged_right, HEIGHT)

        def shown(found, image):
            new = [b for b in at_column(found, column) if sp.is_awake(b.colour)]
            return (new and sp.whole_disc(new[0])[0]
                    and sp.same_pixels(image.pil.crop(kept), before.pil.crop(kept)))
        self.wait_for_blobs(opened, shown, "the clicked disc beside the still picture")

    def test_a_resting_stack_is_pale_and_still_and_wakes_on_an_arrow_key(self):
        opened = self.open_sandbox()
        still, awake_blues = self.stack_asleep(opened)
        pale = sp.blobs(still)
        self.assertTrue(pale, "no pale circle")
        for blob in pale:
            self.assertAlmostEqual(blob.colour[0], 100, delta=1)
            self.assertTrue(any(abs(sp.pale_blue(b) - blob.colour[2]) <= 1 for b in awake_blues),
                            f"pale {blob.colour} is no awake disc's colour {awake_blues} under "
                            "white")
        self.assertEqual(sp.strays(still, sp.is_circle, sp.instruction_line(1).box()), 0)

        # A new disc beside the stack, which stays as it was.
        self.assert_still_then_click_shows_next_frame(opened, 800, 600)

        # Gravity down: the stack wakes, in its own colours again, and falls.
        top = circle_box(still)[1]

        def woken(image):
            box = circle_box(image, 0, 600)
            pale_left = sp.blobs(image.crop(0, 0, 600, HEIGHT), sp.is_pale)
            return (box is not None and not pale_left and box[1] > top + 20), str(box)
        self.keys(opened, "ArrowDown")
        self.wait_for_picture(opened, woken, "the stack awake and falling")
        self.assert_no_console_errors(opened)

    # -- what only a page has -------------------------------------------------------------

    def test_keys_do_not_scroll_the_page_and_the_canvas_shows_no_context_menu(self):
        # Shorter than the page (the canvas and the links below it), so that it could scroll.
        opened = self.open_sandbox(height=500)
        page = opened.page
        self.assertGreater(page.evaluate("document.documentElement.scrollHeight - innerHeight"),
                           200)
        self.click(opened, 512, 200)  # something for the keys to move
        self.keys(opened, "ArrowDown", "ArrowDown", "ArrowRight", "ArrowUp", "ArrowLeft",
                  "Backspace", " ", "ArrowDown")
        page.wait_frames(30)  # any scrolling, smooth or not, is done by then
        self.assertEqual(page.evaluate("[scrollX, scrollY]"), [0, 0])
        self.assertTrue(page.evaluate(
            "(() => { const event = new MouseEvent('contextmenu', {bubbles: true,"
            " cancelable: true, button: 2}); canvas.dispatchEvent(event);"
            " return event.defaultPrevented; })()"), "the canvas's context menu is not refused")
        # The page does scroll by the keys it leaves alone.
        self.keys(opened, "PageDown")
        self.assertGreater(page.wait_for("scrollY"), 0)
        self.assert_no_console_errors(opened)

    def test_on_a_narrow_viewport_the_canvas_shrinks_and_clicks_land_in_place(self):
        for scale, width in ((1, 640), (2, 800)):
            with self.subTest(scale=scale, width=width):
                opened = self.open_sandbox(width=width, height=700, scale=scale)
                page = opened.page
                shrink = width / WIDTH
                rect = page.evaluate("(r => [r.left, r.top, r.width, r.height])"
                                     "(canvas.getBoundingClientRect())")
                self.assertEqual(rect, [0, 0, width, HEIGHT * shrink])
                self.assertEqual(page.evaluate("[canvas.width, canvas.height]"),
                                 [WIDTH * scale, HEIGHT * scale])
                # Each disc moves along gravity only: falling, the column pins x; with gravity
                # to the left, the row pins y. Both are logical pixels at three quarters of the
                # width and a quarter of the height.
                at = (round(0.75 * width), round(0.25 * HEIGHT * shrink))
                for key, axis in ((None, 0), ("ArrowLeft", 1)):
                    if key:
                        self.keys(opened, "Backspace", key)
                        self.no_circles(opened, "backspace taking the disc away")
                    self.click(opened, *at)

                    def done(found, _):
                        return (len(found) == 1 and abs(found[0].width - found[0].height)
                                <= 3 * scale and found[0].width >= 30 * shrink * scale)
                    _, found = self.wait_for_blobs(opened, done, "a disc on the shrunk canvas")
                    disc = found[0]
                    centre = (disc.centre_x, disc.centre_y)[axis]
                    self.assertAlmostEqual(centre, at[axis] * scale, delta=1.5 * scale,
                                           msg=f"{disc!r}, clicked at {at}")
                    # Its radius shrinks with the canvas.
                    self.assertLessEqual(disc.width, 2 * 100 * shrink * scale + 2)
                self.assert_no_console_errors(opened)

    def test_escape_ends_the_sandbox_and_its_loop(self):
        # Counts the page's requests for an animation frame: the main loop makes one a frame.
        count_frames_asked = ("(() => { const ask = window.requestAnimationFrame.bind(window);"
                              " window.__framesAsked = 0; window.requestAnimationFrame ="
                              " (callback) => { window.__framesAsked += 1;"
                              " return ask(callback); }; })()")
        opened = self.open_sandbox(before_load=[count_frames_asked])
        page = opened.page
        self.click(opened, 512, 200)  # a falling disc: frames are being drawn
        page.wait_for("window.__ballpitDrawCalls.total > 3")
        self.assertEqual(page.evaluate("status.textContent"), "")
        self.keys(opened, "Escape")
        self.assertEqual(page.wait_for("status.textContent"), ENDED)
        self.assertGreater(page.evaluate("status.getBoundingClientRect().height"), 0)
        drawn = opened.draws.total()
        asked = page.evaluate("__framesAsked")
        for x in (200, 500, 800):
            self.click(opened, x, 300)
        self.keys(opened, "ArrowUp", "Backspace")
        page.wait_frames(30)
        self.assertEqual(opened.draws.total(), drawn, "draw calls after the sandbox ended")
        # The 30 frames waited for are the only ones asked for: the loop has stopped.
        self.assertEqual(page.evaluate("__framesAsked") - asked, 30, "the main loop still runs")
        self.assertEqual(page.evaluate("status.textContent"), ENDED)
        self.assert_no_console_errors(opened)

    def test_without_webgl_the_page_says_why_in_its_status_line_and_console(self):
        no_webgl = ("(() => { const getContext = HTMLCanvasElement.prototype.getContext;"
                    " HTMLCanvasElement.prototype.getContext = function (type, ...rest) {"
                    " if (type === 'webgl' || type === 'experimental-webgl') return null;"
                    " return getContext.call(this, type, ...rest); }; })()")
        opened = self.open_sandbox(before_load=[no_webgl],
                                   started="status.textContent.includes('FATAL_ERROR')")
        page = opened.page
        status = page.evaluate("status.textContent")
        self.assertIn("WebGL", status)
        self.assertEqual(len(status.strip().splitlines()), 1, status)
        # The same line, as an error.
        errors = [m.text.strip() for m in page.console.errors()]
        self.assertIn(status.strip(), errors, page.console.format())
        # And it stays said: nothing after it takes its place.
        page.wait_frames(30)
        self.assertEqual(page.evaluate("status.textContent"), status)
        self.assertEqual(opened.draws.total(), 0)


if __name__ == "__main__":
    sp.main()
