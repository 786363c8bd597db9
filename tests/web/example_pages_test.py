"""The framework's example toys as pages (examples/*.html) in headless Chromium: each loads,
draws its scene and its white title line, takes the input its source handles, asks for
nothing but its own files, logs no error, and ends on Escape with its own status line.

    BALLPIT_WEB_SITE_DIR=build/web python3 -B tests/web/example_pages_test.py -v
"""

import site_pages as sp
from site_pages import WHITE

# The awake and the resting colours of the drag toy's boxes (a resting shape has white at
# alpha 100 over its colour).
BOX = (240, 150, 40)
BOX_RESTING = (246, 191, 124)
# The cradle's balls; the hill car's posts; plinko's balls; the wrecking ball; the crates' face.
STEEL = (120, 160, 220)
POST = (255, 150, 0)
PLINKO_BALL = (255, 120, 30)
WRECKING_BALL = (60, 200, 240)
FACE = (250, 206, 60)


def setUpModule():
    sp.start_browser()


def circle_box(image):
    box = sp.circle_mask(image.pil).getbbox()
    return None if box is None else (box[0], box[1], box[2] - 1, box[3] - 1)


def colour_box(image, colour):
    box = sp.colour_mask(image.pil, colour).getbbox()
    return None if box is None else (box[0], box[1], box[2] - 1, box[3] - 1)


def is_reddened(rgb):
    """A wrecking block that took a hard hit, awake or resting."""
    return rgb[0] >= 200 and rgb[1] < 150 and rgb[2] < 150


