"""The browser suite's player cases in the engines players use besides Chromium: WebKit (every
browser on an iPhone; here Debian's WebKitGTK MiniBrowser, driven by webkit2gtk-driver through
Selenium, WebGL on, on the X display it is given) and Firefox (Debian's firefox-esr headless,
driven over Marionette by tests/web/marionette.py; it has no WebGL here, so the page takes its
software path, but for the cases of the WebGL context itself, given the X display). The cases are the Chromium suite's own (the files of suite.AREAS), named in a
table; each runs in a fresh browser with a fresh profile. A case an engine cannot run is
skipped with its reason. Prints PASS, FAIL or SKIP per engine and case and a closing
"engines: N passed, N failed, N skipped" line; exits non-zero when a case fails.

Usage: /usr/bin/python3 tests/web/engines.py --site DIR --frame-check TOOL --images DIR
           --artifacts DIR [CASE...]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

import suite  # (the browser suite's cases, steps, server and frame checker)
import offline_cases
import stamp_build
from browser import LAN_NAME_ADDRESS, Browser
from marionette import Firefox

# The player cases, in the suite's own words, and what an engine cannot do for one.
CASES = [
    ("the title frame", "title_frame_in_a_960_by_540_canvas", {}),
    ("the screen cycle", "return_then_right_then_round_the_cycle", {}),
    ("a held Return", "held_return_switches_once", {}),
    ("Escape and the ended words", "escape_ends_the_game_with_status_zero_and_lets_a_new_tab_play",
     {}),
    ("a failed download with Retry", "failed_download_says_what_failed_and_retry_plays", {}),
    ("Back to the game from another page: it plays on, holding the single-copy lock",
     "back_from_another_page_the_game_plays_on_holding_the_single_copy_lock", {}),
    ("offline: first visit, then the server stopped (a reload, a new tab, the start address)",
     "kept_at_the_first_visit_it_plays_with_the_server_gone", {}),
    ("offline: an update fetched whole, taking over at the next start",
     "an_update_is_fetched_whole_while_the_old_build_plays_and_takes_over_next_start", {}),
    ("offline: an update cut half-way", "an_update_cut_half_way_leaves_the_old_build_whole", {}),
    ("offline: the .gz copies labelled Content-Encoding: gzip, kept and played offline",
     "on_a_host_labelling_gz_files_gzip_encoded_the_game_is_kept_and_plays_offline", {}),
    ("offline: behind an edge keeping all but the page, an update within two starts",
     "behind_an_edge_keeping_all_but_the_page_an_update_plays_within_two_starts", {}),
    ("offline: a file the host lacks, said once, the game online",
     "a_file_that_cannot_be_kept_is_said_once_and_the_game_plays_online", {}),
    ("offline: a network address over plain http, no worker",
     "from_a_network_address_over_plain_http_the_game_plays_as_ever_without_a_worker",
     {}),
    ("host: the .gz copies labelled Content-Encoding: gzip",
     "on_a_host_labelling_the_gz_copies_content_encoding_gzip", {}),
    ("host: behind an edge keeping every file but the pages a year",
     "behind_an_edge_keeping_every_file_but_the_pages_a_year", {}),
    ("host: in a portal's frame allowed full screen", "in_a_portals_frame_allowed_full_screen",
     {}),
    ("host: in a portal's frame not allowed full screen",
     "in_a_portals_frame_not_allowed_full_screen", {}),
    ("offline: no service workers, or storage refused",
     "without_service_workers_the_game_plays_as_ever_and_says_nothing_of_offline",
     {engine: "what stands for such a browser is a script run before the page's own, and "
              "this engine's driver runs none" for engine in ["webkit", "firefox"]}),
    ("the drawing context lost and given back, on the title and mid-conquest",
     "picture_comes_back_exact_when_the_drawing_context_is_given_back", {}),
    ("the drawing context lost for good, said, with Retry",
     "drawing_context_not_given_back_is_said_and_retry_plays", {}),
]

# The cases of the WebGL context itself: Firefox runs them given the X display, through which
# it draws WebGL even headless (software GL), as a desktop's Firefox draws the game.
WEBGL_CASES = {"picture_comes_back_exact_when_the_drawing_context_is_given_back",
               "drawing_context_not_given_back_is_said_and_retry_plays"}

# Keys as WebDriver types them: the value whose physical code the game reads.
KEY_VALUES = {
    "Enter": "\ue006", "NumpadEnter": "\ue007", "Escape": "\ue00c", "ArrowLeft": "\ue012",
    "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
}

# Neither engine's WebDriver runs a script in a page before the page's own: the pages served
# to them carry the ones the table's cases ask for, as the first thing in their head.
CARRIED_SCRIPTS = [offline_cases.WASM_BUILD_RECORDER]

# A window whose page holds the 960 x 540 canvas at its own size, as Chromium's 1024 x 768.
WINDOW = (1024, 768)

FORGET_OFFLINE_COPIES = """
const done = arguments[arguments.length - 1];
Promise.all([
  navigator.serviceWorker ? navigator.serviceWorker.getRegistrations()
    .then((all) => Promise.all(all.map((r) => r.unregister()))) : null,
  window.caches ? caches.keys().then((all) => Promise.all(all.map((k) => caches.delete(k))))
    : null,
]).then(() => done(true), (error) => done(String(error)));"""


class CannotRun(Exception):
    """What a case asked of an engine that its driver does not offer."""


class EngineBrowser(Browser):
    """The suite's Browser over plain WebDriver: its page-reading helpers (frames shown, exit
    status, boxes, holding a key until a frame has read it) as they are; what it does over
    Chromium's DevTools protocol done with WebDriver's own commands, or refused."""

    name = ""
    renderer = "webgl"

    def __init__(self):  # pylint: disable=super-init-not-called  (no Chromium to start)
        self.driver.set_window_rect(width=WINDOW[0], height=WINDOW[1])

    def cdp(self, command, parameters=None):
        raise CannotRun(f"{self.name} has no DevTools protocol ({command})")

    def js(self, script):
        return self.driver.execute_script(script)

    def open(self, url):
        self.driver.get(url)

    def perform(self, actions):
        raise NotImplementedError

    def key(self, code, down):
        self.perform([{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown" if down else "keyUp", "value": KEY_VALUES[code]}]}])

    def repeat_key(self, code):
        # A keyDown of a key WebDriver holds down already is a repeat.
        self.key(code, True)

    def click(self, x, y):
        self.perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": [{"type": "pointerMove", "x": round(x), "y": round(y),
                                    "origin": "viewport", "duration": 0},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pointerUp", "button": 0}]}])

    def set_minimised(self, minimised):
        if minimised:
            raise CannotRun(f"{self.name}: hiding the page is not driven here")

    def before_page_scripts(self, source):
        if source not in CARRIED_SCRIPTS:
            raise CannotRun(f"{self.name}: no script runs before the page's own but those the "
                            "served pages carry")

    def no_longer_before_page_scripts(self, identifier):
        pass

    def forget_offline_copies(self, origin):
        """Removes the service workers and caches of the site at origin, from a page there."""
        if self.js("return location.origin") != origin:
            self.open(origin + "/")
        forgotten = self.driver.execute_async_script(FORGET_OFFLINE_COPIES)
        suite.check(forgotten is True, f"the offline copies of {origin} removed", forgotten)

    def screenshot_png(self, selector=None):
        raise NotImplementedError

    def canvas_screenshot(self, path):
        with open(path, "wb") as file:
            file.write(self.screenshot_png("#canvas"))

    def page_screenshot(self, path):
        with open(path, "wb") as file:
            file.write(self.screenshot_png())


class WebKit(EngineBrowser):
    """Debian's WebKitGTK MiniBrowser, WebGL on, driven by webkit2gtk-driver."""

    name = "WebKit"
    # WebKitGTK goes on showing a lost context's last picture; given back, the context shows
    # black until the game draws.
    keeps_showing_a_lost_picture = True

    def __init__(self):
        # pylint: disable=import-outside-toplevel  (Selenium only where WebKit runs)
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options
        options = Options()
        options.binary_location = minibrowser()
        # WebKitGTK maps no names to addresses: the network address's name is reached
        # through the suite's server on that address as the browser's proxy, and every other
        # site straight.
        proxy = [f"--proxy=http://{LAN_NAME_ADDRESS}:{suite.PORTS[1]}",
                 "--ignore-host=127.0.0.0/8", "--ignore-host=::1", "--ignore-host=localhost"]
        for argument in ["--automation", "--enable-webgl=true", *proxy]:
            options.add_argument(argument)
        self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver",
                                          options=options)
        super().__init__()

    def quit(self):
        self.driver.quit()

    def perform(self, actions):
        self.driver.execute("actions", {"actions": actions})

    def new_tab(self):
        # MiniBrowser opens a tab behind the one shown (hidden, so the game waits to be
        # shown): a window of its own is in front, as a tab a person opens is.
        self.driver.switch_to.new_window("window")

    def screenshot_png(self, selector=None):
        return self.driver.get_screenshot_as_png()

    def canvas_screenshot(self, path):
        # WebKitGTK's own element screenshot is of the wrong rows (60 above the canvas): the
        # canvas is cut from a screenshot of the page instead.
        x, y, width, height = (round(n) for n in self.box("#canvas"))
        self.page_screenshot(path)
        subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x}+{y}", "+repage", path],
                       check=True)


