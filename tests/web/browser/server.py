"""A quiet static HTTP server for one folder, on a free loopback port, that records every
request it answered.

    with StaticServer(folder) as server:
        page.navigate(server.url("/index.html"))
        assert set(server.paths()) == {"/index.html", "/app.js", "/app.wasm"}
"""

import functools
import http.server
import threading
import urllib.parse

MIME_TYPES = {
    ".wasm": "application/wasm",  # WebAssembly.instantiateStreaming insists on it
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".html": "text/html",
    ".css": "text/css",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".data": "application/octet-stream",
    ".map": "application/json",
    "": "application/octet-stream",
}


class ServedRequest:
    __slots__ = ("method", "target", "path", "status", "content_type")

    def __init__(self, method, target, status, content_type):
        self.method, self.target, self.status = method, target, status
        self.path = urllib.parse.unquote(urllib.parse.urlsplit(target).path)
        self.content_type = content_type

    def __repr__(self):
        return f"<{self.method} {self.target} {self.status} {self.content_type}>"


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = MIME_TYPES
    server_version = "ballpit-test"
    sys_version = ""

    def __init__(self, *args, owner, **kwargs):
        self._owner = owner
        self._status = None
        self._content_type = None
        super().__init__(*args, **kwargs)

    def send_response(self, code, message=None):
        self._status = int(code)
        self._content_type = None
        super().send_response(code, message)

    def send_header(self, keyword, value):
        if keyword.lower() == "content-type":
            self._content_type = value
        super().send_header(keyword, value)

    def end_headers(self):
        # Every load reaches the server, so the record is complete.
        self.send_header("Cache-Control", "no-store")
        for keyword, value in self._owner.headers.items():
            self.send_header(keyword, value)
        super().end_headers()
        self._owner._record(
            ServedRequest(self.command, self.path, self._status, self._content_type))

    def log_message(self, format, *args):  # quiet
        pass


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):  # a browser hanging up is no news
        pass


class StaticServer:
    """Serves `root` on 127.0.0.1 at a port the system picks. `headers` are added to every
    response (e.g. the cross-origin isolation pair for threads)."""

    def __init__(self, root, headers=None):
        self.root = str(root)
        self.headers = dict(headers or {})
        self._requests = []
        self._lock = threading.Lock()
        self._cond = threading.Condition(self._lock)
        self._httpd = None
        self._thread = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        handler = functools.partial(_Handler, owner=self, directory=self.root)
        self._httpd = _Server(("127.0.0.1", 0), handler)
        self._thread = threading.Thread(target=self._httpd.serve_forever,
                                        kwargs={"poll_interval": 0.05},
                                        name="static-server", daemon=True)
        self._thread.start()
        return self

    def close(self):
        if self._httpd:
            self._httpd.shutdown()
            self._httpd.server_close()
            self._thread.join(timeout=10)
            self._httpd = None

    @property
    def port(self):
        return self._httpd.server_address[1]

    @property
    def origin(self):
        return f"http://127.0.0.1:{self.port}"

    def url(self, path="/"):
        return self.origin + "/" + path.lstrip("/")

    def _record(self, request):
        with self._cond:
            self._requests.append(request)
            self._cond.notify_all()

    def requests(self):
        """Every request answered, in order: method, target, path, status, content_type."""
        with self._lock:
            return list(self._requests)

    def paths(self):
        """The URL paths asked for, in order (queries dropped)."""
        return [r.path for r in self.requests()]

    def clear(self):
        with self._lock:
            self._requests.clear()

    def wait_for(self, path, timeout=30.0):
        """Wait until `path` has been answered; return that request."""
        with self._cond:
            found = self._cond.wait_for(
                lambda: next((r for r in self._requests if r.path == path), None), timeout)
        if not found:
            raise TimeoutError(f"{path} was not requested within {timeout} s")
        return found
