"""Real input through Input.dispatch*: the page gets trusted events at the given page
coordinates (CSS pixels from the viewport's top left, whatever the device scale).

Each call returns once the renderer has handled the event, so a page's handlers have run."""

BUTTONS = {"none": 0, "left": 1, "right": 2, "middle": 4, "back": 8, "forward": 16}
MODIFIERS = {"alt": 1, "ctrl": 2, "control": 2, "meta": 4, "shift": 8}

# key: (code, windowsVirtualKeyCode, text)
KEYS = {
    "ArrowLeft": ("ArrowLeft", 37, ""),
    "ArrowUp": ("ArrowUp", 38, ""),
    "ArrowRight": ("ArrowRight", 39, ""),
    "ArrowDown": ("ArrowDown", 40, ""),
    "Backspace": ("Backspace", 8, ""),
    "Tab": ("Tab", 9, ""),
    "Enter": ("Enter", 13, "\r"),
    "Escape": ("Escape", 27, ""),
    " ": ("Space", 32, " "),
    "PageUp": ("PageUp", 33, ""),
    "PageDown": ("PageDown", 34, ""),
    "End": ("End", 35, ""),
    "Home": ("Home", 36, ""),
    "Delete": ("Delete", 46, ""),
    "Shift": ("ShiftLeft", 16, ""),
    "Control": ("ControlLeft", 17, ""),
    "Alt": ("AltLeft", 18, ""),
    "Meta": ("MetaLeft", 91, ""),
    "-": ("Minus", 189, "-"),
    "=": ("Equal", 187, "="),
    "+": ("Equal", 187, "+"),
}
KEYS.update({f"F{n}": (f"F{n}", 111 + n, "") for n in range(1, 13)})
KEYS.update({str(d): (f"Digit{d}", 48 + d, str(d)) for d in range(10)})
for _letter in "abcdefghijklmnopqrstuvwxyz":
    KEYS[_letter] = (f"Key{_letter.upper()}", ord(_letter.upper()), _letter)
    KEYS[_letter.upper()] = (f"Key{_letter.upper()}", ord(_letter.upper()), _letter.upper())


def modifier_bits(modifiers):
    """("shift", "ctrl") -> the protocol's bit field."""
    bits = 0
    for name in modifiers or ():
        bits |= MODIFIERS[name.lower()]
    return bits


class Mouse:
    def __init__(self, page):
        self._page = page
        self._pressed = 0  # bit field of the buttons held
        self.x = self.y = 0.0

    def _dispatch(self, kind, x, y, button, click_count=0, modifiers=(), **extra):
        self.x, self.y = x, y
        self._page.send("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": button, "buttons": self._pressed,
            "clickCount": click_count, "modifiers": modifier_bits(modifiers), **extra})

    def _held_button(self):
        for name in ("left", "right", "middle", "back", "forward"):
            if self._pressed & BUTTONS[name]:
                return name
        return "none"

    def move(self, x, y, steps=1, modifiers=()):
        """Move to (x, y), in `steps` equal moves from where the mouse was."""
        x0, y0 = self.x, self.y
        for i in range(1, steps + 1):
            self._dispatch("mouseMoved", x0 + (x - x0) * i / steps, y0 + (y - y0) * i / steps,
                           self._held_button(), modifiers=modifiers)

    def down(self, x, y, button="left", click_count=1, modifiers=()):
        self._pressed |= BUTTONS[button]
        self._dispatch("mousePressed", x, y, button, click_count, modifiers)

    def up(self, x, y, button="left", click_count=1, modifiers=()):
        self._pressed &= ~BUTTONS[button]
        self._dispatch("mouseReleased", x, y, button, click_count, modifiers)

    def click(self, x, y, button="left", modifiers=()):
        self.move(x, y, modifiers=modifiers)
        self.down(x, y, button, modifiers=modifiers)
        self.up(x, y, button, modifiers=modifiers)

    def drag(self, x0, y0, x1, y1, steps=5, button="left", modifiers=()):
        self.move(x0, y0, modifiers=modifiers)
        self.down(x0, y0, button, modifiers=modifiers)
        self.move(x1, y1, steps, modifiers=modifiers)
        self.up(x1, y1, button, modifiers=modifiers)

    def wheel(self, x, y, delta_x=0, delta_y=0, modifiers=()):
        self._dispatch("mouseWheel", x, y, "none", modifiers=modifiers,
                       deltaX=delta_x, deltaY=delta_y)


class Keyboard:
    def __init__(self, page):
        self._page = page

    @staticmethod
    def describe(key, code=None, key_code=None, text=None):
        """(key, code, windowsVirtualKeyCode, text) for a key name such as "ArrowLeft" or "a";
        give code and key_code for keys not in KEYS."""
        known = KEYS.get(key)
        if known is None and (code is None or key_code is None):
            raise KeyError(f"unknown key {key!r}: give code= and key_code=")
        known = known or ("", 0, "")
        return (key, code or known[0], key_code if key_code is not None else known[1],
                known[2] if text is None else text)

    def down(self, key, modifiers=(), code=None, key_code=None, text=None, auto_repeat=False):
        key, code, key_code, text = self.describe(key, code, key_code, text)
        params = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                  "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code,
                  "modifiers": modifier_bits(modifiers), "autoRepeat": auto_repeat}
        if text:
            params.update(text=text, unmodifiedText=text)
        if code.endswith("Left") and key in ("Shift", "Control", "Alt", "Meta"):
            params["location"] = 1
        self._page.send("Input.dispatchKeyEvent", params)

    def up(self, key, modifiers=(), code=None, key_code=None):
        key, code, key_code, _ = self.describe(key, code, key_code, "")
        params = {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                  "nativeVirtualKeyCode": key_code, "modifiers": modifier_bits(modifiers)}
        if code.endswith("Left") and key in ("Shift", "Control", "Alt", "Meta"):
            params["location"] = 1
        self._page.send("Input.dispatchKeyEvent", params)

    def press(self, key, modifiers=(), code=None, key_code=None, text=None):
        self.down(key, modifiers, code, key_code, text)
        self.up(key, modifiers, code, key_code)


class Touch:
    """One finger (id 0) on a touch screen."""

    def __init__(self, page):
        self._page = page

    def _dispatch(self, kind, points):
        self._page.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    @staticmethod
    def _point(x, y):
        return {"x": x, "y": y, "id": 0, "radiusX": 1, "radiusY": 1, "force": 1}

    def start(self, x, y):
        self._dispatch("touchStart", [self._point(x, y)])

    def move(self, x, y):
        self._dispatch("touchMove", [self._point(x, y)])

    def end(self):
        self._dispatch("touchEnd", [])

    def tap(self, x, y):
        self.start(x, y)
        self.end()

    def drag(self, x0, y0, x1, y1, steps=5):
        self.start(x0, y0)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
        self.end()