def minibrowser():
    """The MiniBrowser of the WebKitGTK that webkit2gtk-driver was built with (4.0 or 4.1),
    whose path the driver holds."""
    with open("/usr/bin/WebKitWebDriver", "rb") as driver:
        path = re.search(rb"/usr/lib/[\w/-]+/webkit2gtk-4\.\d/MiniBrowser", driver.read())
    if not path:
        raise RuntimeError("no MiniBrowser named in /usr/bin/WebKitWebDriver")
    return path.group(0).decode()


class FirefoxEngine(EngineBrowser):
    """Debian's firefox-esr, headless, over Marionette; without WebGL here."""

    name = "Firefox"
    renderer = "2d"

    def __init__(self, webgl=False):
        # Every name the browser looks up is the one the suite gives a network address's part
        # (its other sites are loopback addresses, which are looked up nowhere).
        self.driver = Firefox(prefs={"network.dns.forceResolve": LAN_NAME_ADDRESS},
                              webgl=webgl)
        super().__init__()

    def quit(self):
        self.driver.quit()

    def perform(self, actions):
        self.driver.perform(actions)

    def new_tab(self):
        self.driver.new_tab()

    def screenshot_png(self, selector=None):
        return self.driver.screenshot_png(selector)

    def forget_offline_copies(self, origin):
        self.driver.clear_site_data(origin)


