"""Headless Chromium as a context manager: started in a temporary profile, always cleaned up.

    with Browser() as browser:
        page = browser.new_page()
        ...

Closing (also when the body raised) ends every process of that Chromium and removes its
temporary folder. Chromium also gets SIGKILL if the thread that started it dies, so start it
from the main thread.
"""

import atexit
import collections
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import weakref

from .cdp import DEFAULT_TIMEOUT, Connection
from .page import Page

FLAGS = [
    "--headless=new",
    "--no-sandbox",
    "--use-angle=swiftshader",       # WebGL through SwiftShader; --use-gl=swiftshader has none
    "--enable-unsafe-swiftshader",
    "--remote-debugging-port=0",     # Chromium picks a free port and prints it
    "--force-color-profile=srgb",    # colours in screenshots as the page drew them
    "--hide-scrollbars",
    "--no-first-run",
    "--no-default-browser-check",
    "--no-proxy-server",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-default-apps",
    "--disable-domain-reliability",
    "--disable-client-side-phishing-detection",
    "--disable-extensions",
    "--disable-sync",
    "--disable-breakpad",
    "--disable-hang-monitor",
    "--disable-ipc-flooding-protection",
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
    "--disable-renderer-backgrounding",
    "--disable-features=Translate,MediaRouter,OptimizationHints,DialMediaRouteProvider",
    "--metrics-recording-only",
    "--password-store=basic",
    "--use-mock-keychain",
    "--mute-audio",
]

LISTENING = "DevTools listening on "
_PR_SET_PDEATHSIG = 1


class BrowserError(Exception):
    """Chromium did not start, or died."""


def find_chromium():
    """The Chromium to run: $BALLPIT_CHROMIUM, else chromium on the PATH."""
    configured = os.environ.get("BALLPIT_CHROMIUM")
    if configured:
        return configured
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no chromium found: install Debian's chromium or set BALLPIT_CHROMIUM")


def processes_using(marker):
    """Pids of live processes whose command line contains `marker` (a unique folder name)."""
    found = []
    needle = marker.encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline = f.read()
            with open(f"/proc/{entry}/stat", "rb") as f:
                state = f.read().rsplit(b")", 1)[1].split()[0]
        except OSError:
            continue
        if needle in cmdline and state not in (b"Z", b"X"):
            found.append(int(entry))
    return found


try:
    _prctl = ctypes.CDLL(None, use_errno=True).prctl  # looked up here, not in the child
except (OSError, AttributeError):
    _prctl = None


def _die_with_parent():
    # Runs in the child between fork and exec: SIGKILL when the starting thread dies.
    if _prctl:
        _prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


_live = weakref.WeakSet()


@atexit.register
def _close_all():
    for browser in list(_live):
        browser.close()


