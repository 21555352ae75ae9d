"""The browser suite's driver: the packed web game served from 127.0.0.1 (and 127.0.0.2, another
site) and played in a browser as a person would, its canvas compared pixel for pixel with frames
composed from the six images. Here is what every case uses (the steps, the frame checks, the
waits, the servers and their faults) and the running of the cases: each area of the suite is a
file of cases (AREAS), each case registered there with @case. run_tests.py runs them all in
headless Chromium; engines.py runs a table of them in WebKit and Firefox.
"""

import argparse
import base64
import importlib
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import traceback
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "facts"))
import game_facts  # noqa: E402  (the game's facts, one table for every suite)
import serve  # noqa: E402  (the same server scripts/play-web.sh uses)
import stamp_build  # noqa: E402  (which file of the build is which)

from browser import Browser, wait_until  # noqa: E402
from inputs import Finger  # noqa: E402

# The suite's areas, each a file of cases (tests/web/AREA.py), run in this order.
AREAS = ["fit_cases", "page_state_cases", "input_cases", "tab_cases", "offline_cases",
         "host_cases", "lost_context_cases", "host_table"]


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The files the server answers for with a fault, {name: "missing" or "cut"}: set by a case.
FAULTS = {}
# The ports of the two servers: on 127.0.0.1, and on 127.0.0.2, another site.
PORTS = []

# Where the protagonist stands: on entry, and one and two tiles to the right; the x of the
# glide's pictures between the first two.
START = game_facts.START
ONE_RIGHT = game_facts.tiles_right(START)
TWO_RIGHT = game_facts.tiles_right(START, 2)
GLIDE_RIGHT_X = [x for x, _ in game_facts.shown_glide_right(START)[:-1]]
# Frames appear within seconds on a busy machine.
SHOW_TIMEOUT = 15
# Another picture shown this long, and still once game frames have run after it, is where
# the game rests: the one waited for will not come.
SETTLE_SPAN = 0.5
# About a second of frames: a key held this long is still one press.
A_SECOND_OF_FRAMES = 60


# The page's record of what it lays over the picture (the help line, the full-screen button,
# where they lie over it), and how opaque each is now.
OVERLAY = ("const overlay = Module.overlay;"
           "const opacities = Array.from(document.querySelectorAll('#stage .overlaid'))"
           ".map(e => getComputedStyle(e).opacity);")


class Down:
    """A step that puts an input down until a frame has read it, and leaves it down."""

    def __init__(self, source):
        self.source = source


class Up:
    """A step that lets an input go and waits until a frame has read that."""

    def __init__(self, source):
        self.source = source


class LetGo:
    """A step that lets go of what an input held by other means than lifting it (a finger
    sliding off its control, a cancelled touch) and waits until a frame has read that."""

    def __init__(self, action):
        self.action = action


def repeated(code):
    """A step: the keyDown the browser sends again and again while a key is held, until a
    frame has read it."""
    return lambda c: c.browser.hold_until_read(lambda: c.browser.repeat_key(code))


class Held:
    """A step that holds an input down for a number of frames, then lets it go."""

    def __init__(self, source, frames):
        self.source = source
        self.frames = frames


