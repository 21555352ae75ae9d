"""The browser build's figures in Debian's headless Chromium: frames per second against the
page's own animation-frame rate, CPU per frame of the browser's processes, navigation to the
first frame, CPU and frames while the page is hidden, and the bytes a player downloads.
Prints a table; exits non-zero when a target is missed.

Usage: /usr/bin/python3 bench/web/web_bench.py SITE_DIR [--seconds 10] [--hidden-seconds 10]
                                                        [--launches 5]
"""

import argparse
import gzip
import os
import statistics
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "web"))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web"))
import serve  # noqa: E402
from browser import Browser, wait_until  # noqa: E402

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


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


def measure(browser, seconds):
    """Game frames, page animation frames and CPU per process kind over `seconds`."""
    browser.js("window.pageFrames = 0;"
               "(function tick() { pageFrames++; requestAnimationFrame(tick); })();")
    kinds = process_tree(browser.driver.service.process.pid)
    cpu_before = {kind: cpu_seconds(pids) for kind, pids in kinds.items()}
    game_before, page_before = browser.js("return [Module.framesShown, pageFrames]")
    started = time.monotonic()
    time.sleep(seconds)
    game_after, page_after = browser.js("return [Module.framesShown, pageFrames]")
    elapsed = time.monotonic() - started
    cpu = {kind: cpu_seconds(pids) - cpu_before[kind] for kind, pids in kinds.items()}
    return game_after - game_before, page_after - page_before, elapsed, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--hidden-seconds", type=float, default=10)
    parser.add_argument("--launches", type=int, default=5)
    arguments = parser.parse_args()

    server, _ = serve.start_server(arguments.site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    browser = Browser()
    rows = []
    missed = []

    def row(figure, value, target="", met=True):
        rows.append((figure, value, target))
        if not met:
            missed.append(figure)

    try:
        first_frames = []
        for _ in range(arguments.launches):
            browser.open(url)
            wait_until(lambda: browser.js("return window.Module && Module.firstFrameAt"), 30)
            first_frames.append(browser.js("return Module.firstFrameAt"))
        first_frame = statistics.median(first_frames)

        # The conquest screen, as in the desktop benchmark.
        browser.press("Enter")
        time.sleep(1)
        frames, page_frames, elapsed, cpu = measure(browser, arguments.seconds)
        fps, page_fps = frames / elapsed, page_frames / elapsed
        row("frames per second (game)", f"{fps:.2f}", "page's rate ± 0.1",
            abs(fps - page_fps) <= 0.1)
        row("animation frames per second (page)", f"{page_fps:.2f}")
        for kind in ["renderer", "gpu-process", "browser"]:
            per_frame = 1000 * cpu.get(kind, 0) / max(frames, 1)
            row(f"CPU per frame, {kind} (ms)", f"{per_frame:.3f}")
        row("CPU of the renderer (% of one core)", f"{100 * cpu.get('renderer', 0) / elapsed:.1f}")
        row(f"navigation to first frame (ms), median of {arguments.launches}",
            f"{first_frame:.0f}", "≤ 1000", first_frame <= 1000)

        browser.set_minimised(True)
        wait_until(lambda: browser.js("return document.visibilityState") == "hidden", 5)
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

    total_plain = total_gzip = 0
    for name in sorted(os.listdir(arguments.site)):
        with open(os.path.join(arguments.site, name), "rb") as file:
            content = file.read()
        packed = len(gzip.compress(content, compresslevel=9))
        total_plain += len(content)
        total_gzip += packed
        row(f"download: {name} (bytes, plain / gzip -9)", f"{len(content)} / {packed}")
    row("download: all files (bytes, plain / gzip -9)", f"{total_plain} / {total_gzip}",
        "gzip ≤ 1 MB", total_gzip <= 1_000_000)

    width = max(len(r[0]) for r in rows)
    print(f"| {'figure'.ljust(width)} | value | target |")
    print(f"| {'-' * width} | ---: | --- |")
    for figure, value, target in rows:
        print(f"| {figure.ljust(width)} | {value} | {target} |")
    if missed:
        print("missed: " + "; ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