class Browser:
    """One headless Chromium. `new_page()` gives pages; `close()` (or the with-block) ends it."""

    def __init__(self, executable=None, extra_args=(), timeout=DEFAULT_TIMEOUT):
        self.executable = executable or find_chromium()
        self.extra_args = list(extra_args)
        self.timeout = timeout
        self.temp_dir = None
        self.connection = None
        self._proc = None
        self._log = collections.deque(maxlen=200)
        self._listening = threading.Event()
        self._ws_url = None
        self._drain = None
        self._pages = []
        self._lock = threading.Lock()

    # -- life ------------------------------------------------------------------------------

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()
        return False

    @property
    def pid(self):
        return self._proc.pid if self._proc else None

    def start(self):
        if self._proc:
            return self
        self.temp_dir = tempfile.mkdtemp(prefix="ballpit-chromium-")
        _live.add(self)
        try:
            profile = os.path.join(self.temp_dir, "profile")
            args = [self.executable, *FLAGS, f"--user-data-dir={profile}", *self.extra_args,
                    "about:blank"]
            env = dict(os.environ, TMPDIR=self.temp_dir)  # Chromium's own temp files too
            self._proc = subprocess.Popen(
                args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.PIPE, env=env, start_new_session=True,
                preexec_fn=_die_with_parent)
            self._drain = threading.Thread(target=self._read_stderr, name="chromium-stderr",
                                           daemon=True)
            self._drain.start()
            # Set by the stderr reader on the "listening" line, or at EOF when Chromium died.
            if not self._listening.wait(self.timeout):
                raise BrowserError(f"Chromium gave no DevTools address within "
                                   f"{self.timeout} s:\n{self.log()}")
            if not self._ws_url:
                try:
                    code = self._proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    code = None
                raise BrowserError(f"Chromium ended (exit code {code}) before giving its "
                                   f"DevTools address:\n{self.log()}")
            self.connection = Connection(self._ws_url, timeout=self.timeout)
        except BaseException:
            self.close()
            raise
        return self

    def _read_stderr(self):
        for raw in self._proc.stderr:
            line = raw.decode(errors="replace").rstrip()
            self._log.append(line)
            if line.startswith(LISTENING) and not self._ws_url:
                self._ws_url = line[len(LISTENING):].strip()
                self._listening.set()
        self._listening.set()  # EOF: every process holding stderr has gone

    def log(self):
        """Chromium's last lines of stderr, for failure messages."""
        return "\n".join(self._log)

    def close(self):
        """End Chromium and every process it started, then remove the temporary folder.

        Safe to call more than once, and after a failed start."""
        with self._lock:
            if self.temp_dir is None:
                return
            for page in list(self._pages):
                page._forget()
            self._pages.clear()
            if self.connection:
                self.connection.close()
            if self._proc:
                self._stop_process()
                if self._drain:
                    self._drain.join(timeout=10)  # EOF once the last process is gone
                self._proc.stderr.close()
            self._remove_temp_dir()
            _live.discard(self)
            self.temp_dir = None

    def _stop_process(self):
        # The profile is thrown away, so there is nothing to save: SIGTERM ends Chromium and
        # its helpers in some 50 ms where Browser.close takes most of a second.
        try:
            self._proc.send_signal(signal.SIGTERM)
            self._proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(self._proc.pid, signal.SIGKILL)  # its own group: start_new_session
            except ProcessLookupError:
                pass
            self._proc.wait()
        # Helpers may outlive the browser process for a moment; they all name the profile.
        deadline = time.monotonic() + 10
        while True:
            left = processes_using(self.temp_dir)
            if not left:
                break
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            if time.monotonic() > deadline:
                raise BrowserError(f"Chromium processes {left} would not end")
            time.sleep(0.01)  # the kernel reaps them within a few milliseconds

    def _remove_temp_dir(self):
        for _ in range(5):
            shutil.rmtree(self.temp_dir, ignore_errors=True)
            if not os.path.exists(self.temp_dir):
                return
            time.sleep(0.05)
        raise BrowserError(f"could not remove {self.temp_dir}")

    # -- pages -----------------------------------------------------------------------------

    def new_page(self, isolated=True):
        """A new tab on about:blank, attached and with its event domains enabled.

        With isolated (the default) the tab has a browser context of its own (no shared
        cache, cookies or storage) and so also a window of its own, which keeps it visible:
        animation frames run in it while other pages are open."""
        if not self.connection:
            raise BrowserError("the browser is not running")
        send = self.connection.send
        context = send("Target.createBrowserContext")["browserContextId"] if isolated else None
        params = {"url": "about:blank"}
        if context:
            params["browserContextId"] = context
        target = send("Target.createTarget", params)["targetId"]
        session = send("Target.attachToTarget", {"targetId": target, "flatten": True})
        page = Page(self, target, session["sessionId"], context)
        self._pages.append(page)
        page._setup()
        return page

    def _page_closed(self, page):
        if page in self._pages:
            self._pages.remove(page)