class FrameChecker:
    """The frame checker tool, kept running: one request and one answer a line."""

    def __init__(self, tool, images):
        self.process = subprocess.Popen([tool, images], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def check(self, screenshot, screen, position=None, part=None):
        request = f"{screenshot} {screen}"
        if position:
            request += f" {position[0]} {position[1]}"
        if part:
            request += f" {part}"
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
        self.cleanups = []
        # None: the whole picture is compared; "play-area": only where the game is played,
        # for pages whose touch controls lie over the rest.
        self.part = None
        # The screen the case pretends the page is on (None: the browser's own window) and
        # its safe area; whether the page has shown its touch controls; whether a game page
        # is open, whose fits a changed screen then waits for.
        self.screen = None
        self.insets = (0, 0, 0, 0)
        self.touch_screen = False
        self.touch = False
        self.page_open = False
        # What the game draws with where the page chooses: WebGL, in a browser that has it.
        self.renderer = "webgl"
        Finger.on_glass.clear()
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def screenshot_path(self, label):
        return os.path.join(self.folder, f"{label}.png")

    def shows(self, screen, position=None, in_a_row=3, timeout=SHOW_TIMEOUT):
        """Waits until `in_a_row` screenshots in a row are exactly the expected frame, so
        that a screen caught in passing does not count; fails with the last difference, or as
        soon as the game has come to rest on another picture (rests_on)."""
        label = screen if position is None else f"{screen}-{position[0]}-{position[1]}"
        path = self.screenshot_path(label)
        seen = 0
        answer = ""
        other, other_seen, other_since = None, 0, 0
        started = time.monotonic()
        deadline = started + timeout
        while time.monotonic() < deadline:
            self.browser.canvas_screenshot(path)
            same, answer = self.checker.check(path, screen, position, self.part)
            seen = seen + 1 if same else 0
            if seen == in_a_row:
                return
            if not same:
                if answer != other:
                    other, other_seen, other_since = answer, 0, time.monotonic()
                other_seen += 1
                if (other_seen >= in_a_row and time.monotonic() - other_since >= SETTLE_SPAN
                        and self.rests_on(path, screen, position, answer)):
                    raise AssertionError(
                        f"expected the {label} frame; the game came to rest on another picture"
                        f" after {time.monotonic() - started:.1f} s: {answer} (see {path} and"
                        f" {path}.expected.png)")
            time.sleep(0.05)
        raise AssertionError(f"expected the {label} frame; {answer} (see {path} and"
                             f" {path}.expected.png)")

    def rests_on(self, path, screen, position, answer):
        """Whether the canvas still differs from the expected frame exactly as `answer` says
        once three game frames have run after it, twice over: the game is at rest there. Not
        while the page runs no frame (hidden, paused): it may yet go on; nor while anything the
        page lays over the picture still shows, which fades by the clock, not by frames."""
        if not self.browser.js(OVERLAY + "return opacities.every(opacity => opacity === '0');"):
            return False
        for _ in range(2):
            frames = self.browser.frames_shown()
            if not wait_until(lambda: self.browser.frames_shown() >= frames + 3, 2, poll=0.005):
                return False
            self.browser.canvas_screenshot(path)
            if self.checker.check(path, screen, position, self.part) != (False, answer):
                return False
        return True

    def press(self, source, frames=1, until=None):
        """Holds an input (a key, a finger, a pad button) down until `frames` frames have
        read it, or until until() is true, then lets it go."""
        read = self.browser.hold_until_read(lambda: source.down(self.browser),
                                            lambda: source.up(self.browser), frames, until)
        check(read, f"the game reading {source}", self.browser.frames_shown())

    def act(self, step):
        """One step of a table: an input pressed, Down, Up, LetGo or Held, or a function of
        the case (which waits for what it needs itself)."""
        browser = self.browser
        if isinstance(step, Down):
            read = browser.hold_until_read(lambda: step.source.down(browser))
        elif isinstance(step, Up):
            read = browser.frame_after(lambda: step.source.up(browser))
        elif isinstance(step, LetGo):
            read = browser.frame_after(lambda: step.action(browser))
        elif isinstance(step, Held):
            read = browser.hold_until_read(lambda: step.source.down(browser),
                                           lambda: step.source.up(browser), step.frames)
        elif callable(step):
            read = step(self) is not False
        else:
            read = browser.hold_until_read(lambda: step.down(browser), lambda: step.up(browser))
        check(read, "the game reading the step", browser.frames_shown())

    def plays(self, steps):
        """Plays a table of steps, each followed by the frame the game must then show:
        (step, screen) or (step, screen, position); (step,) when nothing shows yet."""
        for step, *expected in steps:
            self.act(step)
            if expected:
                self.shows(*expected)

    def pretend_screen(self, width, height, ratio=1, mobile=False, touch=False):
        """The page as another screen would show it, until the case ends; with a page open,
        waits until the page has fitted it and returns that fit (see fitted)."""
        self.browser.pretend_screen(width, height, ratio, mobile=mobile, touch=touch)
        self.restore_the_real_screen_at_the_end()
        self.screen = (width, height, ratio)
        self.touch_screen = touch
        # The page shows its touch controls from the first touch screen on.
        self.touch = self.touch or touch
        return self.fitted() if self.page_open else None

    def pretend_safe_area(self, left=0, top=0, right=0, bottom=0):
        """The screen's safe area as a phone's notch and edges leave it, until the case ends;
        waits until the page has fitted it and returns that fit."""
        self.browser.pretend_safe_area(left, top, right, bottom)
        self.restore_the_real_screen_at_the_end()
        self.insets = (left, top, right, bottom)
        return self.fitted()

    def restore_the_real_screen_at_the_end(self):
        if self.browser.real_screen not in self.cleanups:
            self.cleanups.append(self.browser.real_screen)

    def fitted(self):
        """Waits until the page's last fit (Module.lastFit) was made for the screen the case
        set: its size, device pixel ratio, safe area and touch controls; returns that fit's
        record, whose boxes are the ones the page gave for that screen. A fit for an earlier
        screen, or for this one before its safe area or controls came, does not count."""
        expected = (f"[{self.screen[0]}, {self.screen[1]}, {self.screen[2]}]" if self.screen
                    else "[innerWidth, innerHeight, 1]")
        record = ("const fit = window.Module && Module.lastFit;"
                  f"const [width, height, ratio] = {expected};"
                  f"const insets = {list(self.insets)};"
                  "return fit && fit.width === width && fit.height === height &&"
                  f" fit.ratio === ratio && fit.touch === {str(self.touch).lower()} &&"
                  " ['left', 'top', 'right', 'bottom'].every((side, i) =>"
                  "   Math.abs(fit.insets[side] - insets[i]) < 0.01) ? fit : null;")
        fit = wait_until(lambda: self.browser.js(record), SHOW_TIMEOUT)
        check(fit, f"the page fitted for {self.screen or 'the real screen'} (insets "
              f"{self.insets}, touch controls {self.touch})",
              self.browser.js("return window.Module && Module.lastFit"))
        return fit

    def before_page_scripts(self, source):
        identifier = self.browser.before_page_scripts(source)
        self.cleanups.append(lambda: self.browser.no_longer_before_page_scripts(identifier))

    def click(self, x, y):
        """A click as a person makes it: the mouse moved there first (which shows what the
        page fades over the picture), then pressed and let go."""
        self.browser.move_mouse(x, y)
        for kind in ["mousePressed", "mouseReleased"]:
            self.browser.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                          "button": "left", "clickCount": 1})

    def click_on(self, selector):
        x, y, width, height = self.browser.box(selector)
        self.click(x + width / 2, y + height / 2)

    def shown(self, selector):
        """Whether the element is on the page (not hidden, not display: none)."""
        return self.browser.js(f"const e = document.querySelector('{selector}');"
                               "return !!e && e.getClientRects().length > 0;")

    def canvas_has_keyboard(self):
        return self.browser.js("return document.activeElement === document.getElementById('canvas')")

    def frames_resume(self, after):
        resumed = wait_until(lambda: self.browser.frames_shown() > after, 5)
        check(resumed, "frames again", self.browser.frames_shown())

    def frames_stop(self):
        """Waits until no frame can run: the game asleep in its pause (its own record), or
        the page hidden, when the browser gives it no animation frame to wake to (a case whose
        stand-in gives the hidden page frames waits for the game's pause itself). The count
        of frames then."""
        stopped = ("return window.Module && (Module.gameAsleep ||"
                   " document.visibilityState === 'hidden') ? [Module.framesShown] : null")
        frames = wait_until(lambda: self.browser.js(stopped), 5)
        check(frames, "the frames to stop", self.browser.frames_shown())
        return frames[0]

    def overlay_quiet(self, shown_by=None):
        """Waits until what the page lays over the picture has faded (the page's record, and
        the fade itself ended) after the input that last showed it (shown_by: the page's count
        of such inputs, when given); returns that count."""
        state = (OVERLAY + "return overlay.quiet && opacities.every(o => o === '0') &&"
                 f" {'true' if shown_by is None else f'overlay.shownBy === {shown_by}'}"
                 " ? [overlay.shownBy] : null;")
        quiet = wait_until(lambda: self.browser.js(state), SHOW_TIMEOUT)
        check(quiet, "what lies over the picture faded", self.browser.js(OVERLAY + "return "
              "[overlay, opacities];"))
        return quiet[0]

    def overlay_shown(self, after):
        """Waits until an input after the `after`-th has shown what the page lays over the
        picture, the fade-in ended; returns the page's count of such inputs."""
        state = (OVERLAY + f"return !overlay.quiet && overlay.shownBy > {after} &&"
                 " opacities.length > 0 && opacities.every(o => o === '1')"
                 " ? [overlay.shownBy] : null;")
        shown = wait_until(lambda: self.browser.js(state), 5)
        check(shown, "what lies over the picture shown again", self.browser.js(
            OVERLAY + "return [overlay, opacities];"))
        return shown[0]

    def game_asleep(self):
        check(wait_until(lambda: self.browser.js("return !!Module.gameAsleep"), 5),
              "the game asleep in its pause", self.browser.frames_shown())

    def set_hidden(self, hidden):
        self.browser.set_minimised(hidden)
        state = "hidden" if hidden else "visible"
        seen = wait_until(lambda: self.browser.js("return document.visibilityState") == state, 5)
        check(seen, f"the page {state}", self.browser.js("return document.visibilityState"))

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
        """Opens the game's page and waits until it shows frames (as long as its download
        goes on) and has fitted the screen the case set."""
        self.browser.set_minimised(False)
        self.browser.open(url or self.url)
        self.page_open = True
        self.touch = self.touch_screen
        frames = wait_while_downloading(self.browser, self.browser.frames_shown)
        check(frames > 0, "the game shows frames after the page opens", frames)
        self.fitted()

    def glide_frame(self, path, glide):
        """The position in the glide that a screenshot shows, or None."""
        for x in glide:
            if self.checker.check(path, "conquest", (x, START[1]))[0]:
                return x
        return None


