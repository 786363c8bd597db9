"""Counting a page's WebGL draw calls, and waiting for its animation frames.

DrawCalls.install(page) must come before page.navigate(): the counting script wraps the
WebGL draw functions before any of the page's own scripts run."""

import json

# Draw entry points of WebGL 1, WebGL 2 and the instancing and multi-draw extensions. Each call
# counts once and records performance.now(); the newest MAX_TIMES times are kept.
_SCRIPT = r"""
(() => {
  if (window.__ballpitDrawCalls) return;
  const MAX_TIMES = 100000;
  const state = { total: 0, byName: {}, times: [] };
  Object.defineProperty(window, '__ballpitDrawCalls', { value: state, enumerable: false });
  const wrap = (proto, names, prefix) => {
    if (!proto) return;
    for (const name of names) {
      const original = proto[name];
      if (typeof original !== 'function') continue;
      const label = prefix + name;
      proto[name] = function (...args) {
        state.total += 1;
        state.byName[label] = (state.byName[label] || 0) + 1;
        state.times.push(performance.now());
        if (state.times.length > MAX_TIMES) state.times.splice(0, MAX_TIMES / 2);
        return original.apply(this, args);
      };
    }
  };
  const g = globalThis;
  wrap(g.WebGLRenderingContext && g.WebGLRenderingContext.prototype,
       ['drawArrays', 'drawElements'], 'webgl1.');
  wrap(g.WebGL2RenderingContext && g.WebGL2RenderingContext.prototype,
       ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced',
        'drawRangeElements'], 'webgl2.');
  // Extension objects have no global interface to patch: wrap them as they are handed out.
  const extensionDraws = {
    ANGLE_instanced_arrays: ['drawArraysInstancedANGLE', 'drawElementsInstancedANGLE'],
    WEBGL_multi_draw: ['multiDrawArraysWEBGL', 'multiDrawElementsWEBGL',
                       'multiDrawArraysInstancedWEBGL', 'multiDrawElementsInstancedWEBGL'],
  };
  const patched = new WeakSet();
  const wrapGetExtension = (proto) => {
    if (!proto || typeof proto.getExtension !== 'function') return;
    const getExtension = proto.getExtension;
    proto.getExtension = function (name) {
      const extension = getExtension.call(this, name);
      const names = extension && extensionDraws[String(name)];
      const extProto = names && Object.getPrototypeOf(extension);
      if (extProto && !patched.has(extProto)) {
        patched.add(extProto);
        wrap(extProto, names, 'ext.');
      }
      return extension;
    };
  };
  wrapGetExtension(g.WebGLRenderingContext && g.WebGLRenderingContext.prototype);
  wrapGetExtension(g.WebGL2RenderingContext && g.WebGL2RenderingContext.prototype);
})();
"""


class DrawCalls:
    """The draw-call counter of one page."""

    SCRIPT = _SCRIPT

    def __init__(self, page):
        self._page = page

    @classmethod
    def install(cls, page):
        """Inject the counter into every document the page loads from now on."""
        page.add_init_script(_SCRIPT)
        return cls(page)

    def _read(self, expression):
        value = self._page.evaluate(
            f"window.__ballpitDrawCalls ? ({expression}) : null", await_promise=False)
        if value is None:
            raise RuntimeError("the draw-call counter is not in this document: install it "
                               "before navigating")
        return value

    def total(self):
        """Draw calls since the document loaded or since reset()."""
        return self._read("window.__ballpitDrawCalls.total")

    def counts(self):
        """{"webgl1.drawArrays": n, "webgl2.drawElements": m, ...} of the calls made."""
        return self._read("window.__ballpitDrawCalls.byName")

    def times(self):
        """performance.now() of each call, oldest first."""
        return self._read("window.__ballpitDrawCalls.times")

    def snapshot(self):
        """{"total", "counts", "times", "now"} read at one instant in the page."""
        return self._read("(s => ({total: s.total, counts: s.byName, times: s.times, "
                          "now: performance.now()}))(window.__ballpitDrawCalls)")

    def reset(self):
        self._read("(s => { s.total = 0; s.byName = {}; s.times = []; return true; })"
                   "(window.__ballpitDrawCalls)")


def frames_script(count):
    """A promise, for Runtime.evaluate with awaitPromise, of the timestamps of the next
    `count` animation frames."""
    return (f"new Promise(resolve => {{ const stamps = []; const tick = t => {{ stamps.push(t);"
            f" if (stamps.length >= {int(count)}) resolve(stamps);"
            f" else requestAnimationFrame(tick); }}; requestAnimationFrame(tick); }})")


def condition_script(condition, timeout):
    """A promise that checks the JavaScript expression `condition` now and then once an
    animation frame until it is truthy (resolving to its value), rejecting after `timeout` s."""
    return (
        "new Promise((resolve, reject) => { const start = performance.now();"
        " const check = () => { let value; try { value = (" + condition + "); }"
        " catch (error) { reject(error); return; }"
        " if (value) { resolve(value); return; }"
        f" if (performance.now() - start > {float(timeout) * 1000.0})"
        " { reject(new Error('still false after " + f"{float(timeout)}" + " s: ' + "
        + json.dumps(condition) + ")); return; }"
        " requestAnimationFrame(check); }; check(); })")
