"""The browser suite's table of hosts: the game put up as the hosts players meet it on put it up,
each row a profile of the suite's server (what the host does, host_behaviours.py), the folder
the game lies in there and the page it is shown in. In every row the same case:

- the first visit plays build A pixel-exact, and the page's words are true there: a full-screen
  button only where the page may go full screen (and going full screen where it is shown), the
  note of offline play only where the game was kept;
- the game is kept (a worker runs in every row, in the portal's frame too, in every engine);
- build B, put up after the first visit, plays whole within two starts: every start plays one
  build whole (its page, its script, its WebAssembly), never a mix, and the second B;
- with the host gone, the game plays on from what its worker keeps.

The builds are offline_cases.py's (their parts tell which build they came from; B's title is
black). Each row's case runs on a server of its own (a site of its own, which it stops).
"""

import os
import tempfile
import threading

import serve
from host_behaviours import (CompressesOnTheFly, EdgeKeepingAllButPages, GzipLabelled, NoStore,
                             compressing_on_the_fly)
from browser import wait_until
from inputs import Key
from offline_cases import BUILD_SHOWN, OFFLINE_STATE, OwnSite
from suite import SHOW_TIMEOUT, START, case, check

# --- Where the game is shown ---------------------------------------------------------------

# A game portal's page showing the game in a frame at its top left corner (whose boxes are
# then the page's), from another site.
PORTAL_PAGE = """<!doctype html><title>Games</title>
<style>body {{ margin: 0 }} iframe {{ border: 0; width: 1000px; height: 700px }}</style>
<iframe id="game" src="{game}"{allow}></iframe>"""

# Other pages of a site that has the game in a folder beside them: the site's own page, and a
# folder whose name begins as the game's does.
PAGES_BESIDE = ["index.html", "games/quillmoor-demo/index.html"]
PAGE_BESIDE = "<!doctype html><title>{name}</title><p>Another page of this site."


class TopPage:
    """The game's page opened at its address in the browser's tab, each start."""

    def __init__(self, c, site):
        self.c, self.site = c, site

    def start(self, first):  # pylint: disable=unused-argument  (every start the same)
        self.c.open_game(self.site.url)


class InPortal:
    """The game in a frame of a portal's page on another site (127.0.0.2, a server of the
    case's own), the frame allowed to go full screen or not; started by opening the portal's
    page, in whose frame the game waits for a click."""

    def __init__(self, c, site, allow):
        folder = tempfile.mkdtemp(prefix="portal-", dir=c.folder)
        with open(os.path.join(folder, "portal.html"), "w", encoding="utf-8") as page:
            page.write(PORTAL_PAGE.format(game=site.url, allow=allow))
        server, _ = serve.start_server(folder, address="127.0.0.2")
        threading.Thread(target=server.serve_forever, daemon=True).start()
        c.cleanups.append(server.server_close)
        c.cleanups.append(server.shutdown)
        self.url = f"http://127.0.0.2:{server.server_address[1]}/portal.html"
        self.c = c
        c.cleanups.append(c.browser.driver.switch_to.default_content)

    def start(self, first):
        c = self.c
        driver = c.browser.driver
        if not first:
            driver.switch_to.default_content()
        c.browser.open(self.url)
        driver.switch_to.frame(driver.find_element("id", "game"))
        paused = wait_until(lambda: c.browser.message() == "Paused: click or tap to play" and
                            c.browser.js("return !!(window.Module && Module.gameAsleep)"),
                            SHOW_TIMEOUT)
        check(paused, "the game asleep in the portal's frame, saying it is paused",
              c.browser.message())
        c.click_on("#canvas")
        check(wait_until(c.browser.frames_shown, SHOW_TIMEOUT), "the game shows frames once "
              "clicked", c.browser.message())


# --- The table -----------------------------------------------------------------------------

class Host:
    """A row: what the host does (host_behaviours.py, before the server's own), the game's folder
    there, where the game is shown (a function of the case and the site: TopPage or a portal's
    frame), whether the page may go full screen there, and a step the row takes while the first
    visit plays, if any."""

    def __init__(self, name, host=(), folder="game", shown=TopPage, full_screen=True,
                 meanwhile=None):
        self.name = name
        self.host = host
        self.folder = folder
        self.shown = shown
        self.full_screen = full_screen
        self.meanwhile = meanwhile


HOSTS = [
    Host("on_a_plain_host"),
    Host("on_a_host_labelling_the_gz_copies_content_encoding_gzip", host=(GzipLabelled,)),
    Host("on_a_host_compressing_on_the_fly_with_brotli", host=(compressing_on_the_fly("br"),)),
    Host("on_a_host_compressing_on_the_fly_with_gzip", host=(compressing_on_the_fly("gzip"),)),
    Host("behind_an_edge_keeping_every_file_but_the_pages_a_year", host=(EdgeKeepingAllButPages,)),
    Host("in_a_sub_path_beside_other_pages", folder="games/quillmoor"),
    Host("in_a_portals_frame_allowed_full_screen",
         shown=lambda c, site: InPortal(c, site, ' allow="fullscreen"')),
    Host("in_a_portals_frame_not_allowed_full_screen", full_screen=False,
         shown=lambda c, site: InPortal(c, site, "")),
    Host("on_a_host_storing_nothing", host=(NoStore,)),
    # A lost WebGL context: a plain host, the context lost while the first visit plays
    # (`meanwhile`), and the picture back after it.
]


