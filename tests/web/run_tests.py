"""The browser suite: the packed web game served from 127.0.0.1 and played in headless
Chromium as a person would, its canvas compared pixel for pixel with frames composed from
the six images. Prints PASS or FAIL per case and a closing "web: N passed, N failed" line;
exits non-zero when a case fails.

Usage: /usr/bin/python3 tests/web/run_tests.py --site DIR --frame-check TOOL --images DIR
           --artifacts DIR
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import traceback
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve  # noqa: E402  (the same server scripts/play-web.sh uses)

from browser import Browser, wait_until  # noqa: E402

# Where the protagonist stands: on entry, and one tile to the right; the glide's frames between.
START = (360, 0)
ONE_RIGHT = (420, 0)
GLIDE_RIGHT_X = [410, 415, 418, 419]
GLIDE_LEFT_X = [370, 365, 362, 361]
GLIDE_ATTEMPTS = 6
# Frames appear within seconds on a busy machine; a hold outlasts several frames.
SHOW_TIMEOUT = 15
HOLD = 0.1


class FrameChecker:
    """The frame checker tool, kept running: one request and one answer a line."""

    def __init__(self, tool, images):
        self.process = subprocess.Popen([tool, images], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def check(self, screenshot, screen, position=None):
        request = f"{screenshot} {screen}"
        if position:
            request += f" {position[0]} {position[1]}"
        self.process.stdin.write(request + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer.startswith("error"):
            raise RuntimeError(f"frame check failed: {answer}")
        return answer == "same", answer

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


class Case:
    """What a case needs: the browser, the page's address, the frame checks."""

    def __init__(self, name, browser, url, checker, artifacts, site):
        self.name = name
        self.site = site  # the served folder on disk
        self.browser = browser
        self.url = url
        self.checker = checker
        self.folder = os.path.join(artifacts, name)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def screenshot_path(self, label):
        return os.path.join(self.folder, f"{label}.png")

    def shows(self, screen, position=None, in_a_row=3, timeout=SHOW_TIMEOUT):
        """Waits until `in_a_row` screenshots in a row are exactly the expected frame, so
        that a screen caught in passing does not count; fails with the last difference."""
        label = screen if position is None else f"{screen}-{position[0]}-{position[1]}"
        path = self.screenshot_path(label)
        seen = 0
        answer = ""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.browser.canvas_screenshot(path)
            same, answer = self.checker.check(path, screen, position)
            seen = seen + 1 if same else 0
            if seen == in_a_row:
                return
            time.sleep(0.05)
        raise AssertionError(f"expected the {label} frame; {answer} (see {path})")

    def plays(self, steps):
        """Presses each step's key as a person would, then waits for the step's frame."""
        for code, *expected in steps:
            self.browser.press(code, HOLD)
            self.shows(*expected)

    def drawing_context(self):
        """Which context the game draws the canvas with: asking a canvas for a context of
        another kind than its own gives null and changes nothing."""
        return self.browser.js(
            "const c = document.getElementById('canvas');"
            "return c.getContext('2d') ? '2d' : c.getContext('webgl') ? 'webgl' :"
            " c.getContext('webgl2') ? 'webgl2' : 'none';")

    def frames_stand_still(self, seconds, what):
        """Checks that the page's frame count does not move for `seconds`; returns it."""
        before = self.browser.frames_shown()
        time.sleep(seconds)
        after = self.browser.frames_shown()
        check(after == before, what, f"{after - before} frames")
        return after

    def open_game(self, url=None):
        self.browser.set_minimised(False)
        self.browser.open(url or self.url)
        frames = wait_until(self.browser.frames_shown, SHOW_TIMEOUT)
        check(frames > 0, "the game shows frames after the page opens", frames)

    def glide_frame(self, path, glide):
        """The position in the glide that a screenshot shows, or None."""
        for x in glide:
            if self.checker.check(path, "conquest", (x, 0))[0]:
                return x
        return None


def check(condition, what, got):
    if not condition:
        raise AssertionError(f"expected {what}; got {got!r}")


