"""What a page wrote to its console, threw, or had logged by the browser about it."""

import threading
import time

from .cdp import DEFAULT_TIMEOUT

ERROR_LEVELS = ("error", "assert")


class ConsoleMessage:
    """kind: "console" (console.*), "exception" (uncaught) or "log" (the browser's Log domain:
    failed loads, violations...). level: log, info, debug, warning, error... as reported."""

    __slots__ = ("kind", "level", "text", "url", "line")

    def __init__(self, kind, level, text, url="", line=None):
        self.kind, self.level, self.text, self.url, self.line = kind, level, text, url, line

    @property
    def is_error(self):
        return self.level in ERROR_LEVELS or self.kind == "exception"

    def __repr__(self):
        where = f" at {self.url}:{self.line}" if self.url else ""
        return f"<{self.kind} {self.level}: {self.text!r}{where}>"


def _remote_text(value):
    if "value" in value:
        return str(value["value"])
    if "unserializableValue" in value:
        return value["unserializableValue"]
    return value.get("description") or value.get("type", "")


class ConsoleLog:
    """Collects a page's messages from Runtime.consoleAPICalled, Runtime.exceptionThrown and
    Log.entryAdded (fed by the page's event listener)."""

    def __init__(self):
        self._messages = []
        self._cond = threading.Condition()

    def _on_event(self, method, params):
        if method == "Runtime.consoleAPICalled":
            level = {"warning": "warning", "assert": "assert"}.get(params["type"], params["type"])
            text = " ".join(_remote_text(arg) for arg in params.get("args", []))
            frames = (params.get("stackTrace") or {}).get("callFrames") or [{}]
            message = ConsoleMessage("console", level, text, frames[0].get("url", ""),
                                     frames[0].get("lineNumber"))
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            exception = details.get("exception") or {}
            text = exception.get("description") or details.get("text", "")
            message = ConsoleMessage("exception", "error", text, details.get("url", ""),
                                     details.get("lineNumber"))
        elif method == "Log.entryAdded":
            entry = params["entry"]
            message = ConsoleMessage("log", entry.get("level", ""), entry.get("text", ""),
                                     entry.get("url", ""), entry.get("lineNumber"))
        else:
            return
        with self._cond:
            self._messages.append(message)
            self._cond.notify_all()

    def messages(self):
        with self._cond:
            return list(self._messages)

    def errors(self):
        """Console errors and assertions, uncaught exceptions, and errors the browser logged."""
        return [m for m in self.messages() if m.is_error]

    def warnings(self):
        return [m for m in self.messages() if m.level == "warning"]

    def clear(self):
        with self._cond:
            self._messages.clear()

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT):
        """Wait for a message for which predicate(message) holds, and return it."""
        deadline = time.monotonic() + timeout
        seen = 0
        with self._cond:
            while True:
                for message in self._messages[seen:]:
                    if predicate(message):
                        return message
                seen = len(self._messages)
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise TimeoutError(f"no such console message within {timeout} s; got "
                                       f"{self._messages!r}")
                self._cond.wait(remaining)

    def format(self):
        return "\n".join(repr(m) for m in self.messages())
