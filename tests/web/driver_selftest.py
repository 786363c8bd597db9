"""The browser driver checked against selftest/, a WebGL page that draws a square where input
lands. Run from this folder: python3 -m unittest driver_selftest -v (or run this file)."""

import os
import pathlib
import signal
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from browser import Browser, DrawCalls, StaticServer, processes_using  # noqa: E402

PAGE = pathlib.Path(__file__).resolve().parent / "selftest"
# The viewport, and where the page puts its 400x300 canvas in it (CSS pixels).
WIDTH, HEIGHT = 500, 380
CANVAS_LEFT, CANVAS_TOP, CANVAS_WIDTH, CANVAS_HEIGHT = 50, 40, 400, 300
HALF = 10  # squares are 2 * HALF wide
BACKGROUND = (32, 64, 96)
BLACK, RED, GREEN = (0, 0, 0), (255, 0, 0), (0, 255, 0)


class DriverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.chromium = Browser().start()
        cls.addClassCleanup(cls.chromium.close)

    def open(self, scale=1):
        """The self-test page, loaded and ready, with its own server and a draw counter."""
        server = StaticServer(PAGE).start()
        self.addCleanup(server.close)
        page = self.chromium.new_page()
        self.addCleanup(page.close)
        page.set_viewport(WIDTH, HEIGHT, scale)
        draws = DrawCalls.install(page)
        page.navigate(server.url("/"))
        page.wait_for("window.selftest && selftest.ready")
        return page, server, draws

    def events(self, page, *types):
        return [e for e in page.evaluate("selftest.events") if e["type"] in types]

    def test_screenshot_pixels_at_device_scale_1_and_2(self):
        for scale in (1, 2):
            with self.subTest(scale=scale):
                page, _, _ = self.open(scale)
                self.assertEqual(page.evaluate("[devicePixelRatio, canvas.width]"),
                                 [scale, CANVAS_WIDTH * scale])
                page.mouse.click(150, 120)  # a square over [140, 160) x [110, 130)
                image = page.screenshot()
                s = scale
                self.assertEqual(image.size, (WIDTH * s, HEIGHT * s))
                self.assertEqual(image.bbox(RED), (140 * s, 110 * s, 160 * s, 130 * s))
                self.assertEqual(image.count(RED), (20 * s) ** 2)
                for x, y, colour in [
                        (140 * s, 110 * s, RED), (160 * s - 1, 130 * s - 1, RED),
                        (140 * s - 1, 120 * s, BLACK), (160 * s, 120 * s, BLACK),
                        (150 * s, 110 * s - 1, BLACK), (150 * s, 130 * s, BLACK),
                        # the canvas's corners, and just outside them
                        (50 * s, 40 * s, BLACK), (50 * s - 1, 40 * s, BACKGROUND),
                        (50 * s, 40 * s - 1, BACKGROUND), (450 * s - 1, 340 * s - 1, BLACK),
                        (450 * s, 340 * s - 1, BACKGROUND), (450 * s - 1, 340 * s, BACKGROUND),
                        (0, 0, BACKGROUND), (WIDTH * s - 1, HEIGHT * s - 1, BACKGROUND)]:
                    self.assertEqual(image.pixel(x, y), colour, f"at ({x}, {y})")

    def test_mouse_events_arrive_at_canvas_coordinates(self):
        page, _, _ = self.open()
        page.mouse.move(73, 61)
        self.assertEqual(self.events(page, "mousemove")[-1],
                         {"type": "mousemove", "x": 23, "y": 21, "button": 0, "buttons": 0})
        expected = []
        for i, (button, number, bit) in enumerate([("left", 0, 1), ("middle", 1, 4),
                                                   ("right", 2, 2)]):
            x, y = 100 + 90 * i, 150 + 7 * i
            page.mouse.down(x, y, button)
            page.mouse.up(x, y, button)
            expected += [{"type": "mousedown", "x": x - 50, "y": y - 40, "button": number,
                          "buttons": bit},
                         {"type": "mouseup", "x": x - 50, "y": y - 40, "button": number,
                          "buttons": 0}]
        self.assertEqual(self.events(page, "mousedown", "mouseup"), expected)
        page.mouse.drag(60, 50, 80, 90, steps=2)  # moves with the left button held
        self.assertEqual([(e["x"], e["y"], e["buttons"]) for e in self.events(page, "mousemove")
                          if e["buttons"]], [(20, 30, 1), (30, 50, 1)])
        self.assertEqual(page.evaluate("selftest.squares"), 4)

    def test_keys_arrive_with_key_code_and_key_code_number(self):
        page, _, _ = self.open()
        keys = [("ArrowLeft", 37), ("ArrowRight", 39), ("ArrowUp", 38), ("ArrowDown", 40),
                ("Backspace", 8), ("Escape", 27)]
        for key, _ in keys:
            page.keyboard.press(key)
        expected = []
        for key, number in keys:
            for kind in ("keydown", "keyup"):
                expected.append({"type": kind, "key": key, "code": key, "keyCode": number})
        self.assertEqual(self.events(page, "keydown", "keyup"), expected)
        # One ArrowLeft: the next square is the second colour.
        page.mouse.click(250, 200)
        image = page.screenshot()
        self.assertEqual(image.pixel(250, 200), GREEN)
        self.assertEqual(image.count(GREEN), 400)
        self.assertEqual(image.count(RED), 0)

    def test_touch_tap_and_drag(self):
        page, _, _ = self.open()
        page.touch.tap(200, 150)
        page.touch.drag(100, 100, 300, 200, steps=4)
        seen = [(e["type"], e["x"], e["y"], e["touches"]) for e in page.evaluate("selftest.events")]
        self.assertEqual(seen, [
            ("touchstart", 150, 110, 1), ("touchend", 150, 110, 0),
            ("touchstart", 50, 60, 1), ("touchmove", 100, 85, 1), ("touchmove", 150, 110, 1),
            ("touchmove", 200, 135, 1), ("touchmove", 250, 160, 1), ("touchend", 250, 160, 0)])
        image = page.screenshot()
        self.assertEqual(image.pixel(200, 150), RED)  # the tap
        self.assertEqual(image.pixel(300, 200), RED)  # where the drag ended
        self.assertEqual(image.pixel(100, 100), BLACK)  # not where it started
        self.assertEqual(image.count(RED), 2 * 400)

    def test_draw_counter_counts_and_a_still_page_draws_nothing(self):
        page, _, draws = self.open()
        self.assertEqual(draws.total(), 0)  # it only cleared
        stamps = page.wait_frames(60)
        self.assertEqual(len(stamps), 60)
        self.assertTrue(all(a < b for a, b in zip(stamps, stamps[1:])), stamps)
        self.assertEqual(draws.total(), 0)

        before = page.evaluate("performance.now()")
        page.mouse.click(200, 200)
        after = page.evaluate("performance.now()")
        snapshot = draws.snapshot()
        self.assertEqual(snapshot["total"], 1)
        self.assertEqual(snapshot["counts"], {"webgl1.drawArrays": 1})
        self.assertEqual(len(snapshot["times"]), 1)
        self.assertTrue(before <= snapshot["times"][0] <= after, (before, snapshot, after))
        page.wait_frames(30)
        self.assertEqual(draws.total(), 1)

        draws.reset()
        self.assertEqual((draws.total(), draws.counts(), draws.times()), (0, {}, []))
        page.evaluate("""(() => {
            const points = (gl) => {
              const shader = (type, text) => { const s = gl.createShader(type);
                gl.shaderSource(s, text); gl.compileShader(s); return s; };
              const p = gl.createProgram();
              gl.attachShader(p, shader(gl.VERTEX_SHADER,
                'void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); gl_PointSize = 1.0; }'));
              gl.attachShader(p, shader(gl.FRAGMENT_SHADER,
                'precision mediump float; void main() { gl_FragColor = vec4(1.0); }'));
              gl.linkProgram(p); gl.useProgram(p); return gl; };
            const gl2 = points(document.createElement('canvas').getContext('webgl2'));
            gl2.drawArrays(gl2.POINTS, 0, 1);
            gl2.drawArraysInstanced(gl2.POINTS, 0, 1, 1);
            const gl1 = points(document.createElement('canvas').getContext('webgl'));
            gl1.getExtension('ANGLE_instanced_arrays').drawArraysInstancedANGLE(gl1.POINTS, 0, 1, 1);
        })()""")
        self.assertEqual(draws.counts(), {"webgl2.drawArrays": 1, "webgl2.drawArraysInstanced": 1,
                                          "ext.drawArraysInstancedANGLE": 1})
        self.assertEqual(page.console.errors(), [])

    def test_fetched_paths_and_requests_to_other_origins(self):
        page, server, _ = self.open()
        self.assertEqual(sorted(server.paths()), ["/", "/empty.wasm", "/selftest.js"])
        wasm = [r for r in server.requests() if r.path == "/empty.wasm"][0]
        self.assertEqual((wasm.status, wasm.content_type), (200, "application/wasm"))
        self.assertEqual(page.evaluate("selftest.wasm"), "ok")
        self.assertEqual(page.network.outside(server.origin), [])
        self.assertEqual(len(page.network.requests()), 3)

        with StaticServer(PAGE) as other:
            url = other.url("/selftest.js")
            since = page.mark()
            self.assertEqual(page.evaluate(f"fetch('{url}', {{mode: 'no-cors'}}).then(r => r.type)"),
                             "opaque")
            page.wait_event("Network.requestWillBeSent",
                            lambda p: p["request"]["url"] == url, since)
            self.assertEqual(other.paths(), ["/selftest.js"])
        self.assertEqual([r.url for r in page.network.outside(server.origin)], [url])
        self.assertEqual(sorted(server.paths()), ["/", "/empty.wasm", "/selftest.js"])

    def test_console_errors_are_captured(self):
        page, _, _ = self.open()
        self.assertEqual(page.console.errors(), [])
        ready = page.console.wait_for(lambda m: m.text == "selftest: ready")
        self.assertEqual((ready.kind, ready.level), ("console", "log"))

        page.evaluate("console.warn('careful'); console.error('first', 2)")
        page.evaluate("setTimeout(() => { throw new Error('thrown later'); }, 0)")
        self.assertEqual(page.evaluate("fetch('/missing.txt').then(r => r.status)"), 404)
        page.console.wait_for(lambda m: m.kind == "exception" and "thrown later" in m.text)
        page.console.wait_for(lambda m: m.kind == "log" and m.url.endswith("/missing.txt"))
        errors = page.console.errors()
        self.assertEqual(sorted(m.kind for m in errors), ["console", "exception", "log"],
                         page.console.format())
        self.assertIn("first 2", [m.text for m in errors])
        self.assertEqual([m.text for m in page.console.warnings()], ["careful"])

    def test_waiting_for_a_condition_that_stays_false_fails(self):
        page, _, _ = self.open()
        with self.assertRaisesRegex(TimeoutError, "selftest.squares > 0"):
            page.wait_for("selftest.squares > 0", timeout=0.2)
        page.mouse.click(200, 200)
        self.assertEqual(page.wait_for("selftest.squares > 0 && selftest.squares"), 1)


class CleanupTest(unittest.TestCase):
    """However a test ends, no Chromium process and no temporary folder are left."""

    def check_gone(self, temp_dir):
        self.assertEqual(processes_using(temp_dir), [])
        self.assertFalse(os.path.exists(temp_dir))

    def test_a_failing_body_leaves_nothing_behind(self):
        with self.assertRaises(ZeroDivisionError):
            with Browser() as chromium:
                temp_dir = chromium.temp_dir
                self.assertEqual(chromium.new_page().evaluate("6 * 7"), 42)
                running = processes_using(temp_dir)
                self.assertIn(chromium.pid, running)
                self.assertGreaterEqual(len(running), 3, running)  # browser, GPU, renderers
                1 / 0
        self.check_gone(temp_dir)

    def test_closing_after_chromium_died(self):
        chromium = Browser().start()
        temp_dir = chromium.temp_dir
        try:
            page = chromium.new_page()
            os.kill(chromium.pid, signal.SIGKILL)
            with self.assertRaises(Exception):
                page.evaluate("1")
        finally:
            chromium.close()
        self.check_gone(temp_dir)


if __name__ == "__main__":
    # A SIGTERM (ctest's --stop-time, a CI runner giving up) still runs the cleanups.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    unittest.main()
