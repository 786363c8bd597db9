"""Driving headless Chromium over the DevTools protocol, for ballpit's browser tests.

    from browser import Browser, StaticServer, DrawCalls

    with StaticServer(folder) as server, Browser() as chromium:
        page = chromium.new_page()
        page.set_viewport(1024, 768, scale=1)
        draws = DrawCalls.install(page)        # before the page loads
        page.navigate(server.url("/index.html"))
        page.wait_for("window.ready")          # a condition in the page, not a sleep
        page.mouse.click(100, 200)
        page.wait_frames(10)
        image = page.screenshot()              # device pixels
        assert image.pixel(100, 200) == (255, 0, 0)
        assert page.console.errors() == []

Modules: cdp (the websocket and its commands and events), chromium (starting and ending the
browser), page (one tab), input (mouse, keyboard, touch), console, network, image (screenshot
pixels), webgl (draw-call counter, animation frames), server (static files).
"""

from .cdp import ConnectionClosed, ProtocolError
from .chromium import Browser, BrowserError, find_chromium, processes_using
from .console import ConsoleMessage
from .image import Image
from .page import JavaScriptError, NavigationError, Page
from .server import StaticServer
from .webgl import DrawCalls

__all__ = [
    "Browser", "BrowserError", "ConnectionClosed", "ConsoleMessage", "DrawCalls", "Image",
    "JavaScriptError", "NavigationError", "Page", "ProtocolError", "StaticServer",
    "find_chromium", "processes_using",
]
