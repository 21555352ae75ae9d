"""The browser build's figures in Debian's headless Chromium: the bytes a new player's browser
fetches from a plain static server and from one that gzips every answer; navigation to the
first frame from a fresh profile with the cache off, on this machine's own network and on a
phone's slow 4G, with the part spent creating the canvas's drawing context; the bytes a first
visit fetches until the page's service worker keeps the game, and any file fetched twice; the
same at a second visit, from the copy the page's service worker kept, and the files it
fetched; frames per second against the page's own animation-frame rate; Chromium's CPU per
frame (every process) on the still title and still conquest screens against a bare page that
draws the same frame once and then only runs an animation-frame loop, and during glides
against a bare page that draws the frame in every animation frame (bare_page.html), in turns;
CPU and frames while the page is hidden. Prints a table; exits non-zero when a target is
missed.

Usage: /usr/bin/python3 bench/web/web_bench.py SITE_DIR [--seconds 10] [--hidden-seconds 10]
                                                        [--launches 5] [--rounds 2]
"""

import argparse
import functools
import gzip
import http.server
import io
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "web"))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web"))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "facts"))
import game_facts  # noqa: E402  (the game's facts: the bare page draws the same frame)
import serve  # noqa: E402
from figures_table import print_figures  # noqa: E402
from browser import Browser, wait_until  # noqa: E402

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
# What a visit served from the kept copy still fetches: the host's page, which names the build
# it serves now, and the worker script the browser looks at itself.
LOOK_FOR_A_NEWER_BUILD = {"index.html", "service-worker.js"}

# A phone's slow 4G link as DevTools emulates it: 1.6 Mbit/s down, 750 kbit/s up, 150 ms of
# round trip. Throughputs in bytes per second.
SLOW_4G = {"offline": False, "latency": 150, "downloadThroughput": 1_600_000 / 8,
           "uploadThroughput": 750_000 / 8}

# Put into the page before its own scripts: adds up the time the page spends in getContext,
# where a canvas's WebGL or 2D context is created (in software here, about 2 s on a cold
# start; a phone's GPU takes milliseconds).
CONTEXT_TIMER = """
window.contextCreationMs = 0;
const getContext = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function () {
  const started = performance.now();
  try {
    return getContext.apply(this, arguments);
  } finally {
    window.contextCreationMs += performance.now() - started;
  }
};
"""

# The bytes of every answer's body as it came over the network (compressed where the server
# compressed it): the page's own and every file it fetched.
BYTES_FETCHED = """
return performance.getEntriesByType('navigation').concat(
    performance.getEntriesByType('resource')).reduce((sum, e) => sum + e.encodedBodySize, 0);
"""