class ExamplePages(sp.PageTest):
    # -- what each toy's input does -------------------------------------------------------

    def falling_ring(self, opened):
        """No mouse input: the ring of twelve circles, a third of the way down at first,
        falls onto the floor."""
        first = sp.screenshot(opened.page)
        start = circle_box(first)
        self.assertIsNotNone(start, "no circle drawn")
        self.assertLess(start[3], 400, start)
        self.assertEqual(len(sp.blobs(first)), 12)

        def on_the_floor(image):
            box = circle_box(image)
            return box is not None and box[3] >= 600 - 3, str(box)
        self.wait_for_picture(opened, on_the_floor, "the ring on the floor")

    def chain_bridge(self, opened):
        """A click drops a ball of radius 18 at the pointer, which comes to lie on the deck
        (some 420 pixels down, sagging in the middle) instead of falling to the floor."""
        self.assertIsNone(circle_box(sp.screenshot(opened.page)), "a ball before any click")
        opened.page.mouse.click(512, 150)
        image = self.wait_for_picture(opened, lambda i: (len(sp.blobs(i)) == 1, str(sp.blobs(i))),
                                      "the dropped ball")
        ball = sp.blobs(image)[0]
        self.assertTrue(sp.is_awake(ball.colour), ball)
        self.assertAlmostEqual(ball.centre_x, 512, delta=1.0)
        self.assertGreaterEqual(ball.centre_y, 150 - 1)
        self.assertTrue(34 <= ball.width <= 37 and abs(ball.width - ball.height) <= 2, ball)

        def on_the_deck(image):
            found = sp.blobs(image)
            return (len(found) == 1 and 380 <= found[0].centre_y <= 440), str(found)
        self.wait_for_picture(opened, on_the_deck, "the ball on the deck")
        opened.page.wait_frames(30)
        self.assertTrue(on_the_deck(sp.screenshot(opened.page))[0], "the ball left the deck")

    def drag_toy(self, opened):
        """A drag moves a shape: a box come down into the valley, grabbed and dragged high
        above it, hangs at the pointer while the button is held, awake. G changes the title
        line."""
        # The boxes start 200 pixels down and fall some 450 pixels: no sooner than 100 frames.
        opened.page.wait_frames(100)
        boxes = []

        def landed(image):
            boxes[:] = [b for b in sp.blobs(image, lambda c: c in (BOX, BOX_RESTING))
                        if b.pixels > 1500]
            return len(boxes) == 4 and all(b.box[3] >= 600 for b in boxes), str(boxes)
        self.wait_for_picture(opened, landed, "the four boxes in the valley")
        grabbed = min(boxes, key=lambda b: abs(b.centre_x - 400))
        x0, y0 = round(grabbed.centre_x), round(grabbed.centre_y)
        x1, y1 = 512, 250
        mouse = opened.page.mouse
        mouse.move(x0, y0)
        mouse.down(x0, y0)
        mouse.move(x1, y1, steps=20)

        def held(image):
            found = [b for b in sp.blobs(image, lambda c: c in (BOX, BOX_RESTING))
                     if b.pixels > 1500 and b.box[3] < 500]
            return (len(found) == 1 and found[0].colour == BOX
                    and abs(found[0].centre_x - x1) <= 15
                    and abs(found[0].centre_y - y1) <= 25), str(found)
        self.wait_for_picture(opened, held, f"the box dragged from ({x0}, {y0}) to ({x1}, {y1})")
        mouse.up(x1, y1)

        # G turns gravity off, and the title line says what G does now.
        opened.page.keyboard.press("g")
        title = "Drag anything; G turns gravity on; Escape quits"
        place = sp.TextPlace(20, 30, cells=len(title) + 1)  # and the old line's last cell
        expected = sp.text_picture(title + " ", place)

        def says_on(image):
            line = image.pil.convert("RGB").crop(place.box())
            return sp.same_pixels(line, expected), str(sp.colour_mask(line, WHITE).getbbox())
        self.wait_for_picture(opened, says_on, "the title line after G")

    def newtons_cradle(self, opened):
        """The first of five balls, dragged up to the left and let go, swings into the row,
        and the last ball swings out to the right."""
        rest = colour_box(sp.screenshot(opened.page), STEEL)
        self.assertIsNotNone(rest, "no ball drawn")
        self.assertAlmostEqual(rest[0], 362, delta=2)
        self.assertAlmostEqual(rest[2], 662, delta=2)
        mouse = opened.page.mouse
        mouse.move(392, 360)
        mouse.down(392, 360)
        mouse.move(200, 240, steps=20)

        def raised(image):
            box = colour_box(image, STEEL)
            return box is not None and box[0] < 220, str(box)
        self.wait_for_picture(opened, raised, "the first ball raised")
        mouse.up(200, 240)

        def passed(image):
            box = colour_box(image, STEEL)
            return box is not None and box[2] > 662 + 60, str(box)
        self.wait_for_picture(opened, passed, "the last ball swung out")

    def hill_car(self, opened):
        """The right arrow held drives the car right until the view follows it: the posts
        along the hills, the first at 256 pixels, move left."""
        def posts(image):
            return sorted((b for b in sp.blobs(image, lambda c: c == POST) if b.pixels >= 300),
                          key=lambda b: b.box[0])
        first = posts(sp.screenshot(opened.page))
        self.assertTrue(first and abs(first[0].centre_x - 256) <= 1, str(first))
        opened.page.keyboard.down("ArrowRight")

        def followed(image):
            found = posts(image)
            return bool(found) and found[0].centre_x < 256 - 100, str(found)
        self.wait_for_picture(opened, followed, "the view following the car")
        opened.page.keyboard.up("ArrowRight")

    def plinko(self, opened):
        """A click drops a ball at the pointer's x; it falls into a bin, the score line
        changes from "Score 0" and the ball is taken away."""
        self.assertIsNone(colour_box(sp.screenshot(opened.page), PLINKO_BALL),
                          "a ball before any click")
        place = sp.TextPlace(20, 50, cells=12)
        before = sp.text_picture("Score 0", place, (16, 40, 32))
        opened.page.mouse.click(500, 200)

        def scored(image):
            line = image.pil.convert("RGB").crop(place.box())
            return not sp.same_pixels(line, before), str(sp.colour_mask(line, WHITE).getbbox())
        self.wait_for_picture(opened, scored, "the score changed")
        self.wait_for_picture(opened, lambda i: colour_box(i, PLINKO_BALL) is None,
                              "the scored ball taken away")

    def wrecking(self, opened):
        """The ball, dragged far to the left and let go, swings into the tower and reddens
        a block."""
        # It hangs at (460, 620) at once.
        ball = colour_box(sp.screenshot(opened.page), WRECKING_BALL)
        self.assertIsNotNone(ball, "no ball drawn")
        mouse = opened.page.mouse
        mouse.move(460, 620)
        mouse.down(460, 620)
        mouse.move(110, 380, steps=20)

        def held(image):
            box = colour_box(image, WRECKING_BALL)
            return box is not None and (box[0] + box[2] + 1) / 2 < 140, str(box)
        self.wait_for_picture(opened, held, "the ball held far to the left")
        mouse.up(110, 380)

        def struck(image):
            found = [b for b in sp.blobs(image, is_reddened) if b.pixels >= 200]
            return bool(found), str(found)
        self.wait_for_picture(opened, struck, "a reddened block")

    def crates(self, opened):
        """A click in the sky drops a ball with a face, which falls onto the crates."""
        self.assertIsNone(colour_box(sp.screenshot(opened.page), FACE), "a ball before a click")
        opened.page.mouse.click(200, 300)
        self.wait_for_picture(opened, lambda i: (colour_box(i, FACE) is not None, ""),
                              "a ball with a face")

    def check_example(self, name, size, background, title, act):
        width, height = size
        opened = self.open(f"/examples/{name}.html")
        page = opened.page
        self.assertEqual(
            page.evaluate("(r => [r.width, r.height])(canvas.getBoundingClientRect())"),
            [width, height])
        image = sp.screenshot(page)
        canvas = image.pil.convert("RGB").crop((0, 0, width, height))
        colours = {c: n for n, c in canvas.getcolors(width * height)}
        # Its own background, with a scene drawn over it.
        self.assertEqual(max(colours, key=colours.get), background)
        self.assertGreater(width * height - colours[background], 1000)
        # The title line at (20, 30): the built-in font's glyphs exactly, in white.
        place = sp.TextPlace(20, 30, cells=len(title))
        line = canvas.crop(place.box())
        self.assertTrue(sp.same_pixels(line, sp.text_picture(title, place, background)),
                        f"the title line's white is at {sp.colour_mask(line, WHITE).getbbox()}")
        self.assertGreater(opened.draws.total(), 0)

        act(self, opened)

        page.keyboard.press("Escape")
        self.assertEqual(page.wait_for("status.textContent"),
                         f"{name} has ended. Reload the page to start it again.")
        drawn = opened.draws.total()
        page.mouse.click(300, 200)
        page.mouse.drag(300, 200, 500, 300)
        page.wait_frames(30)
        self.assertEqual(opened.draws.total(), drawn, "draw calls after it ended")
        self.assert_fetched_only_its_own_files(opened, packed=name in PACKED)
        self.assert_no_console_errors(opened)


