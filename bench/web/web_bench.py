#!/usr/bin/env python3
"""The browser benchmarks, in one run (scripts/bench-web builds what they need and runs this):

1. the step: ballpit_bench_web_step run natively and, built with emscripten, as a page in
   headless Chromium, the drop world of 100 and 1,000 circles; the end states of both builds
   must agree bit for bit, or this fails;
2. the same world stepped with planck.js in the same Chromium;
3. the sandbox's page (the site's index.html): the first WebGL draw call after navigation, the
   frames with 100 circles moving (added by real clicks), and its size gzipped.

    web_bench.py --native BIN --pages DIR --planck FILE --site DIR --out FILE [--doc FILE]

Writes every figure to --out (JSON) and, with --doc, the table between the markers below in
that file. Needs a python3 with Debian's python3-websocket and python3-pil (/usr/bin/python3),
and chromium.
"""

import argparse
import datetime
import json
import os
import pathlib
import platform
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import textwrap
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "web"))

from browser import Browser, DrawCalls, StaticServer, processes_using  # noqa: E402

BEGIN = "<!-- browser-results:begin -->"
END = "<!-- browser-results:end -->"

CIRCLES = (100, 1000)
ENGINES = ("native", "wasm", "planck")

# The goals of docs/performance.md's browser section.
WASM_OVER_NATIVE_AT_MOST = 1.05
PLANCK_OVER_BALLPIT_AT_LEAST = 3.0
FRAMES_PER_SECOND_AT_LEAST = 59.0  # 60 on a 60 Hz animation-frame clock, one frame of slack
FIRST_FRAME_MS_AT_MOST = 1000.0
SITE_GZIP_BYTES_AT_MOST = 150_000
SITE_FILES = ("index.html", "index.js", "index.wasm")

# Cross-origin isolation: performance.now() in 5 µs steps instead of 100 µs ones.
ISOLATED = {"Cross-Origin-Opener-Policy": "same-origin",
            "Cross-Origin-Embedder-Policy": "require-corp"}

# Records the vertex count of the latest draw call, from which the circles on screen follow,
# and when the page compiled its WebAssembly and made its WebGL context (performance.now()).
PAGE_PROBE = r"""
(() => {
  const proto = globalThis.WebGLRenderingContext && WebGLRenderingContext.prototype;
  if (!proto || window.__benchVertices !== undefined) return;
  window.__benchVertices = 0;
  window.__benchTimes = {};
  const drawArrays = proto.drawArrays;
  proto.drawArrays = function (mode, first, count) {
    window.__benchVertices = count;
    return drawArrays.call(this, mode, first, count);
  };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const start = performance.now();
    const context = getContext.apply(this, args);
    if (window.__benchTimes.context_start_ms === undefined && String(args[0]).includes("webgl")) {
      window.__benchTimes.context_start_ms = start;
      window.__benchTimes.context_end_ms = performance.now();
    }
    return context;
  };
  for (const name of ["instantiateStreaming", "instantiate"]) {
    const original = WebAssembly[name];
    if (typeof original !== "function") continue;
    WebAssembly[name] = function (...args) {
      const times = window.__benchTimes;
      if (times.wasm_start_ms === undefined) times.wasm_start_ms = performance.now();
      return original.apply(this, args).then(result => {
        if (times.wasm_end_ms === undefined) times.wasm_end_ms = performance.now();
        return result;
      });
    };
  }
})();
"""

# Every animation frame for `ms`: its timestamp and the draw calls made so far.
FRAMES_SCRIPT = """
new Promise(resolve => {
  const draws = window.__ballpitDrawCalls;
  const stamps = [], totals = [];
  const tick = t => {
    stamps.push(t);
    totals.push(draws.total);
    if (t - stamps[0] >= %(ms)d) resolve({stamps, totals, vertices: window.__benchVertices});
    else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
})
"""


def log(*words):
    print(*words, flush=True)


def summary(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "runs": len(values)}