class FirefoxWithWebGL(FirefoxEngine):
    """The same Firefox, drawing WebGL through the X display (software GL, llvmpipe)."""

    renderer = "webgl"

    def __init__(self):
        super().__init__(webgl=True)


ENGINES = {"webkit": WebKit, "firefox": FirefoxEngine}


class EngineCase(suite.Case):
    """A suite case in another engine: clicks through WebDriver's pointer, and the renderer
    the engine draws with."""

    def __init__(self, *arguments):
        super().__init__(*arguments)
        self.renderer = self.browser.renderer

    def click(self, x, y):
        self.browser.click(x, y)


def carry_scripts(site, folder):
    """A copy of the site whose page runs CARRIED_SCRIPTS before its own, stamped again as
    the build stamps it, so its offline copy holds the page as served."""
    shutil.copytree(site, folder)
    page_path = os.path.join(folder, "index.html")
    with open(page_path, encoding="utf-8") as file:
        page = file.read()
    carried = "".join(f"<script>{source}</script>" for source in CARRIED_SCRIPTS)
    page = re.sub(r"<head>", lambda m: m.group(0) + carried, page, count=1)
    with open(page_path, "w", encoding="utf-8") as file:
        file.write(page)
    stamp_build.stamp(folder)


def run_case(engine_class, name, artifacts, url, checker, site):
    """Runs the case in a fresh browser of the engine; its failure or CannotRun raised."""
    browser = engine_class()
    try:
        this = EngineCase(name, browser, url, checker, artifacts, site)
        try:
            next(case for case in suite.CASES if case.__name__ == name)(this)
        finally:
            for cleanup in reversed(this.cleanups):
                cleanup()
    finally:
        browser.quit()


def engine_names(text):
    names = text.split(",")
    unknown = [name for name in names if name not in ENGINES]
    if unknown:
        raise argparse.ArgumentTypeError(f"no such engine: {', '.join(unknown)}")
    return names


def main():
    suite.load_cases()
    arguments, served = suite.parse_arguments(lambda parser: parser.add_argument(
        "--engines", type=engine_names, default=list(ENGINES),
        help=f"run the cases in these engines only ({', '.join(ENGINES)}, with commas)"))
    carry_scripts(arguments.site, os.path.join(served, "site"))
    servers, url = suite.serve_site(served)
    checker = suite.FrameChecker(arguments.frame_check, arguments.images)
    counts = {"PASS": 0, "FAIL": 0, "SKIP": 0}
    try:
        for engine in arguments.engines:
            engine_class = ENGINES[engine]
            for what, name, cannot in CASES:
                if arguments.cases and name not in arguments.cases:
                    continue
                label = f"{engine}: {what}"
                started = time.monotonic()
                verdict, said = "PASS", ""
                if engine in cannot:
                    verdict, said = "SKIP", cannot[engine]
                else:
                    try:
                        runs_in = (FirefoxWithWebGL if engine == "firefox" and name in WEBGL_CASES
                                   else engine_class)
                        run_case(runs_in, name, os.path.join(arguments.artifacts, engine),
                                 url, checker, os.path.join(served, "site"))
                        said = f"({time.monotonic() - started:.1f} s)"
                    except CannotRun as reason:
                        # Only the table says what an engine cannot run.
                        verdict, said = "FAIL", f"the case now needs what {reason}"
                    except Exception as failure:  # pylint: disable=broad-except
                        verdict, said = "FAIL", str(failure)
                        if not isinstance(failure, AssertionError):
                            traceback.print_exc()
                counts[verdict] += 1
                print(f"{verdict}  {label} {said}", flush=True)
    finally:
        checker.close()
        for server in servers:
            server.shutdown()
    print(f"engines: {counts['PASS']} passed, {counts['FAIL']} failed, {counts['SKIP']} skipped")
    return 1 if counts["FAIL"] else 0


if __name__ == "__main__":
    sys.exit(main())
