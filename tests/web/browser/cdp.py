"""A DevTools protocol connection: commands with replies, and events kept for waiting on.

One thread reads the websocket; callers wait on a condition for a reply or an event, so nothing
here sleeps for a fixed time. Timeouts are failure limits only.
"""

import collections
import itertools
import json
import socket
import threading
import time

import websocket

DEFAULT_TIMEOUT = 30.0
# Events are kept so that a caller can wait for one that arrived before it started waiting.
# Old ones are dropped; listeners (console, network) see every event regardless.
EVENT_BUFFER = 20000


class ProtocolError(Exception):
    """The browser answered a command with an error."""

    def __init__(self, method, error):
        self.method = method
        self.code = error.get("code")
        self.message = error.get("message", "")
        data = error.get("data")
        text = f"{method}: {self.message} ({self.code})"
        super().__init__(f"{text}: {data}" if data else text)


class ConnectionClosed(Exception):
    """The websocket to the browser is gone."""


class Event:
    """One protocol event: `seq` orders events on the connection, from 1."""

    __slots__ = ("seq", "session_id", "method", "params")

    def __init__(self, seq, session_id, method, params):
        self.seq, self.session_id, self.method, self.params = seq, session_id, method, params

    def __repr__(self):
        return f"Event({self.seq}, {self.method}, {self.params!r:.200})"


class Connection:
    """A websocket to a browser endpoint; sessions of attached targets share it (flat mode)."""

    def __init__(self, url, timeout=DEFAULT_TIMEOUT):
        self.url = url
        self.timeout = timeout
        # DevTools refuses websockets that carry an Origin it was not told to allow.
        self._ws = websocket.create_connection(
            url, timeout=timeout, suppress_origin=True, enable_multithread=True,
            http_no_proxy=["127.0.0.1", "localhost"])
        self._ws.settimeout(None)  # the reader blocks; waits are bounded by the condition
        self._ids = itertools.count(1)
        self._cond = threading.Condition()
        self._waiting = set()
        self._replies = {}
        self._events = collections.deque(maxlen=EVENT_BUFFER)
        self._seq = 0
        self._listeners = []
        self._closed_reason = None
        self._reader = threading.Thread(target=self._read, name="cdp-reader", daemon=True)
        self._reader.start()

    # -- reading ---------------------------------------------------------------------------

    def _read(self):
        reason = "closed by the browser"
        try:
            while True:
                raw = self._ws.recv()
                if not raw:
                    break
                self._dispatch(json.loads(raw))
        except Exception as error:  # the socket closing ends the thread, whatever the cause
            reason = f"{type(error).__name__}: {error}"
        with self._cond:
            self._closed_reason = reason
            self._cond.notify_all()

    def _dispatch(self, message):
        if "id" in message:
            with self._cond:
                if message["id"] in self._waiting:
                    self._replies[message["id"]] = message
                    self._cond.notify_all()
            return
        session_id = message.get("sessionId")
        method = message.get("method", "")
        params = message.get("params", {})
        for listener in list(self._listeners):
            try:
                listener(session_id, method, params)
            except Exception:  # a broken listener must not stop the reader
                pass
        with self._cond:
            self._seq += 1
            self._events.append(Event(self._seq, session_id, method, params))
            self._cond.notify_all()

    # -- commands --------------------------------------------------------------------------

    @property
    def closed(self):
        return self._closed_reason is not None

    def send(self, method, params=None, session_id=None, timeout=None):
        """Send a command and return its result; raises ProtocolError on an error reply."""
        timeout = self.timeout if timeout is None else timeout
        message_id = next(self._ids)
        message = {"id": message_id, "method": method, "params": params or {}}
        if session_id:
            message["sessionId"] = session_id
        with self._cond:
            if self._closed_reason:
                raise ConnectionClosed(f"{method}: {self._closed_reason}")
            self._waiting.add(message_id)
        try:
            try:
                self._ws.send(json.dumps(message))
            except Exception as error:
                raise ConnectionClosed(f"{method}: {error}") from error
            with self._cond:
                self._cond.wait_for(
                    lambda: message_id in self._replies or self._closed_reason, timeout)
                reply = self._replies.pop(message_id, None)
                if reply is None:
                    if self._closed_reason:
                        raise ConnectionClosed(f"{method}: {self._closed_reason}")
                    raise TimeoutError(f"{method}: no reply within {timeout} s")
        finally:
            with self._cond:
                self._waiting.discard(message_id)
        if "error" in reply:
            raise ProtocolError(method, reply["error"])
        return reply.get("result", {})

    # -- events ----------------------------------------------------------------------------

    def mark(self):
        """The sequence number of the latest event: pass it as `since` to wait for later ones."""
        with self._cond:
            return self._seq

    def add_listener(self, listener):
        """Call listener(session_id, method, params) on the reader thread for every event.

        A listener must be quick and must not send commands (their replies come on the same
        thread)."""
        self._listeners.append(listener)

    def remove_listener(self, listener):
        if listener in self._listeners:
            self._listeners.remove(listener)

    def wait_event(self, method, predicate=None, session_id=None, since=0, timeout=None):
        """Return the first event named `method` after sequence number `since` (and of the
        given session, when one is given) for which predicate(params) holds."""
        timeout = self.timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        checked = since
        with self._cond:
            while True:
                fresh = []
                for event in reversed(self._events):
                    if event.seq <= checked:
                        break
                    fresh.append(event)
                for event in reversed(fresh):
                    if (event.method == method
                            and (session_id is None or event.session_id == session_id)
                            and (predicate is None or predicate(event.params))):
                        return event
                if fresh:
                    checked = fresh[0].seq
                if self._closed_reason:
                    raise ConnectionClosed(f"waiting for {method}: {self._closed_reason}")
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise TimeoutError(f"no {method} event within {timeout} s")
                self._cond.wait(remaining)

    def close(self):
        """Drop the socket (without a closing handshake) and stop the reader."""
        sock = self._ws.sock
        try:
            if sock is not None:
                sock.shutdown(socket.SHUT_RDWR)  # wakes the reader blocked in recv
        except OSError:
            pass
        try:
            self._ws.shutdown()
        except Exception:
            pass
        self._reader.join(timeout=5)
        with self._cond:
            if not self._closed_reason:
                self._closed_reason = "closed by this side"
            self._cond.notify_all()
