"""Every request a page made, as DevTools reports it (Network.requestWillBeSent and the
responses and failures that follow), whichever origin it went to."""

import threading
import urllib.parse

# Schemes that fetch nothing from anywhere.
LOCAL_SCHEMES = ("data", "blob", "about", "javascript")


def origin_of(url):
    parts = urllib.parse.urlsplit(url)
    return f"{parts.scheme}://{parts.netloc}" if parts.netloc else f"{parts.scheme}:"


class Request:
    __slots__ = ("id", "url", "method", "resource_type", "status", "mime_type", "failure")

    def __init__(self, request_id, url, method, resource_type):
        self.id, self.url, self.method, self.resource_type = request_id, url, method, resource_type
        self.status = None      # HTTP status once a response came
        self.mime_type = None
        self.failure = None     # errorText when the load failed

    def __repr__(self):
        state = self.failure or self.status
        return f"<{self.method} {self.url} {self.resource_type} {state}>"


class RequestLog:
    def __init__(self):
        self._requests = {}
        self._order = []
        self._lock = threading.Lock()

    def _on_event(self, method, params):
        with self._lock:
            if method == "Network.requestWillBeSent":
                request = params["request"]
                entry = Request(params["requestId"], request["url"], request["method"],
                                params.get("type", ""))
                if params["requestId"] in self._requests and "redirectResponse" in params:
                    self._requests[params["requestId"]].status = params["redirectResponse"]["status"]
                self._requests[params["requestId"]] = entry
                self._order.append(entry)
            elif method == "Network.responseReceived":
                entry = self._requests.get(params["requestId"])
                if entry:
                    entry.status = params["response"]["status"]
                    entry.mime_type = params["response"].get("mimeType")
            elif method == "Network.loadingFailed":
                entry = self._requests.get(params["requestId"])
                if entry:
                    entry.failure = params.get("errorText", "failed")

    def requests(self):
        """All requests in the order they were made (a redirect is a request of its own)."""
        with self._lock:
            return list(self._order)

    def urls(self):
        return [r.url for r in self.requests()]

    def outside(self, origin):
        """Requests to anywhere but `origin` (e.g. "http://127.0.0.1:8000"), data: and blob:
        URLs aside."""
        origin = origin.rstrip("/")
        return [r for r in self.requests()
                if urllib.parse.urlsplit(r.url).scheme not in LOCAL_SCHEMES
                and origin_of(r.url) != origin]

    def clear(self):
        with self._lock:
            self._requests.clear()
            self._order.clear()