def emscripten_version():
    found = re.search(r"\) ([0-9][0-9.]*)", command_line(["emcc", "--version"]))
    return f"emscripten {found.group(1)}" if found else "emscripten (version unknown)"


def load_average():
    return [round(x, 2) for x in os.getloadavg()]


def command_line(words):
    try:
        return subprocess.run(words, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def on_core(chromium, core):
    """The main thread of each of this Chromium's renderers, where a page's JavaScript and
    WebAssembly run, onto `core`, where the native run is pinned too; their other threads (the
    engine's compilers and collector among them) stay free. And every thread at nice 0 at
    most: Chromium runs some renderers at nice 5, as it does a tab in the background, and
    headless no tab is in the foreground. So on a busy machine both sides get the same share
    of the same core."""
    for pid in processes_using(chromium.temp_dir):
        try:
            renderer = b"--type=renderer" in pathlib.Path(f"/proc/{pid}/cmdline").read_bytes()
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in map(int, threads):
            try:
                if renderer and tid == pid:
                    os.sched_setaffinity(tid, {core})
                if os.getpriority(os.PRIO_PROCESS, tid) > 0:
                    os.setpriority(os.PRIO_PROCESS, tid, 0)
            except OSError:
                pass  # the thread has gone


# -- 1 and 2: the step ------------------------------------------------------------------------

class StepRunners:
    """The three engines: run(engine, circles) makes one call of `engine` on that world."""

    def __init__(self, args, chromium, server):
        self.args = args
        self.chromium = chromium
        self.wasm = chromium.new_page()
        self.wasm.navigate(server.url("/web_step.html"))
        self.wasm.wait_for("window.benchReady")
        self.planck = chromium.new_page()
        self.planck.navigate(server.url("/planck_step.html"))
        self.planck.wait_for("window.benchReady")
        self.isolated = self.wasm.evaluate("crossOriginIsolated")
        self.layouts = {}
        for circles in CIRCLES:
            out = self.native(circles, 1, 0, 1, layout=True)
            self.layouts[circles] = {"box": out["box"], "circles": out.pop("layout")}

    def native(self, circles, steps, warmups, repetitions, layout=False):
        words = ["taskset", "-c", str(self.args.core), self.args.native, str(circles),
                 str(steps), str(warmups), str(repetitions)]
        done = subprocess.run(words + (["--layout"] if layout else []), capture_output=True,
                              text=True)
        if done.returncode != 0:
            raise SystemExit(f"FAILED: {' '.join(words)} exited {done.returncode}:\n"
                             f"{done.stdout}{done.stderr}")
        return json.loads(done.stdout)

    def run(self, engine, circles, warmups=None, repetitions=None):
        a = self.args
        warmups = a.warmups if warmups is None else warmups
        repetitions = a.repetitions if repetitions is None else repetitions
        if engine == "native":
            return self.native(circles, a.steps, warmups, repetitions)
        on_core(self.chromium, self.args.core)
        if engine == "wasm":
            done = self.wasm.evaluate(
                f"runStep({circles}, {a.steps}, {warmups}, {repetitions}, false)", timeout=900)
            if done["status"] != 0 or len(done["printed"]) != 1:
                raise SystemExit(f"FAILED: the step page ({circles} circles) returned "
                                 f"{done['status']}: {done['printed']} {done['errors']}")
            return json.loads(done["printed"][0])
        layout = json.dumps(self.layouts[circles])
        return self.planck.evaluate(
            f"runPlanck({layout}, {a.steps}, {warmups}, {repetitions})", timeout=900)


def step_benchmark(args, chromium, server):
    runners = StepRunners(args, chromium, server)
    # One untimed call of each first: the browser compiles the module's hot code again, and
    # planck.js's, once it has run for a while.
    for engine in ENGINES:
        for circles in CIRCLES:
            runners.run(engine, circles, warmups=1, repetitions=1)
    runs = {(engine, circles): [] for engine in ENGINES for circles in CIRCLES}
    for round_index in range(args.rounds):
        # Each round in another order, so that no engine always runs first or last.
        shift = round_index % len(ENGINES)
        for engine in ENGINES[shift:] + ENGINES[:shift]:
            for circles in CIRCLES:
                out = runners.run(engine, circles)
                runs[(engine, circles)].append(out)
                log(f"  round {round_index + 1}: {engine:6} {circles:5} circles "
                    + " ".join(f"{ms:.3f}" for ms in out["ms_per_step"]) + " ms/step")

    results = {"isolated": runners.isolated, "worlds": {}}
    failures = []
    for circles in CIRCLES:
        world = {"box_px": runners.layouts[circles]["box"]}
        for engine in ENGINES:
            outs = runs[(engine, circles)]
            times = [ms for out in outs for ms in out["ms_per_step"]]
            blocks = [out_blocks for out in outs for out_blocks in out["block_ms_per_step"]]
            entry = {"ms_per_step": summary(times), "all_ms_per_step": times,
                     "block_ms_per_step": [statistics.median(run[b] for run in blocks)
                                           for b in range(len(blocks[0]))],
                     "awake": outs[-1]["awake"], "contacts": outs[-1]["contacts"],
                     "touching": outs[-1]["touching"],
                     "block_touching": outs[-1]["block_touching"]}
            if engine != "planck":
                states = sorted({out["state"] for out in outs})
                layouts = sorted({out["layout_hash"] for out in outs})
                entry.update(states=states, layout_hashes=layouts,
                             runs_agree=all(out["runs_agree"] for out in outs))
            world[engine] = entry
        native, wasm = world["native"], world["wasm"]
        same = (len(native["states"]) == 1 and native["states"] == wasm["states"]
                and native["layout_hashes"] == wasm["layout_hashes"]
                and native["runs_agree"] and wasm["runs_agree"])
        world["same_state"] = same
        if not same:
            failures.append(f"{circles} circles: native states {native['states']} (layout "
                            f"{native['layout_hashes']}), wasm states {wasm['states']} "
                            f"(layout {wasm['layout_hashes']})")
        world["wasm_over_native"] = wasm["ms_per_step"]["median"] / native["ms_per_step"]["median"]
        world["planck_over_wasm"] = (world["planck"]["ms_per_step"]["median"]
                                     / wasm["ms_per_step"]["median"])
        world["wasm_over_native_by_block"] = [
            w / n for w, n in zip(wasm["block_ms_per_step"], native["block_ms_per_step"])]
        world["planck_over_wasm_by_block"] = [
            p / w for p, w in zip(world["planck"]["block_ms_per_step"], wasm["block_ms_per_step"])]
        results["worlds"][str(circles)] = world
    return results, failures


# -- 3: the sandbox's page --------------------------------------------------------------------

def sandbox_page(page, server, scale=1):
    page.set_viewport(1024, 768, scale)
    draws = DrawCalls.install(page)
    page.add_init_script(PAGE_PROBE)
    page.navigate(server.url("/index.html"))
    page.wait_for("window.__ballpitDrawCalls && window.__ballpitDrawCalls.total > 0", timeout=60)
    return draws


def first_frames(args, chromium, server):
    """Navigation start to the first draw call, each load in a fresh browser context (no
    cache; the server also says no-store), so every load is a first visit."""
    loads = []
    for _ in range(args.loads):
        page = chromium.new_page()
        try:
            draws = sandbox_page(page, server)
            first = draws.times()[0]
            timing = page.evaluate("performance.getEntriesByType('navigation')[0].toJSON()")
            load = {"first_draw_ms": first,
                    "response_end_ms": timing["responseEnd"],
                    "dom_content_loaded_ms": timing["domContentLoadedEventEnd"],
                    "load_event_ms": timing["loadEventEnd"]}
            load.update(page.evaluate("window.__benchTimes"))
            loads.append(load)
        finally:
            page.close()
    firsts = [load["first_draw_ms"] for load in loads]
    return {"loads": loads, "first_draw_ms": summary(firsts)}


def frames_with_circles(args, chromium, server):
    """100 circles clicked in, one click an animation frame, then the frames over a few
    seconds while they move."""
    page = chromium.new_page()
    try:
        sandbox_page(page, server)
        page.wait_frames(10)
        text_vertices = page.evaluate("window.__benchVertices")
        pointer = random.Random(1)
        per_circle = None
        for click in range(args.clicks):
            # Along the top of the window, as a user drops circles: x anywhere the largest
            # circle still fits, 120 px down.
            page.mouse.click(pointer.uniform(120, 904), 120)
            page.wait_frames(1)
            if click == 0:
                page.wait_frames(2)
                per_circle = page.evaluate("window.__benchVertices") - text_vertices
        page.wait_frames(60)
        frames = page.evaluate(FRAMES_SCRIPT % {"ms": int(args.seconds * 1000)},
                               timeout=args.seconds + 60)
        draw_times = page.evaluate("window.__ballpitDrawCalls.times")
        errors = [str(m) for m in page.console.errors()]
    finally:
        page.close()
    stamps, totals = frames["stamps"], frames["totals"]
    seconds = (stamps[-1] - stamps[0]) / 1000
    intervals = [b - a for a, b in zip(stamps, stamps[1:])]
    drawn = sum(1 for a, b in zip(totals, totals[1:]) if b > a)
    inside = [t for t in draw_times if stamps[0] <= t <= stamps[-1]]
    draw_gaps = [b - a for a, b in zip(inside, inside[1:])]
    circles = None
    if per_circle:
        circles = (frames["vertices"] - text_vertices) / per_circle
    return {
        "clicks": args.clicks,
        "seconds": seconds,
        "animation_frames_per_s": len(intervals) / seconds,
        "drawn_frames_per_s": drawn / seconds,
        "draw_calls_per_s": (totals[-1] - totals[0]) / seconds,
        "longest_frame_interval_ms": max(intervals),
        "longest_gap_between_draws_ms": max(draw_gaps) if draw_gaps else None,
        "vertices_per_frame": frames["vertices"],
        "text_vertices": text_vertices,
        "vertices_per_circle": per_circle,
        "circles_drawn": circles,
        "console_errors": errors,
    }


def site_size(site):
    files = {}
    for name in SITE_FILES:
        path = pathlib.Path(site) / name
        gz = subprocess.run(["gzip", "-9", "-n", "-c", str(path)], capture_output=True,
                            check=True).stdout
        files[name] = {"bytes": path.stat().st_size, "gzip_9_bytes": len(gz)}
    return {"files": files, "gzip_9_bytes": sum(f["gzip_9_bytes"] for f in files.values()),
            "bytes": sum(f["bytes"] for f in files.values())}


def webgl_renderer(page):
    return page.evaluate("""(() => {
      const gl = document.createElement('canvas').getContext('webgl');
      if (!gl) return null;
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    })()""")


# -- the report -------------------------------------------------------------------------------

def verdict(met):
    return "met" if met else "**missed**"


def goals(results):
    rows = []
    for circles, world in results["step"]["worlds"].items():
        ratio = world["wasm_over_native"]
        rows.append({"goal": f"step in the browser / native, {circles} circles",
                     "value": ratio, "limit": f"≤ {WASM_OVER_NATIVE_AT_MOST}",
                     "met": ratio <= WASM_OVER_NATIVE_AT_MOST and world["same_state"]})
    for circles, world in results["step"]["worlds"].items():
        ratio = world["planck_over_wasm"]
        rows.append({"goal": f"planck.js step / ballpit's, {circles} circles",
                     "value": ratio, "limit": f"≥ {PLANCK_OVER_BALLPIT_AT_LEAST}",
                     "met": ratio >= PLANCK_OVER_BALLPIT_AT_LEAST})
    frames = results["sandbox"]["frames"]
    rows.append({"goal": "sandbox page, frames drawn per second with 100 circles moving",
                 "value": frames["drawn_frames_per_s"], "limit": f"≥ {FRAMES_PER_SECOND_AT_LEAST}",
                 "met": frames["drawn_frames_per_s"] >= FRAMES_PER_SECOND_AT_LEAST
                 and frames["animation_frames_per_s"] >= FRAMES_PER_SECOND_AT_LEAST})
    first = results["sandbox"]["first_frame"]["first_draw_ms"]
    rows.append({"goal": "sandbox page, navigation start to the first draw call (worst load)",
                 "value": first["max"], "limit": f"≤ {FIRST_FRAME_MS_AT_MOST:g} ms",
                 "met": first["max"] <= FIRST_FRAME_MS_AT_MOST})
    size = results["sandbox"]["size"]["gzip_9_bytes"]
    rows.append({"goal": "sandbox page's three files, gzip -9", "value": size,
                 "limit": f"≤ {SITE_GZIP_BYTES_AT_MOST:,} bytes",
                 "met": size <= SITE_GZIP_BYTES_AT_MOST})
    return rows


def ms(value):
    return f"{value:.3f}"


def paragraph(text):
    return textwrap.fill(text, width=95, break_long_words=False, break_on_hyphens=False)


def span(entry):
    t = entry["ms_per_step"]
    return f"{ms(t['median'])} ({ms(t['min'])}–{ms(t['max'])})"


def took(load, what):
    return load[f"{what}_end_ms"] - load[f"{what}_start_ms"]


def median_of(loads, key, minus=None):
    return statistics.median(l[key] - (l[minus] if minus else 0) for l in loads)


def render(results):
    m = results["machine"]
    step = results["step"]
    sandbox = results["sandbox"]
    a = results["method"]
    out = [
        paragraph(
            f"Run on {m['date']}: {m['cpu']}, {m['cores']} cores, {m['kernel']}; {m['chromium']}, "
            f"headless, its WebGL {m['webgl_renderer']}; {m['emscripten']}; planck.js "
            f"{m['planck']}. Load average {', '.join(map(str, m['load_average_start']))} as the "
            f"run began and {', '.join(map(str, m['load_average_end']))} as it ended; "
            f"{results['seconds_taken']:.0f} s for the run, builds excluded."),
        "",
        "| Goal | Measured | Goal | |",
        "|---|---|---|---|",
    ]
    for row in results["goals"]:
        value = row["value"]
        if "bytes" in row["limit"]:
            shown = f"{value:,} bytes"
        elif "ms" in row["limit"]:
            shown = f"{value:.0f} ms"
        elif "step" in row["goal"]:
            shown = f"{value:.3f}"
        else:
            shown = f"{value:.1f}"
        out.append(f"| {row['goal']} | {shown} | {row['limit']} | {verdict(row['met'])} |")
    out += [
        "",
        paragraph(
            f"The step, in ms per step: the median of {a['rounds']} rounds of "
            f"{a['repetitions']} timed runs of {a['steps']} steps each (min–max in brackets), "
            f"the end state the hash of every body after the last step; awake bodies and "
            f"contacts (touching ones in brackets) at the end of the last run."),
        "",
        "| Circles (box, px) | native | browser | browser / native | end state, native = browser "
        "| planck.js | planck.js / browser | awake, contacts: ballpit / planck.js |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for circles, world in step["worlds"].items():
        n, w, p = world["native"], world["wasm"], world["planck"]
        state = (f"`{n['states'][0]}` = `{w['states'][0]}`" if world["same_state"]
                 else f"**differ**: {n['states']} / {w['states']}")
        box = world["box_px"]
        out.append(
            f"| {int(circles):,} ({box[0]:,} × {box[1]:,}) | {span(n)} | {span(w)} "
            f"| {world['wasm_over_native']:.3f} | {state} | {span(p)} "
            f"| {world['planck_over_wasm']:.2f} | {w['awake']:,}, {w['contacts']:,} "
            f"({w['touching']:,}) / {p['awake']:,}, {p['contacts']:,} ({p['touching']:,}) |")
    seconds = a["steps"] / 4 / 30
    out += [
        "",
        paragraph(
            f"The same runs by quarter of their steps ({a['steps'] // 4} steps, {seconds:g} s "
            f"of the world's time each): medians in ms per step, and the touching contacts at "
            f"the end of the quarter in the last run."),
        "",
        "| Circles | Quarter | touching: ballpit / planck.js | native | browser | planck.js "
        "| browser / native | planck.js / browser |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for circles, world in step["worlds"].items():
        n, w, p = world["native"], world["wasm"], world["planck"]
        for q in range(len(w["block_ms_per_step"])):
            out.append(
                f"| {int(circles):,} | {q + 1} | {w['block_touching'][q]:,} / "
                f"{p['block_touching'][q]:,} | {ms(n['block_ms_per_step'][q])} "
                f"| {ms(w['block_ms_per_step'][q])} | {ms(p['block_ms_per_step'][q])} "
                f"| {world['wasm_over_native_by_block'][q]:.3f} "
                f"| {world['planck_over_wasm_by_block'][q]:.2f} |")
    f = sandbox["frames"]
    first = sandbox["first_frame"]["first_draw_ms"]
    loads = sandbox["first_frame"]["loads"]
    size = sandbox["size"]
    circles = f["circles_drawn"]
    drawn = f"{circles:g}" if circles is not None else "an unknown number of"
    out += [
        "",
        paragraph(
            f"The sandbox's page, 1024 × 768 CSS px at device scale 1. After {f['clicks']} real "
            f"clicks, one an animation frame, {drawn} circles drawn "
            f"({f['vertices_per_frame']:,} vertices in the last frame: {f['text_vertices']:,} of "
            f"text and {f['vertices_per_circle']} a circle); over {f['seconds']:.2f} s, "
            f"{f['animation_frames_per_s']:.1f} animation frames a second, "
            f"{f['drawn_frames_per_s']:.1f} of them with a draw call, "
            f"{f['draw_calls_per_s']:.1f} draw calls a second; the longest animation frame "
            f"{f['longest_frame_interval_ms']:.1f} ms, the longest time between two draw calls "
            f"{f['longest_gap_between_draws_ms']:.1f} ms."),
        "",
        paragraph(
            f"First draw call after navigation start, {first['runs']} loads in order: "
            + ", ".join(f"{load['first_draw_ms']:.0f}" for load in loads)
            + f" ms (median {first['median']:.0f} ms). Medians of the loads: the page's files "
            f"were in after {median_of(loads, 'response_end_ms'):.0f} ms, its WebAssembly "
            f"compiled and instantiated after {median_of(loads, 'wasm_end_ms'):.0f} ms (in "
            f"{median_of(loads, 'wasm_end_ms', 'wasm_start_ms'):.0f} ms), its WebGL context "
            f"made after {median_of(loads, 'context_end_ms'):.0f} ms; making that context took "
            f"{took(loads[0], 'context'):.0f} ms in the first load of the browser"
            + (f" and a median of {median_of(loads[1:], 'context_end_ms', 'context_start_ms'):.0f}"
               f" ms in the others." if len(loads) > 1 else ".")),
        "",
        paragraph(
            "Size: "
            + ", ".join(f"`{name}` {v['bytes']:,} bytes, {v['gzip_9_bytes']:,} gzipped"
                        for name, v in size["files"].items())
            + f"; {size['gzip_9_bytes']:,} bytes ({size['gzip_9_bytes'] / 1024:.1f} KiB) "
            f"gzipped in all."),
    ]
    return "\n".join(out) + "\n"


def write_doc(doc, text):
    content = doc.read_text()
    if BEGIN in content and END in content:
        head, rest = content.split(BEGIN, 1)
        _, tail = rest.split(END, 1)
        content = f"{head}{BEGIN}\n{text}{END}{tail}"
    else:
        content = content.rstrip("\n") + f"\n\n{BEGIN}\n{text}{END}\n"
    doc.write_text(content)


# -- the run ----------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True, help="the native ballpit_bench_web_step")
    parser.add_argument("--pages", required=True,
                        help="the folder of web_step.{html,js,wasm} and planck_step.{html,js}")
    parser.add_argument("--planck", required=True, help="planck.js's planck.min.js, from npm")
    parser.add_argument("--planck-version", default="unknown")
    parser.add_argument("--site", required=True, help="the site: index.html, .js, .wasm")
    parser.add_argument("--out", required=True, help="the JSON results")
    parser.add_argument("--doc", help="docs/performance.md, whose browser table to rewrite")
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1,
                        help="the core that both steps run on (the last one by default)")
    parser.add_argument("--steps", type=int, default=240)
    parser.add_argument("--warmups", type=int, default=1)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--loads", type=int, default=10)
    parser.add_argument("--clicks", type=int, default=110)
    parser.add_argument("--seconds", type=float, default=5.0)
    args = parser.parse_args()
    started = time.monotonic()

    machine = {
        "date": datetime.date.today().isoformat(),
        "cpu": next((line.split(":", 1)[1].strip() for line in
                     command_line(["lscpu"]).splitlines() if line.startswith("Model name")),
                    platform.processor()),
        "cores": os.cpu_count(),
        "kernel": f"{platform.system()} {platform.release()}",
        "emscripten": emscripten_version(),
        "planck": args.planck_version,
        "load_average_start": load_average(),
    }
    with tempfile.TemporaryDirectory(prefix="ballpit-web-bench-") as folder:
        # The step pages and planck.js, served together from a folder of their own.
        for name in ("web_step.html", "web_step.js", "web_step.wasm", "planck_step.html",
                     "planck_step.js"):
            shutil.copy(pathlib.Path(args.pages) / name, folder)
        shutil.copy(args.planck, pathlib.Path(folder) / "planck.min.js")
        with StaticServer(folder, headers=ISOLATED) as pages, Browser() as chromium:
            machine["chromium"] = command_line([chromium.executable, "--version"]).splitlines()[-1]
            log(f"== the step: native, in the browser, planck.js in the browser (core {args.core})")
            step, failures = step_benchmark(args, chromium, pages)
        # A browser of its own for the page, on every core.
        with StaticServer(args.site) as site, Browser() as chromium:
            log("== the sandbox's page: first frame")
            first = first_frames(args, chromium, site)
            log(f"  first draw call {first['first_draw_ms']}")
            log("== the sandbox's page: 100 circles moving")
            frames = frames_with_circles(args, chromium, site)
            log(f"  {frames}")
            probe = chromium.new_page()
            machine["webgl_renderer"] = webgl_renderer(probe)
            probe.close()
    machine["load_average_end"] = load_average()
    results = {
        "machine": machine,
        "method": {"core": args.core, "steps": args.steps, "warmups": args.warmups,
                   "repetitions": args.repetitions, "rounds": args.rounds,
                   "loads": args.loads, "clicks": args.clicks, "seconds": args.seconds},
        "step": step,
        "sandbox": {"first_frame": first, "frames": frames, "size": site_size(args.site)},
    }
    results["goals"] = goals(results)
    results["seconds_taken"] = time.monotonic() - started
    pathlib.Path(args.out).write_text(json.dumps(results, indent=1) + "\n")
    for row in results["goals"]:
        log(f"  {row['goal']}: {row['value']:.3f} (goal {row['limit']}) "
            f"{'met' if row['met'] else 'MISSED'}")
    if failures:
        for failure in failures:
            print(f"FAILED: the browser's and the native step ended in different states: "
                  f"{failure}", file=sys.stderr)
        return 1
    if args.doc:
        write_doc(pathlib.Path(args.doc), render(results))
    log(f"results in {args.out} ({results['seconds_taken']:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