# name, canvas size (CSS pixels), background, title line, what its input does
EXAMPLES = [
    ("falling_ring", (800, 600), (0, 0, 0), "A ring of circles; Escape quits",
     ExamplePages.falling_ring),
    ("chain_bridge", (1024, 768), (20, 24, 32), "Click to drop a ball on the bridge; Escape quits",
     ExamplePages.chain_bridge),
    ("drag_toy", (1024, 768), (0, 0, 0), "Drag anything; G turns gravity off; Escape quits",
     ExamplePages.drag_toy),
    ("newtons_cradle", (1024, 768), (24, 28, 40), "Drag a ball aside and let go; Escape quits",
     ExamplePages.newtons_cradle),
    ("hill_car", (1024, 768), (120, 170, 220), "Right and Left drive the car; Escape quits",
     ExamplePages.hill_car),
    ("plinko", (1024, 768), (16, 40, 32), "Click to drop a ball; Escape quits",
     ExamplePages.plinko),
    ("wrecking", (1024, 768), (30, 32, 44), "Drag the ball away and let go; Escape quits",
     ExamplePages.wrecking),
    ("crates", (1024, 768), (40, 60, 90),
     "Click drops a ball; drag pans; the wheel zooms; Escape quits", ExamplePages.crates),
]

# The examples whose pages carry files of their own.
PACKED = {"crates"}

for _example in EXAMPLES:
    def _test(self, example=_example):
        self.check_example(*example)
    setattr(ExamplePages, f"test_{_example[0]}_draws_takes_its_input_and_ends_on_escape", _test)


if __name__ == "__main__":
    sp.main()