class _GzipHandler(serve._GameFolderHandler):  # pylint: disable=protected-access
    """A host that gzips every answer on the fly (but files that are gzip files already), as
    many do: without a length of the unpacked body, as such servers send it."""

    def send_head(self):
        path = self.translate_path(self.path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts or path.endswith(".gz") or not os.path.isfile(path):
            return super().send_head()
        with open(path, "rb") as file:
            body = gzip.compress(file.read(), compresslevel=6, mtime=0)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


def start_bare_page_server():
    """The bare reference page, the game's six images and the facts of its conquest frame,
    served from a folder of their own; the server and the folder (to remove)."""
    folder = tempfile.mkdtemp(prefix="quillmoor-bare-page-")
    shutil.copy(os.path.join(here, "bare_page.html"), folder)
    with open(os.path.join(folder, "facts.json"), "w", encoding="utf-8") as facts:
        json.dump({"tile": game_facts.TILE, "gridLeft": game_facts.GRID_LEFT,
                   "map": game_facts.MAP, "start": game_facts.START}, facts)
    shutil.copytree(os.path.join(here, "..", "..", "01_Images"), os.path.join(folder, "01_Images"))
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(_QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, folder


def start_gzip_server(folder):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(_GzipHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def cold_start(url, network=None):
    """The game opened by a new player: a fresh profile, the cache off. Returns navigation to
    the first frame (ms), the part of it spent creating drawing contexts (ms), and the bytes
    fetched by then."""
    browser = Browser()
    try:
        browser.cdp("Network.enable")
        browser.cdp("Network.setCacheDisabled", {"cacheDisabled": True})
        if network:
            browser.cdp("Network.emulateNetworkConditions", network)
        browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": CONTEXT_TIMER})
        browser.open(url)
        if not wait_until(lambda: browser.js("return window.Module && Module.firstFrameAt"), 60):
            raise RuntimeError(f"no first frame within 60 s at {url}")
        first_frame, context = browser.js("return [Module.firstFrameAt, contextCreationMs]")
        return first_frame, context, browser.js(BYTES_FETCHED)
    finally:
        browser.quit()


class _CountingHandler(serve._GameFolderHandler):  # pylint: disable=protected-access
    """The game's server, keeping each file it sent and its bytes in `sent`."""

    sent = []

    def copyfile(self, source, outputfile):
        body = source.read()
        self.sent.append((self.path.split("?")[0].rsplit("/", 1)[-1], len(body)))
        outputfile.write(body)


def keep_at_a_first_visit(browser, url):
    """Opens the game in a browser with a fresh profile and waits until its service worker
    keeps it."""
    browser.open(url)
    if not wait_until(lambda: browser.js("return Module.offline") == "ready", 60):
        raise RuntimeError(f"no offline copy kept within 60 s at {url}")


def first_visit(url):
    """A new player's first visit, until the page's service worker keeps the game: the files
    the server sent meanwhile ([(name, bytes)])."""
    browser = Browser()
    try:
        _CountingHandler.sent.clear()
        keep_at_a_first_visit(browser, url)
        return list(_CountingHandler.sent)
    finally:
        browser.quit()


def second_visit(url, network=None):
    """The game opened again in a profile that played it once: a first visit, the tab left,
    then the page opened anew, on the network given. Returns navigation to the first frame
    (ms), and the files the server sent for the second visit ([(name, bytes)])."""
    browser = Browser()
    try:
        keep_at_a_first_visit(browser, url)
        browser.open("about:blank")
        browser.cdp("Network.enable")
        if network:
            browser.cdp("Network.emulateNetworkConditions", network)
        _CountingHandler.sent.clear()
        browser.open(url)
        if not wait_until(lambda: browser.js("return window.Module && Module.firstFrameAt"), 60):
            raise RuntimeError(f"no first frame within 60 s at {url}")
        first_frame = browser.js("return Module.firstFrameAt")
        # The page's look for a newer build (the host's page), which goes on after the first
        # frame.
        wait_until(lambda: browser.js("return Module.offline") == "ready" and
                   any(name == "index.html" for name, _ in _CountingHandler.sent), 10)
        return first_frame, list(_CountingHandler.sent)
    finally:
        browser.quit()


def process_tree(root_pid):
    """Every descendant of root_pid, by the kind Chromium gives it (--type=...)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat", encoding="ascii") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    kinds = {}
    pending = list(children.get(root_pid, []))
    while pending:
        pid = pending.pop()
        pending.extend(children.get(pid, []))
        try:
            # Chromium rewrites its helpers' command lines into one space-separated string.
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                arguments = cmdline.read().decode(errors="replace").replace("\0", " ").split()
        except OSError:
            continue
        if not arguments:
            # A helper that has exited but is not yet reaped (a zombie) has no command line,
            # and no CPU left to spend.
            continue
        kind = next((a.split("=", 1)[1] for a in arguments if a.startswith("--type=")),
                    "browser" if "chromium" in arguments[0] else "other")
        kinds.setdefault(kind, []).append(pid)
    return kinds


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime + stime
        except (OSError, ValueError, IndexError):
            pass
    return total / TICKS_PER_SECOND


def measure(browser, seconds, frames="Module.framesShown", during=None):
    """Frames (the game's, or what `frames` counts), page animation frames and CPU per process
    kind over `seconds`; `during` is called again and again meanwhile, if given."""
    browser.js("window.benchFrames = 0;"
               "(function tick() { benchFrames++; requestAnimationFrame(tick); })();")
    kinds = process_tree(browser.driver.service.process.pid)
    cpu_before = {kind: cpu_seconds(pids) for kind, pids in kinds.items()}
    counts = f"return [{frames}, benchFrames]"
    game_before, page_before = browser.js(counts)
    started = time.monotonic()
    while during and time.monotonic() < started + seconds:
        during()
    time.sleep(max(0.0, started + seconds - time.monotonic()))  # the stretch measured
    game_after, page_after = browser.js(counts)
    elapsed = time.monotonic() - started
    cpu = {kind: cpu_seconds(pids) - cpu_before[kind] for kind, pids in kinds.items()}
    return game_after - game_before, page_after - page_before, elapsed, cpu


class Gliding:
    """Taps Right and Left in turns, one key each call, held three frames' time: the
    protagonist glides from cell to cell and back, a new glide queued before the last ends."""

    def __init__(self, browser):
        self.browser = browser
        self.right = True

    def __call__(self):
        code = "ArrowRight" if self.right else "ArrowLeft"
        self.right = not self.right
        # The sleeps pace the taps, the load measured; no step of the game is waited for.
        self.browser.key(code, True)
        time.sleep(0.05)
        self.browser.key(code, False)
        time.sleep(0.05)


def game_on(browser, url, screen):
    """The game opened afresh and brought to `screen` (title or conquest); its canvas's box."""
    browser.open(url)
    if not wait_until(browser.frames_shown, 60):
        raise RuntimeError(f"no frame within 60 s at {url}")
    if screen == "conquest":
        # The title switches to it in the frame that reads the Return press, and every frame
        # measured comes after the one that read Return let go.
        if not browser.press("Enter"):
            raise RuntimeError("no frame read Return and its release")
    # Not a wait for a step: the page's start (compiling, decoding the images) is left out of
    # the figures, as the bare page's is.
    time.sleep(1)
    return browser.box("#canvas")


def bare_page_on(browser, url, screen, draw, box):
    """The bare page drawing `screen` once or every frame, its canvas where the game's was."""
    left, top, width, height = box
    browser.open(f"{url}?screen={screen}&draw={draw}&left={left}&top={top}"
                 f"&width={width}&height={height}")
    # As long as the game's own page is given for its first frame.
    if not wait_until(lambda: browser.js("return window.drawn || window.failed"), 60):
        raise RuntimeError("the bare page drew no frame within 60 s")
    if not browser.js("return window.drawn"):
        raise RuntimeError(f"the bare page could not draw: {browser.js('return window.failed')}")
    time.sleep(1)
    return browser.js("return window.drawnWith")


def still_and_glide_figures(url, bare_url, seconds, rounds, row):
    """The game and the bare pages in turns, each stretch in a freshly opened page of one
    Chromium: the still title, the still conquest screen, and glides. Adds the rows."""
    cases = [("still title", "title", "once", False),
             ("still conquest screen", "conquest", "once", False),
             ("glides", "conquest", "every", True)]
    totals = {(case[0], who): [0, 0, 0.0, 0.0] for case in cases for who in ("game", "page")}
    # The same CPU by process kind (renderer, gpu-process, browser): where a difference lies.
    by_kind = {key: {} for key in totals}
    # How the bare page drew: with WebGL, or (a browser that gives it none, as a starved one
    # whose GPU process was given up can) in a plain 2D canvas, as the game then draws too.
    drawn_with = set()
    browser = Browser()
    try:
        for _ in range(rounds):
            for name, screen, draw, glide in cases:
                box = game_on(browser, url, screen)
                during = Gliding(browser) if glide else None
                frames, page_frames, elapsed, cpu = measure(browser, seconds, during=during)
                totals[(name, "game")] = [a + b for a, b in zip(
                    totals[(name, "game")], [frames, page_frames, elapsed, sum(cpu.values())])]
                add_by_kind(by_kind[(name, "game")], cpu)
                drawn_with.add(bare_page_on(browser, bare_url, screen, draw, box))
                during = Gliding(browser) if glide else None
                frames, page_frames, elapsed, cpu = measure(browser, seconds, "pageFrames",
                                                            during)
                totals[(name, "page")] = [a + b for a, b in zip(
                    totals[(name, "page")], [frames, page_frames, elapsed, sum(cpu.values())])]
                add_by_kind(by_kind[(name, "page")], cpu)
    finally:
        browser.quit()
    row("bare page drew with", " and ".join(sorted(drawn_with)))
    for name, _, draw, glide in cases:
        game_frames, game_page_frames, game_elapsed, game_cpu = totals[(name, "game")]
        page_frames, _, page_elapsed, page_cpu = totals[(name, "page")]
        fps, page_fps = game_frames / game_elapsed, game_page_frames / game_elapsed
        row(f"{name}: frames per second, game / its page's animation frames",
            f"{fps:.2f} / {page_fps:.2f}", "equal ± 0.1", abs(fps - page_fps) <= 0.1)
        game_per_frame = 1000 * game_cpu / max(game_frames, 1)
        page_per_frame = 1000 * page_cpu / max(page_frames, 1)
        reference = "drawing every frame" if draw == "every" else "drawing once"
        row(f"{name}: CPU per frame, all of Chromium, game (ms)", f"{game_per_frame:.3f}")
        row(f"{name}: CPU per frame, all of Chromium, bare page {reference} (ms)",
            f"{page_per_frame:.3f}")
        # Still screens: at most half again the cost of a page that drew its frame once.
        limit = 1.1 if glide else 1.5
        ratio = game_per_frame / max(page_per_frame, 1e-9)
        row(f"{name}: game / bare page", f"{ratio:.3f}", f"≤ {limit}", ratio <= limit)
        for kind in sorted(set(by_kind[(name, "game")]) | set(by_kind[(name, "page")])):
            game_kind = 1000 * by_kind[(name, "game")].get(kind, 0) / max(game_frames, 1)
            page_kind = 1000 * by_kind[(name, "page")].get(kind, 0) / max(page_frames, 1)
            row(f"{name}: CPU per frame, {kind}, game / bare page (ms)",
                f"{game_kind:.3f} / {page_kind:.3f}")


def add_by_kind(sums, cpu):
    for kind, seconds in cpu.items():
        sums[kind] = sums.get(kind, 0.0) + seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--hidden-seconds", type=float, default=10)
    parser.add_argument("--launches", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=2)
    arguments = parser.parse_args()

    server, _ = serve.start_server(arguments.site, handler=_CountingHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    gzip_server = start_gzip_server(arguments.site)
    gzip_url = f"http://127.0.0.1:{gzip_server.server_address[1]}/index.html"
    bare_server, bare_folder = start_bare_page_server()
    bare_url = f"http://127.0.0.1:{bare_server.server_address[1]}/bare_page.html"
    rows = []
    missed = []

    def row(figure, value, target="", met=True):
        rows.append((figure, value, target))
        if not met:
            missed.append(figure)

    # Both networks in turns, so that a busy spell on the machine falls on both.
    launches = {"unthrottled": [], "slow 4G": []}
    for _ in range(arguments.launches):
        launches["unthrottled"].append(cold_start(url))
        launches["slow 4G"].append(cold_start(url, SLOW_4G))
    plain_bytes = launches["unthrottled"][0][2]
    gzip_bytes = cold_start(gzip_url)[2]
    row("bytes fetched, plain static server", f"{plain_bytes}", "≤ 600000",
        plain_bytes <= 600_000)
    row("bytes fetched, server gzipping every answer", f"{gzip_bytes}", "≤ 450000",
        gzip_bytes <= 450_000)
    first_frame = {}
    for network, runs in launches.items():
        first_frame[network] = statistics.median(run[0] for run in runs)
        context = statistics.median(run[1] for run in runs)
        row(f"first frame, fresh profile, cache off, {network} (ms, median of "
            f"{arguments.launches})", f"{first_frame[network]:.0f}")
        row(f"  of which creating the drawing context, {network} (ms)", f"{context:.0f}")
    network_cost = first_frame["slow 4G"] - first_frame["unthrottled"]
    row("first frame, slow 4G later than unthrottled (ms)", f"{network_cost:.0f}", "≤ 3500",
        network_cost <= 3500)

    # The first visit's bytes, the page's download and the worker's keeping it together.
    sent = first_visit(url)
    game_files = [name for name, _ in sent if name != "service-worker.js"]
    row("bytes the server sent at a first visit, until the game is kept offline",
        f"{sum(size for _, size in sent)}")
    twice = sorted({name for name in game_files if game_files.count(name) > 1})
    row("files the server sent twice at a first visit", ", ".join(twice) or "none", "none",
        not twice)

    # The second visit, from the copy the first one kept.
    visits = {"unthrottled": [], "slow 4G": []}
    for _ in range(arguments.launches):
        visits["unthrottled"].append(second_visit(url))
        visits["slow 4G"].append(second_visit(url, SLOW_4G))
    second_frame = {}
    for network, runs in visits.items():
        second_frame[network] = statistics.median(run[0] for run in runs)
        row(f"first frame, second visit, kept copy, {network} (ms, median of "
            f"{arguments.launches})", f"{second_frame[network]:.0f}")
    network_cost = second_frame["slow 4G"] - second_frame["unthrottled"]
    row("first frame, second visit, slow 4G later than unthrottled (ms)", f"{network_cost:.0f}",
        "≤ 500", network_cost <= 500)
    sent = [file for run in visits["unthrottled"] + visits["slow 4G"] for file in run[1]]
    game_files = [file for file in sent if file[0] not in LOOK_FOR_A_NEWER_BUILD]
    row("files the server sent at a second visit, all runs (bytes)",
        ", ".join(sorted({f"{name} {size}" for name, size in sent})) or "none")
    row("game files fetched at a second visit (bytes, all runs)",
        f"{sum(size for _, size in game_files)}", "0", not game_files)

    try:
        still_and_glide_figures(url, bare_url, arguments.seconds, arguments.rounds, row)
    finally:
        bare_server.shutdown()
        shutil.rmtree(bare_folder, ignore_errors=True)

    browser = Browser()
    try:
        # The still conquest screen, as in the desktop benchmark.
        game_on(browser, url, "conquest")
        frames, page_frames, elapsed, cpu = measure(browser, arguments.seconds)
        fps, page_fps = frames / elapsed, page_frames / elapsed
        row("frames per second (game)", f"{fps:.2f}", "page's rate ± 0.1",
            abs(fps - page_fps) <= 0.1)
        row("animation frames per second (page)", f"{page_fps:.2f}")
        for kind in ["renderer", "gpu-process", "browser"]:
            per_frame = 1000 * cpu.get(kind, 0) / max(frames, 1)
            row(f"CPU per frame, {kind} (ms)", f"{per_frame:.3f}")
        row("CPU of the renderer (% of one core)", f"{100 * cpu.get('renderer', 0) / elapsed:.1f}")

        browser.set_minimised(True)
        # Hidden, the page gets no animation frame: the game stands in its frame wait (or,
        # where the frame came, asleep in its pause) from the moment the page says so.
        if not wait_until(lambda: browser.js("return document.visibilityState") == "hidden",
                          10):
            raise RuntimeError("the page never said it was hidden")
        # Not a wait for the game (no frame can come now): Chromium's own work of hiding the
        # window would count as the hidden page's CPU.
        time.sleep(1)
        hidden_frames, _, hidden_elapsed, hidden_cpu = measure(browser,
                                                               arguments.hidden_seconds)
        browser.set_minimised(False)
        row("frames while hidden", f"{hidden_frames}", "0", hidden_frames == 0)
        hidden_share = 100 * hidden_cpu.get("renderer", 0) / hidden_elapsed
        row("CPU while hidden, renderer (% of one core)", f"{hidden_share:.2f}", "< 0.5",
            hidden_share < 0.5)
        all_share = 100 * sum(hidden_cpu.values()) / hidden_elapsed
        row("CPU while hidden, all of Chromium (% of one core)", f"{all_share:.2f}")
    finally:
        browser.quit()
        server.shutdown()
        gzip_server.shutdown()

    for name in sorted(os.listdir(arguments.site)):
        with open(os.path.join(arguments.site, name), "rb") as file:
            content = file.read()
        packed = len(gzip.compress(content, compresslevel=9))
        row(f"file in the site: {name} (bytes, as is / gzip -9)", f"{len(content)} / {packed}")

    return print_figures("figure", rows, missed)


if __name__ == "__main__":
    sys.exit(main())