def wait_while_downloading(browser, condition):
    """condition()'s first true value, waited for while the page's download goes on: it fails
    (with condition()'s last value) only once the page's status line has stood still for
    SHOW_TIMEOUT, so a slowed network or a busy machine does not eat the time of the frames
    that follow it."""
    last = browser.message()
    deadline = time.monotonic() + SHOW_TIMEOUT
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        now = browser.message()
        if now != last:
            last, deadline = now, time.monotonic() + SHOW_TIMEOUT
        time.sleep(0.05)


def check(condition, what, got):
    if not condition:
        raise AssertionError(f"expected {what}; got {got!r}")


CASES = []


def case(function):
    CASES.append(function)
    return function


def load_cases():
    """Registers every area's cases in CASES, area by area in the order of AREAS."""
    for area in AREAS:
        importlib.import_module(area)


def serving_with_fault(c, name, fault):
    """From now on until the case ends, the servers answer for the file (and its compressed
    copy) with the fault: "missing" (404) or "cut" (the connection closed half-way)."""
    for served in [name, name + ".gz"]:
        FAULTS[served] = fault
    c.cleanups.append(FAULTS.clear)


def fault_serving(c, name, fault):
    """The suite's site serving the file with the fault, and nothing kept of it for offline
    play: a download fails only where the browser keeps no copy."""
    serving_with_fault(c, name, fault)
    c.browser.forget_offline_copies(c.url.split("/site/")[0])