# --- The case ------------------------------------------------------------------------------

def build_played(c, site):
    """Which build the game plays now, from its title to the conquest screen, and whole: the
    page, its script and its WebAssembly all of it. Escape then ends it."""
    shown = wait_until(lambda: (lambda b: None not in b and b)(c.browser.js(BUILD_SHOWN)),
                       SHOW_TIMEOUT)
    markers = {marker for marker, version in site.versions.items() if version == shown[0]}
    marker = next(iter(markers), None)
    check(marker and shown[1:] == [marker, marker],
          "the page, its script and its WebAssembly all of one build", shown)
    c.shows("black" if marker == "B" else "title")
    c.plays([(Key("Enter"), "conquest", START)])
    return marker


def end_game(c):
    c.press(Key("Escape"), until=lambda: c.browser.exit_status() is not None)
    check(c.browser.exit_status() == 0, "the game ended by Escape", c.browser.exit_status())


def wait_for_offline_state(c, state):
    seen = wait_until(lambda: c.browser.js(OFFLINE_STATE) == state, SHOW_TIMEOUT)
    check(seen, f"the page's offline copy {state!r}", c.browser.js(OFFLINE_STATE))


def full_screen_button_true(c, row):
    """A full-screen button only where the page may go full screen there, and where it shows,
    it does; then full screen is left."""
    may = c.browser.js("return document.fullscreenEnabled")
    check(may == row.full_screen, f"the page {'' if row.full_screen else 'not '}allowed full "
          "screen", may)
    check(c.shown("#fullscreen") == may, "the full-screen button only where the page may go "
          "full screen", c.shown("#fullscreen"))
    if may:
        fullscreen = "return document.fullscreenElement && document.fullscreenElement.id"
        c.click_on("#fullscreen")
        check(wait_until(lambda: c.browser.js(fullscreen), 5) == "stage",
              "the page's stage full screen", c.browser.js(fullscreen))
        c.browser.js("document.exitFullscreen()")
        check(wait_until(lambda: not c.browser.js(fullscreen), 5), "full screen left", "")


def pages_beside_not_served_by_the_worker(c, site):
    """The site's other pages come from the network: the game's worker keeps to its folder."""
    for name in PAGES_BESIDE:
        c.browser.open(f"{site.origin}/{name}")
        state = c.browser.js("return [document.title, !!(navigator.serviceWorker &&"
                             " navigator.serviceWorker.controller)]")
        check(state == [name, False], f"{name} the site's own page, not served by the game's "
              "worker", state)


def plays_on(c, row):
    site = OwnSite(c, [("A", False), ("B", True)], host=row.host, folder=row.folder,
                   recorder_in_page=True)
    for name in PAGES_BESIDE if row.folder != "game" else []:
        os.makedirs(os.path.dirname(os.path.join(site.root, name)), exist_ok=True)
        with open(os.path.join(site.root, name), "w", encoding="utf-8") as page:
            page.write(PAGE_BESIDE.format(name=name))
    shown = row.shown(c, site)

    # The first visit: build A, its words true, kept.
    shown.start(first=True)
    check(build_played(c, site) == "A", "build A at the first visit", "build B")
    full_screen_button_true(c, row)
    if row.meanwhile:
        row.meanwhile(c)
    wait_for_offline_state(c, "ready")
    check(c.shown("#offline-note"), "the page saying the game now plays offline",
          c.browser.js("return document.getElementById('offline-note').outerHTML"))
    end_game(c)
    for behaviour in row.host:
        if issubclass(behaviour, CompressesOnTheFly):
            sent = site.server.__dict__.get("encoded", set())
            check(behaviour.encoding in sent, f"the files compressed on the fly as "
                  f"{behaviour.encoding}, which the browser takes", sent)
    if row.folder != "game":
        pages_beside_not_served_by_the_worker(c, site)

    # Build B put up: each start plays one build whole, the second B.
    site.serve("B")
    played = []
    for _ in range(2):
        shown.start(first=False)
        played.append(build_played(c, site))
        if played[-1] == "A":
            wait_for_offline_state(c, "update waiting")
        end_game(c)
    check(played[-1] == "B", "build B by the second start after it was put up", played)

    # The host gone: B from what the worker keeps.
    site.stop()
    shown.start(first=False)
    check(c.browser.js("return navigator.serviceWorker.controller !== null"),
          "the page served by its worker", "served from the network")
    check(build_played(c, site) == "B", "build B with the host gone", "build A")
    check(c.browser.js("return document.getElementById('offline-note').hidden"),
          "nothing said again of offline play", "the note shown")


def add_row(row):
    def hosted(c):
        plays_on(c, row)
    hosted.__name__ = row.name
    case(hosted)


for each in HOSTS:
    add_row(each)