CASES = []


def case(function):
    CASES.append(function)
    return function


# --- The cases ---------------------------------------------------------------------------

@case
def title_frame_in_a_960_by_540_canvas(c):
    c.open_game()
    c.shows("title")
    page = c.browser.js("const c = document.getElementById('canvas');"
                        "return [document.title, c.width, c.height, c.clientWidth,"
                        " c.clientHeight, getComputedStyle(c).imageRendering,"
                        " document.activeElement === c];")
    check(page == ["Quillmoor", 960, 540, 960, 540, "pixelated", True],
          "title Quillmoor, a 960 x 540 canvas shown at 960 x 540, never smoothed, with the "
          "keyboard", page)
    check(c.drawing_context() == "webgl", "the game drawing with WebGL", c.drawing_context())
    c.browser.page_screenshot(os.path.join(c.folder, "page.png"))


@case
def return_then_right_then_round_the_cycle(c):
    c.open_game()
    c.shows("title")
    c.plays([
        ("Enter", "conquest", START),
        ("ArrowRight", "conquest", ONE_RIGHT),
        ("Enter", "terminal"),
        # The keypad's Enter is Return too.
        ("NumpadEnter", "title"),
        ("Enter", "conquest", START),
    ])


@case
def held_return_switches_once(c):
    c.open_game()
    c.shows("title")
    c.browser.key("Enter", True)
    c.shows("conquest", START)
    # The browser repeats a held key's keyDown: still the one press.
    for _ in range(10):
        c.browser.repeat_key("Enter")
        time.sleep(0.05)
    c.shows("conquest", START, in_a_row=10)
    c.browser.key("Enter", False)
    c.shows("conquest", START)


@case
def arrow_keys_do_not_scroll_the_page(c):
    c.open_game()
    c.browser.js("window.arrowDefaults = [];"
                 "window.addEventListener('keydown', e => arrowDefaults.push(e.defaultPrevented));")
    for code in ["ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft"]:
        c.browser.press(code, 0.02)
    prevented = c.browser.js("return window.arrowDefaults")
    check(prevented == [True] * 4, "every arrow key's default action (scrolling) prevented",
          prevented)


@case
def software_renderer_frames_are_exact_too(c):
    c.open_game(c.url + "?renderer=software")
    c.shows("title")
    check(c.drawing_context() == "2d", "the game drawing into a 2D canvas", c.drawing_context())
    c.plays([("Enter", "conquest", START)])


@case
def hidden_mid_glide_no_frame_runs_and_the_glide_resumes(c):
    # The software renderer: its canvas can be read while the page is hidden.
    c.open_game(c.url + "?renderer=software")
    c.plays([("Enter", "conquest", START)])
    # A glide lasts a few frames and hiding the page takes a few round trips: on a busy
    # machine the glide may be over first. Then the next glide, back the other way, tries again.
    for attempt in range(GLIDE_ATTEMPTS):
        rightwards = attempt % 2 == 0
        code, glide, target = (("ArrowRight", GLIDE_RIGHT_X, ONE_RIGHT) if rightwards else
                               ("ArrowLeft", GLIDE_LEFT_X, START))
        # The press must be seen by a frame before the page hides: hiding, like any loss of
        # the keyboard, lets go of every key.
        pressed_at = c.browser.frames_shown()
        c.browser.key(code, True)
        wait_until(lambda: c.browser.frames_shown() >= pressed_at + 2, 5, poll=0.002)
        c.browser.key(code, False)
        c.browser.set_minimised(True)
        try:
            hidden = wait_until(
                lambda: c.browser.js("return document.visibilityState") == "hidden", 5)
            check(hidden, "the page hidden once its window is minimised", hidden)
            after = c.frames_stand_still(1.0, "no frame while the page is hidden")
            # What the page holds while hidden is the frame the game stopped at.
            stopped = c.screenshot_path(f"while-hidden-{attempt}")
            c.browser.read_2d_canvas(stopped)
            x = c.glide_frame(stopped, glide)
        finally:
            c.browser.set_minimised(False)
        c.shows("conquest", target)
        check(c.browser.frames_shown() > after, "frames again once the page is visible",
              c.browser.frames_shown())
        if x is not None:
            return
    raise AssertionError(f"the page was never hidden mid-glide in {GLIDE_ATTEMPTS} glides "
                         f"(see {c.folder})")


