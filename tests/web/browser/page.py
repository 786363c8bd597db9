"""One attached tab: commands in its session, navigation, evaluation, viewport, screenshots,
input, and the console and network records that fill while it runs."""

import base64

from .cdp import DEFAULT_TIMEOUT, ProtocolError
from .console import ConsoleLog
from .image import Image
from .input import Keyboard, Mouse, Touch
from .network import RequestLog
from .webgl import condition_script, frames_script


class JavaScriptError(Exception):
    """An evaluated expression threw, or its promise was rejected."""


class NavigationError(Exception):
    pass


class Page:
    """Made by Browser.new_page(). `mouse`, `keyboard` and `touch` send real input; `console`
    and `network` record what the page logged and requested."""

    def __init__(self, browser, target_id, session_id, context_id):
        self.browser = browser
        self.connection = browser.connection
        self.target_id = target_id
        self.session_id = session_id
        self.context_id = context_id
        self.console = ConsoleLog()
        self.network = RequestLog()
        self.mouse = Mouse(self)
        self.keyboard = Keyboard(self)
        self.touch = Touch(self)
        self.crashed = False
        self._closed = False

    def _on_event(self, session_id, method, params):
        if session_id != self.session_id:
            return
        if method.startswith("Network."):
            self.network._on_event(method, params)
        elif method == "Inspector.targetCrashed":
            self.crashed = True
        else:
            self.console._on_event(method, params)

    def _setup(self):
        self.connection.add_listener(self._on_event)
        for method in ("Page.enable", "Runtime.enable", "Log.enable", "Network.enable",
                       "Inspector.enable"):
            self.send(method)
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True})
        # Headless windows are never focused; keyboard events and focus handlers want it.
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True})

    # -- protocol --------------------------------------------------------------------------

    def send(self, method, params=None, timeout=None):
        """A command in this page's session; returns its result."""
        return self.connection.send(method, params, self.session_id, timeout)

    def mark(self):
        """A point in the event stream: wait_event(..., since=mark) sees only later events."""
        return self.connection.mark()

    def wait_event(self, method, predicate=None, since=0, timeout=None):
        """Wait for this page's event `method` whose params satisfy predicate; returns the
        Event (its .params, and .seq to chain waits)."""
        return self.connection.wait_event(method, predicate, self.session_id, since, timeout)

    # -- set-up ----------------------------------------------------------------------------

    def set_viewport(self, width, height, scale=1):
        """The page's viewport in CSS pixels and its devicePixelRatio (screenshots are in
        device pixels: width * scale by height * scale)."""
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": int(width), "height": int(height), "deviceScaleFactor": scale,
            "mobile": False, "screenWidth": int(width), "screenHeight": int(height)})

    def emulate_touch(self, enabled=True, max_points=1):
        """Make the page see a touch screen (navigator.maxTouchPoints, pointer: coarse)."""
        self.send("Emulation.setTouchEmulationEnabled",
                  {"enabled": enabled, "maxTouchPoints": max_points})

    def add_init_script(self, source):
        """Run `source` in every new document of this page before its own scripts; returns
        an identifier for remove_init_script()."""
        return self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"]

    def remove_init_script(self, identifier):
        self.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": identifier})

    # -- loading ---------------------------------------------------------------------------

    def navigate(self, url, timeout=DEFAULT_TIMEOUT):
        """Load `url` and return once its load event has fired."""
        since = self.mark()
        result = self.send("Page.navigate", {"url": url}, timeout)
        if result.get("errorText"):
            raise NavigationError(f"{url}: {result['errorText']}")
        loader = result.get("loaderId")
        if loader:  # none for a navigation within the same document
            self.wait_event("Page.lifecycleEvent",
                            lambda p: p["name"] == "load" and p["loaderId"] == loader,
                            since, timeout)
        return result

    def reload(self, timeout=DEFAULT_TIMEOUT):
        since = self.mark()
        self.send("Page.reload", {"ignoreCache": True}, timeout)
        self.wait_event("Page.loadEventFired", since=since, timeout=timeout)

    # -- JavaScript ------------------------------------------------------------------------

    def evaluate(self, expression, await_promise=True, timeout=DEFAULT_TIMEOUT,
                 user_gesture=False):
        """The value of a JavaScript expression (awaited when it is a promise), as JSON
        gives it: numbers, strings, lists, dicts, None for undefined and null."""
        result = self.send("Runtime.evaluate", {
            "expression": expression, "returnByValue": True, "awaitPromise": await_promise,
            "userGesture": user_gesture}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            exception = details.get("exception") or {}
            raise JavaScriptError(exception.get("description") or details.get("text"))
        value = result["result"]
        if "unserializableValue" in value:
            text = value["unserializableValue"]
            return float(text) if text in ("NaN", "Infinity", "-Infinity", "-0") else text
        return value.get("value")

    def wait_for(self, condition, timeout=DEFAULT_TIMEOUT):
        """Wait until the JavaScript expression `condition` is truthy in the page (checked
        once an animation frame); returns its value."""
        try:
            return self.evaluate(condition_script(condition, timeout), timeout=timeout + 10)
        except JavaScriptError as error:
            if "still false after" in str(error):
                raise TimeoutError(str(error).splitlines()[0]) from None
            raise

    def wait_frames(self, count, timeout=DEFAULT_TIMEOUT):
        """Wait for the next `count` animation frames; returns their timestamps (ms)."""
        return self.evaluate(frames_script(count), timeout=timeout)

    # -- pixels ----------------------------------------------------------------------------

    def screenshot(self, timeout=DEFAULT_TIMEOUT):
        """The viewport as an Image, in device pixels."""
        result = self.send("Page.captureScreenshot",
                           {"format": "png", "fromSurface": True, "captureBeyondViewport": False},
                           timeout)
        return Image.from_png(base64.b64decode(result["data"]))

    # -- end -------------------------------------------------------------------------------

    def close(self):
        """Close the tab and drop its browser context."""
        if self._closed:
            return
        self._forget()
        self.browser._page_closed(self)
        if self.connection.closed:
            return
        try:
            self.connection.send("Target.closeTarget", {"targetId": self.target_id})
            if self.context_id:
                self.connection.send("Target.disposeBrowserContext",
                                     {"browserContextId": self.context_id})
        except ProtocolError:
            pass  # already gone with its browser

    def _forget(self):
        self._closed = True
        self.connection.remove_listener(self._on_event)