def holds_the_single_copy_lock(c):
    return c.browser.driver.execute_async_script(
        "navigator.locks.query().then(s => arguments[0]("
        "s.held.some(l => l.name === 'quillmoor-running')))")



# What a tab of the game says when another plays it already.
ANOTHER_TAB = "already open in another tab"


def refused_in_a_second_tab(c, stand_in, kind):
    """A second tab of the game (given the stand-in script before its own, if any) does not
    start: exit status -1, no frame drawn, and it says the game is open in another tab."""
    first = c.browser.driver.current_window_handle
    c.browser.new_tab()
    try:
        if stand_in:
            c.browser.before_page_scripts(stand_in)
        c.browser.open(c.url)
        status = wait_while_downloading(c.browser, c.browser.exit_status)
        check(status == -1, f"exit status -1 in the second tab ({kind})", status)
        check(c.browser.frames_shown() == 0, f"no frame drawn in the second tab ({kind})",
              c.browser.frames_shown())
        message = c.browser.message()
        check(ANOTHER_TAB in message, f"the second tab saying so ({kind})", message)
    finally:
        c.browser.driver.close()
        c.browser.driver.switch_to.window(first)

PAUSED = "Paused: click or tap to play"


def open_on_a_phone(c):
    """The game on a phone held sideways, at its title; frames compared in the play area,
    beside which the touch controls lie."""
    c.pretend_screen(844, 390, 3, mobile=True, touch=True)
    c.part = "play-area"
    c.open_game()
    c.shows("title")


def break_title_image(site, folder):
    """A copy of the site whose title image is no PNG at all."""
    shutil.copytree(site, folder)
    blank_title_image(folder)


def blank_title_image(folder):
    """The site in folder, its title image made no PNG at all: the file the page carries as
    its first picture and hands to the game."""
    path = os.path.join(folder, "index.html")
    with open(path, encoding="utf-8") as file:
        page = file.read()
    carried = re.compile(r'(<img id="?first-picture"?[^>]*? src="data:image/png;base64,)([^"]*)')
    if not carried.search(page):
        raise RuntimeError(f"{path} carries no title picture")
    page = carried.sub(lambda m: m.group(1) + base64.b64encode(
        b"\0" * len(base64.b64decode(m.group(2)))).decode(), page)
    with open(path, "w", encoding="utf-8") as file:
        file.write(page)