@case
def canvas_without_the_keyboard_no_frame_runs_until_clicked(c):
    c.open_game()
    c.plays([("Enter", "conquest", START)])
    c.browser.js("document.getElementById('canvas').blur()")
    time.sleep(0.2)
    after = c.frames_stand_still(1.0, "no frame while the canvas has not the keyboard")
    box = c.browser.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                       "return [r.x + r.width / 2, r.y + r.height / 2];")
    for kind in ["mousePressed", "mouseReleased"]:
        c.browser.cdp("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})
    resumed = wait_until(lambda: c.browser.frames_shown() > after, 5)
    check(resumed, "frames again once the canvas is clicked", c.browser.frames_shown())
    c.plays([("ArrowRight", "conquest", ONE_RIGHT)])


@case
def second_tab_refused(c):
    c.open_game()
    c.shows("title")
    first = c.browser.driver.current_window_handle
    c.browser.new_tab()
    try:
        c.browser.open(c.url)
        status = wait_until(c.browser.exit_status, SHOW_TIMEOUT)
        check(status == -1, "exit status -1 in the second tab", status)
        check(c.browser.frames_shown() == 0, "no frame drawn in the second tab",
              c.browser.frames_shown())
        message = c.browser.message()
        check("already open in another tab" in message, "the page saying so", message)
    finally:
        c.browser.driver.close()
        c.browser.driver.switch_to.window(first)
    c.plays([("Enter", "conquest", START)])


@case
def escape_ends_the_game_with_status_zero(c):
    c.open_game()
    c.shows("title")
    c.browser.press("Escape", HOLD)
    wait_until(lambda: c.browser.exit_status() is not None, SHOW_TIMEOUT)
    check(c.browser.exit_status() == 0, "exit status 0", c.browser.exit_status())
    message = c.browser.message()
    check("ended" in message and "Reload" in message,
          "the page saying the game has ended and that reloading starts it again", message)
    c.frames_stand_still(0.5, "no frame after the end")


@case
def broken_title_image_is_black_and_the_game_runs_on(c):
    c.open_game(c.url.replace("/index.html", "/broken-title/index.html"))
    c.shows("black")
    c.plays([("Enter", "conquest", START)])


@case
def opened_from_a_file_the_page_says_to_serve_it(c):
    c.browser.open("file://" + os.path.join(c.site, "index.html"))
    message = wait_until(lambda: "http" in c.browser.message() and c.browser.message(), 10)
    check(message and "serve" in message, "the page asking to serve the folder over http",
          c.browser.message())


@case
def download_shows_the_bytes_so_far_of_the_total(c):
    # Slow enough that the page's download takes a few seconds.
    c.browser.cdp("Network.enable")
    c.browser.cdp("Network.emulateNetworkConditions", {
        "offline": False, "latency": 50, "downloadThroughput": 200_000,
        "uploadThroughput": 200_000})
    # Every text the message line takes, kept by the page from its first moment.
    recorder = c.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.messageLines = [];
        new MutationObserver(() => {
          const message = document.getElementById('message');
          if (message && message.textContent !== messageLines[messageLines.length - 1]) {
            messageLines.push(message.textContent);
          }
        }).observe(document, {subtree: true, childList: true, characterData: true});"""})
    try:
        c.open_game()
    finally:
        c.browser.cdp("Page.removeScriptToEvaluateOnNewDocument", recorder)
        c.browser.cdp("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    lines = c.browser.js("return messageLines")
    fetched = ["quillmoor.js.gz", "quillmoor.wasm.gz", "quillmoor.data"]
    total = round(sum(os.path.getsize(os.path.join(c.site, name)) for name in fetched) / 1000)
    # Until every file's length is known, a line gives only the bytes so far.
    progress = [re.fullmatch(r"Downloading Quillmoor: ([\d,]+) of ([\d,]+) kB", line)
                for line in lines]
    counts = sorted(tuple(int(n.replace(",", "")) for n in match.groups())
                    for match in progress if match)
    check(len(counts) >= 3 and counts[0][0] < total / 2,
          "several progress lines, the first well short of the total", counts)
    check(counts[-1] == (total, total),
          f"the last line at the total, {total} kB of the compressed copies and the images",
          counts[-1] if counts else None)
    check(not c.browser.message().startswith("Downloading"),
          "the page's own line once the game runs", c.browser.message())
    c.shows("title")


@case
def without_the_compressed_copies_the_plain_files_are_fetched(c):
    c.open_game(c.url.replace("/index.html", "/plain-only/index.html"))
    c.shows("title")
    # By the page's own download (fetch), not by the game's own loading (script, XHR).
    fetched = c.browser.js("return performance.getEntriesByType('resource')"
                           ".map(e => [e.name.split('/').pop(), e.initiatorType])")
    expected = [[name, "fetch"] for name in ["quillmoor.data", "quillmoor.js", "quillmoor.wasm"]]
    check(sorted(fetched) == expected, "the plain files, fetched by the page", fetched)
    c.plays([("Enter", "conquest", START)])


# --- Running them ------------------------------------------------------------------------

def break_title_image(site, folder):
    """A copy of the site whose data file holds a title image that is no PNG at all."""
    shutil.copytree(site, folder)
    with open(os.path.join(folder, "quillmoor.js"), encoding="utf-8") as script:
        package = json.loads(re.search(r"loadPackage\((\{.*?\})\)", script.read()).group(1))
    entry = next(f for f in package["files"] if f["filename"].endswith("/title_back.png"))
    with open(os.path.join(folder, "quillmoor.data"), "r+b") as data:
        data.seek(entry["start"])
        data.write(b"\0" * (entry["end"] - entry["start"]))


def drop_compressed_copies(site, folder):
    """A copy of the site as a host would have it that was given only the plain files."""
    shutil.copytree(site, folder, ignore=shutil.ignore_patterns("*.gz"))


def serve_site(root):
    """Serves root from a server of our own, and checks that it is ours that answers."""
    server, token = serve.start_server(root)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/site/index.html"
    with urllib.request.urlopen(url, timeout=10) as answer:
        if answer.headers.get(serve.TOKEN_HEADER) != token:
            raise RuntimeError(f"another server answers on {url}")
    return server, url


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--frame-check", required=True)
    parser.add_argument("--images", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("cases", nargs="*", help="run only these cases")
    arguments = parser.parse_args()

    shutil.rmtree(arguments.artifacts, ignore_errors=True)
    served = os.path.join(arguments.artifacts, "served")
    shutil.copytree(arguments.site, os.path.join(served, "site"))
    break_title_image(arguments.site, os.path.join(served, "site", "broken-title"))
    drop_compressed_copies(arguments.site, os.path.join(served, "site", "plain-only"))
    server, url = serve_site(served)
    checker = FrameChecker(arguments.frame_check, arguments.images)
    browser = Browser()
    passed = failed = 0
    try:
        for function in CASES:
            name = function.__name__
            if arguments.cases and name not in arguments.cases:
                continue
            started = time.monotonic()
            try:
                function(Case(name, browser, url, checker,
                              os.path.join(arguments.artifacts, "cases"),
                              os.path.join(served, "site")))
                print(f"PASS  {name} ({time.monotonic() - started:.1f} s)", flush=True)
                passed += 1
            except Exception as failure:  # pylint: disable=broad-except
                print(f"FAIL  {name}: {failure}", flush=True)
                if not isinstance(failure, AssertionError):
                    traceback.print_exc()
                failed += 1
    finally:
        browser.quit()
        checker.close()
        server.shutdown()
    print(f"web: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
