"""Images in the browser: the image probe's page (index.html of its own folder) in headless
Chromium. The PNG packed with the page (ballpit_web_page's FILES) is found by its name and
drawn at 200 x 200 with its four colours in the four quadrants; the still picture makes no
WebGL call; T halves the tint, which the very next frame shows; the page fetched its own
four files, the packed data among them, and logged no error.

    BALLPIT_WEB_SITE_DIR=build/wasm/web-image-page python3 -B tests/web/image_page_test.py -v
"""

import site_pages as sp

BACKGROUND = (40, 40, 40)
WHITE = (255, 255, 255)
# Where the probe draws the image (left, top, right, bottom, exclusive) and its square after it.
DRAWN = (100, 100, 300, 300)
SQUARE = (400, 100, 450, 150)


def setUpModule():
    sp.start_browser()


def differences(image, quadrants):
    """'' when every pixel of each quadrant of DRAWN is its colour, the square white and the
    rows and columns around the image the background; else what differs first, and how
    many."""
    rgb = image.pil.convert("RGB")
    wrong, first = 0, ""

    def check(x, y, want):
        nonlocal wrong, first
        got = rgb.getpixel((x, y))
        if got != want:
            wrong += 1
            if wrong == 1:
                first = f"at ({x}, {y}) {got} instead of {want}"

    left, top, right, bottom = DRAWN
    for y in range(top, bottom):
        for x in range(left, right):
            check(x, y, quadrants[(2 if y >= 200 else 0) + (1 if x >= 200 else 0)])
    for y in range(SQUARE[1], SQUARE[3]):
        for x in range(SQUARE[0], SQUARE[2]):
            check(x, y, WHITE)
    for i in range(left - 1, right + 1):
        for edge in (top - 1, bottom):
            check(i, edge, BACKGROUND)
            check(edge, i, BACKGROUND)
    return "" if wrong == 0 else f"{wrong} pixels differ, first {first}"


class ImagePage(sp.PageTest):
    def test_the_packed_png_is_drawn_still_and_its_tint_alone_shows_at_once(self):
        opened = self.open("/index.html", width=640, height=480)
        shown = (255, 0, 0), (0, 255, 0), (0, 0, 255), WHITE
        self.wait_for_picture(opened, lambda i: (differences(i, shown) == "",
                                                 differences(i, shown)), "the four quadrants")

        still = sp.still_span(opened.page, frames=60, span_ms=1000.0)
        self.assertEqual(still["draws"], 0, still)

        sp.arm_next_frame(opened.page, "keydown")
        opened.page.keyboard.press("t")
        self.assertGreater(sp.next_frame_draws(opened.page), 0)
        halved = (127, 0, 0), (0, 127, 0), (0, 0, 127), (127, 127, 127)
        self.wait_for_picture(opened, lambda i: (differences(i, halved) == "",
                                                 differences(i, halved)), "the halved tint")

        files = {"index.html", "index.js", "index.wasm", "index.data"}
        self.assertEqual(sorted(opened.server.paths()), sorted(f"/{f}" for f in files),
                         opened.server.requests())
        self.assert_no_console_errors(opened)


if __name__ == "__main__":
    sp.main()