def drop_compressed_copies(site, folder):
    """A copy of the site as a host would have it that was given only the plain files."""
    shutil.copytree(site, folder, ignore=shutil.ignore_patterns("*.gz"))


class FaultyHandler(serve._GameFolderHandler):  # pylint: disable=protected-access
    """The game's server, except for the files FAULTS names (by the build's names for them,
    whatever digest their names carry)."""

    def parse_request(self):
        # A browser given this server as its proxy (WebKit, for the network address's name)
        # asks for whole addresses: "GET http://name:port/path".
        parsed = super().parse_request()
        if parsed and self.path.startswith("http://"):
            self.path = urllib.parse.urlsplit(self.path)._replace(scheme="", netloc="").geturl()
        return parsed

    def do_GET(self):  # pylint: disable=invalid-name
        fault = FAULTS.get(stamp_build.plain_name(self.path.split("?")[0].rsplit("/", 1)[-1]))
        if fault == "missing":
            self.send_error(404)
        elif fault == "cut":
            path = self.translate_path(self.path)
            with open(path, "rb") as file:
                body = file.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
        else:
            super().do_GET()


# A page that shows the game in a frame at its top left corner, as a game portal does.
EMBEDDING_PAGE = """<!doctype html><title>Games</title>
<style>body { margin: 0 } iframe { border: 0; width: 1000px; height: 700px }</style>
<iframe id="game"></iframe>
<script>
document.getElementById('game').src = new URLSearchParams(location.search).get('game');
</script>"""


def serve_site(root):
    """Serves root from servers of our own on 127.0.0.1 and 127.0.0.2, and checks that it is
    ours that answers."""
    servers = []
    for address in ["127.0.0.1", "127.0.0.2"]:
        server, token = serve.start_server(root, address=address, handler=FaultyHandler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        servers.append(server)
        PORTS.append(server.server_address[1])
        url = f"http://{address}:{server.server_address[1]}/site/index.html"
        with urllib.request.urlopen(url, timeout=10) as answer:
            if answer.headers.get(serve.TOKEN_HEADER) != token:
                raise RuntimeError(f"another server answers on {url}")
    return servers, f"http://127.0.0.1:{PORTS[0]}/site/index.html"


def parse_arguments(more=None):
    """What scripts/test-web.sh hands the suite, and the engines' table beside it (engines.py,
    whose own arguments more(parser) adds); the folder of the files served, emptied."""
    parser = argparse.ArgumentParser()
    if more:
        more(parser)
    parser.add_argument("--site", required=True)
    parser.add_argument("--frame-check", required=True)
    parser.add_argument("--images", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--areas", type=lambda a: a.split(","), default=AREAS,
                        help="run only the cases of these areas (AREAS' names, with commas)")
    parser.add_argument("cases", nargs="*", help="run only these cases (the suite's names)")
    arguments = parser.parse_args()
    unknown = set(arguments.areas) - set(AREAS)
    if unknown:
        parser.error(f"no such area: {', '.join(sorted(unknown))} (the areas: {', '.join(AREAS)})")
    shutil.rmtree(arguments.artifacts, ignore_errors=True)
    return arguments, os.path.join(arguments.artifacts, "served")


def main():
    load_cases()
    arguments, served = parse_arguments()
    shutil.copytree(arguments.site, os.path.join(served, "site"))
    break_title_image(arguments.site, os.path.join(served, "site", "broken-title"))
    drop_compressed_copies(arguments.site, os.path.join(served, "site", "plain-only"))
    with open(os.path.join(served, "embed.html"), "w", encoding="utf-8") as page:
        page.write(EMBEDDING_PAGE)
    servers, url = serve_site(served)
    checker = FrameChecker(arguments.frame_check, arguments.images)
    browser = Browser()
    passed = failed = 0
    try:
        for function in CASES:
            name = function.__name__
            if arguments.cases and name not in arguments.cases or \
                    function.__module__ not in arguments.areas:
                continue
            started = time.monotonic()
            # Every case starts as a first visit: no offline copy kept from the one before.
            for address, port in zip(["127.0.0.1", "127.0.0.2"], PORTS):
                browser.forget_offline_copies(f"http://{address}:{port}")
            this = Case(name, browser, url, checker, os.path.join(arguments.artifacts, "cases"),
                        os.path.join(served, "site"))
            try:
                try:
                    function(this)
                finally:
                    for cleanup in reversed(this.cleanups):
                        cleanup()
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
        for server in servers:
            server.shutdown()
    print(f"web: {passed} passed, {failed} failed")
    return 1 if failed else 0
