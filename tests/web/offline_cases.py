"""The browser suite's cases of offline play: the game kept by its service worker at a first
visit plays with the server gone; a new build is fetched whole while the old one plays and
takes over at the next start (Play again, or a start of the page); a cut update leaves the old
one whole; where no worker can run, the page plays as without one. Each case serves its own
copy from its own server on 127.0.0.1 (a site of its own, so that what its worker keeps is its
alone) and stops it.

The builds an update case plays are the suite's game, altered so that each part tells which
build it came from: the script sets Module.builtAs, the WebAssembly carries a custom section
of that name (read by the page's WebAssembly.instantiate, wrapped below), and build B's title
image is blanked in its data file, so that its title frame is black; each is then stamped as
the build stamps one (web/stamp_build.py), with its own version and digests.
"""

import collections
import gzip
import hashlib
import os
import shutil
import tempfile
import threading

import serve
import stamp_build
from browser import LAN_NAME, wait_until
from inputs import Key
from suite import (PORTS, SHOW_TIMEOUT, START, FaultyHandler, blank_title_image, case, check,
                   serving_with_fault)

# Which build's WebAssembly the page started: the custom section "quillmoor-build" of the
# module it instantiated.
WASM_BUILD_RECORDER = """
const instantiate = WebAssembly.instantiate;
WebAssembly.instantiate = function (source, ...rest) {
  return instantiate.call(this, source, ...rest).then((result) => {
    const module = result.module || source;
    const sections = WebAssembly.Module.customSections(module, 'quillmoor-build');
    window.wasmBuiltAs = sections.length ? new TextDecoder().decode(sections[0]) : 'none';
    return result;
  });
};"""
# What the page tells of itself: its build (the page, the script, the WebAssembly) and the
# offline copy's state.
BUILD_SHOWN = ("return [document.documentElement.dataset.build, window.Module && Module.builtAs,"
               " window.wasmBuiltAs]")
OFFLINE_STATE = "return window.Module && Module.offline"
KEPT_VERSIONS = ("const done = arguments[0];"
                 "caches.keys().then((names) => done(names.map((n) => n.split(' ').pop())));")
# Every file the offline copies keep, by name, and the SHA-256 digest of what is kept of it.
KEPT_DIGESTS = """
const done = arguments[0];
const hex = (buffer) => Array.from(new Uint8Array(buffer),
                                   (byte) => byte.toString(16).padStart(2, '0')).join('');
caches.keys().then((names) => Promise.all(names.map((name) => caches.open(name).then((cache) =>
    cache.keys().then((requests) => Promise.all(requests.map((request) =>
        cache.match(request).then((kept) => kept.arrayBuffer())
            .then((body) => crypto.subtle.digest('SHA-256', body))
            .then((digest) => [request.url.split('/').pop(), hex(digest)]))))))))
    .then((kept) => done(Object.fromEntries(kept.flat())));"""


def wasm_with_section(wasm, name, payload):
    """The WebAssembly module with a custom section appended (which a module may have
    anywhere, and which changes nothing it does)."""
    def leb128(number):
        out = bytearray()
        while True:
            byte, number = number & 0x7F, number >> 7
            out.append(byte | (0x80 if number else 0))
            if not number:
                return bytes(out)
    content = leb128(len(name)) + name + payload
    return wasm + b"\0" + leb128(len(content)) + content


def make_build(site, folder, marker, black_title, recorder_in_page=False):
    """A copy of the built site as build `marker`; returns its version. recorder_in_page: the
    page runs WASM_BUILD_RECORDER first thing itself (in every frame, where a script given to
    the browser before the page's own reaches only the top page's)."""
    shutil.copytree(site, folder)
    if black_title:
        blank_title_image(folder)
    files = stamp_build.files_of(folder)
    if recorder_in_page:
        carry_recorder(folder)
    for name, alter in [
            ("quillmoor.js", lambda js: js + f"\nModule.builtAs = '{marker}';\n".encode()),
            ("quillmoor.wasm",
             lambda wasm: wasm_with_section(wasm, b"quillmoor-build", marker.encode()))]:
        path = os.path.join(folder, files[name])
        with open(path, "rb") as file:
            content = alter(file.read())
        with open(path, "wb") as file:
            file.write(content)
        with open(path + ".gz", "wb") as file:
            file.write(gzip.compress(content, mtime=0))
    return stamp_build.stamp(folder)


def carry_recorder(folder):
    """The page in folder made to run WASM_BUILD_RECORDER as the first thing in its head (once:
    a site may carry it already)."""
    page_path = os.path.join(folder, "index.html")
    with open(page_path, encoding="utf-8") as file:
        page = file.read()
    if WASM_BUILD_RECORDER not in page:
        page = page.replace("<head>", f"<head><script>{WASM_BUILD_RECORDER}</script>", 1)
        with open(page_path, "w", encoding="utf-8") as file:
            file.write(page)


class OwnSite:
    """A server of the case's own on 127.0.0.1 serving `game/` (or the folder given), a link
    that a case can point at another build, until it stops the server. It counts the requests
    for each file of the game's folder in `requests`, by the build's name for it; a file named
    in `answered_once` ({name: marker}) is answered once with that build's copy, as a host
    half-way through putting a build up may answer. `host`: what the server does as another host would
    (host_behaviours.py), before the rest."""

    def __init__(self, c, builds, host=(), folder="game", recorder_in_page=False):
        self.root = tempfile.mkdtemp(prefix="served-", dir=c.folder)
        self.folder = folder
        self.versions = {}
        self.files = {}
        for marker, black_title in builds:
            built = os.path.join(self.root, marker)
            self.versions[marker] = make_build(c.site, built, marker, black_title,
                                               recorder_in_page)
            self.files[marker] = stamp_build.files_of(built)
        self.serve(builds[0][0])
        self.requests = collections.Counter()
        self.answered_once = {}
        site = self

        class Handler(*host, FaultyHandler):
            def do_GET(self):  # pylint: disable=invalid-name
                folder, _, name = self.path.split("?")[0].rpartition("/")
                if folder == "/" + site.folder:
                    name = stamp_build.plain_name(name)
                    site.requests[name] += 1
                    if name in site.answered_once:
                        marker = site.answered_once.pop(name)
                        # (A compressed copy is named as the file it unpacks to, and .gz.)
                        plain, gz = (name[:-3], ".gz") if name.endswith(".gz") else (name, "")
                        self.path = f"/{marker}/{site.files[marker].get(plain, plain)}{gz}"
                super().do_GET()
        self.server, _ = serve.start_server(self.root, handler=Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.origin = origin
        self.url = f"{origin}/{folder}/index.html"
        self.running = True
        c.cleanups.append(lambda: c.browser.forget_offline_copies(origin))
        c.cleanups.append(self.stop)

    def serve(self, marker):
        """From now on the server answers with build `marker`'s files."""
        link = os.path.join(self.root, self.folder)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(os.path.relpath(os.path.join(self.root, marker), os.path.dirname(link)),
                   link + ".new")
        os.replace(link + ".new", link)

    def stop(self):
        if self.running:
            self.server.shutdown()
            self.server.server_close()
            self.running = False


def wait_for_offline_state(c, state):
    seen = wait_until(lambda: c.browser.js(OFFLINE_STATE) == state, SHOW_TIMEOUT)
    check(seen, f"the page's offline copy {state!r}", c.browser.js(OFFLINE_STATE))


def served_by_its_worker(c):
    """Only a page its worker serves leaves the next start to the kept copy once the
    server stops."""
    check(c.browser.js("return navigator.serviceWorker.controller !== null"),
          "the page served by its worker", "served from the network")


def plays_build(c, site, marker, title="title", url=None, opened=None):
    """The page opened (by `opened`, else at url) plays build `marker` whole, from its
    title to the conquest screen; then Escape ends it, which frees the single-copy lock."""
    if opened:
        opened()
        check(wait_until(c.browser.frames_shown, SHOW_TIMEOUT),
              "the game shows frames", c.browser.message())
    else:
        c.open_game(url or site.url)
    c.shows(title)
    shown = c.browser.js(BUILD_SHOWN)
    check(shown == [site.versions[marker], marker, marker],
          f"the page, its script and its WebAssembly all of build {marker}", shown)
    c.plays([(Key("Enter"), "conquest", START)])
    c.press(Key("Escape"), until=lambda: c.browser.exit_status() is not None)
    check(c.browser.exit_status() == 0, "the game ended by Escape", c.browser.exit_status())


def first_visit(c, builds=(("A", False),), answered_once=None, host=()):
    c.before_page_scripts(WASM_BUILD_RECORDER)
    site = OwnSite(c, list(builds), host)
    site.answered_once.update(answered_once or {})
    c.open_game(site.url)
    wait_for_offline_state(c, "ready")
    check(c.shown("#offline-note"), "the page saying the game now plays offline",
          c.browser.js("return document.getElementById('offline-note').outerHTML"))
    return site


def in_a_new_tab(c, url):
    first = c.browser.driver.current_window_handle

    def back():
        c.browser.driver.close()
        c.browser.driver.switch_to.window(first)
    c.browser.new_tab()
    c.cleanups.append(back)
    c.browser.before_page_scripts(WASM_BUILD_RECORDER)
    c.browser.open(url)


def start_url(c, site):
    """The manifest's start address, as the page's own manifest gives it."""
    address = c.browser.driver.execute_async_script(
        "const done = arguments[0];"
        "const manifest = document.querySelector('link[rel=manifest]').href;"
        "fetch(manifest).then((r) => r.json())"
        ".then((m) => done(new URL(m.start_url, manifest).href));")
    check(address == site.url.rsplit("/", 1)[0] + "/", "the start address the game's folder",
          address)
    return address


# How a player starts the game again once the server is gone.
starts = [
    ("a reload", lambda c, site: c.browser.driver.refresh()),
    ("a new tab", lambda c, site: in_a_new_tab(c, site.url)),
    ("the manifest's start address, as from a home screen",
     lambda c, site: c.browser.open(start_url(c, site))),
]


@case
def kept_at_the_first_visit_it_plays_with_the_server_gone(c):
    site = first_visit(c)
    plays_build(c, site, "A", opened=lambda: c.browser.driver.refresh())
    wait_for_offline_state(c, "ready")
    served_by_its_worker(c)
    site.stop()
    for how, opened in starts:
        plays_build(c, site, "A", opened=lambda: opened(c, site))
        check(c.browser.js("return document.getElementById('offline-note').hidden"),
              f"nothing said again of offline play at {how}", "the note shown")


# A first visit's files: as served, and with the page's download of the WebAssembly answered by
# another build's copy, which the worker's install finds there and must not keep.
first_visits = [
    ("as served", {}),
    # (Builds A and B differ in their WebAssembly; their images' data file is one.)
    ("with another build's WebAssembly answered to the page", {"quillmoor.wasm.gz": "B"}),
]


def kept_as_on_the_host(c, site, marker):
    """Every file the offline copies keep, by the build's name for it, each checked to be
    build `marker`'s file of that name on the host."""
    kept = c.browser.driver.execute_async_script(KEPT_DIGESTS)
    served = {}
    for name in kept:
        with open(os.path.join(site.root, marker, name), "rb") as file:
            served[name] = hashlib.sha256(file.read()).hexdigest()
    check(kept == served, f"build {marker}'s files kept",
          sorted(n for n in kept if kept[n] != served[n]))
    return {stamp_build.plain_name(name) for name in kept}


@case
def a_first_visit_fetches_each_file_once_and_keeps_only_this_builds(c):
    for how, answered_once in first_visits:
        site = first_visit(c, [("A", False), ("B", True)], answered_once)
        kept = kept_as_on_the_host(c, site, "A")
        check("quillmoor.data" in kept, f"build A's images kept, {how}", sorted(kept))
        # Fetched once each, by the page (its own, its download) or by the worker (what
        # the page has not fetched); again only a copy that was not this build's.
        requests = {n: count for n, count in site.requests.items() if n != "service-worker.js"}
        once = {name: 1 + (name in answered_once) for name in kept}
        check(requests == once, f"each file fetched once over the network, {how}", requests)
        site.stop()
        plays_build(c, site, "A", opened=lambda: c.browser.driver.refresh())
        for cleanup in reversed(c.cleanups):
            cleanup()
        c.cleanups.clear()


def build_b_waiting_behind_a(c, host=()):
    """Build A kept at a first visit, then B put on the server: the next start plays A to
    its end while B is fetched whole, and B waits beside a still whole A."""
    site = first_visit(c, [("A", False), ("B", True)], host=host)
    site.serve("B")
    plays_build(c, site, "A", opened=lambda: c.browser.driver.refresh())
    wait_for_offline_state(c, "update waiting")
    kept = c.browser.driver.execute_async_script(KEPT_VERSIONS)
    check(sorted(kept) == sorted(site.versions.values()), "both builds kept, A still whole",
          kept)
    return site


def build_b_plays_after(c, site, started):
    """The game started again by `started` comes as build B and plays it whole (its title
    black), A's files gone."""
    started()
    # (Firefox's driver reads none in a page started again that is not parsed yet.)
    check(wait_until(lambda: (c.browser.js(BUILD_SHOWN) or [None])[0] == site.versions["B"],
                     SHOW_TIMEOUT), "the page of build B", c.browser.js(BUILD_SHOWN))
    plays_build(c, site, "B", title="black", opened=lambda: None)
    kept = c.browser.driver.execute_async_script(KEPT_VERSIONS)
    check(kept == [site.versions["B"]], "build B alone kept", kept)
    served_by_its_worker(c)


@case
def an_update_is_fetched_whole_while_the_old_build_plays_and_takes_over_next_start(c):
    site = build_b_waiting_behind_a(c)
    build_b_plays_after(c, site, lambda: c.click_on("#play-again"))
    site.stop()
    plays_build(c, site, "B", title="black", opened=lambda: c.browser.driver.refresh())


# A reload of the page's only tab finds B still waiting (the tab it replaces was open as
# the reload began): the page, served by A, hands over before it fetches a file and starts
# again as B. With the server gone, so that all of B comes from what its worker keeps.
@case
def a_start_that_finds_a_waiting_build_hands_over_and_plays_that_build_whole(c):
    site = build_b_waiting_behind_a(c)
    site.stop()
    build_b_plays_after(c, site, lambda: c.browser.driver.refresh())


@case
def an_update_cut_half_way_leaves_the_old_build_whole(c):
    site = first_visit(c, [("A", False), ("B", True)])
    site.serve("B")
    # (What build A keeps stays: only B's download is cut.)
    serving_with_fault(c, "quillmoor.wasm", "cut")
    plays_build(c, site, "A", opened=lambda: c.browser.driver.refresh())
    wait_for_offline_state(c, "update failed")
    served_by_its_worker(c)
    site.stop()
    plays_build(c, site, "A", opened=lambda: c.browser.driver.refresh())
    kept = c.browser.driver.execute_async_script(KEPT_VERSIONS)
    check(kept == [site.versions["A"]], "build A alone kept", kept)


def plays_without_a_worker(c, where, url):
    """The game at url plays as ever, and nothing is kept or said of offline play."""
    c.open_game(url)
    c.shows("title")
    c.plays([(Key("Enter"), "conquest", START)])
    state = c.browser.driver.execute_async_script(
        "const done = arguments[0];"
        "const kept = navigator.serviceWorker && isSecureContext ?"
        "  navigator.serviceWorker.getRegistrations() : Promise.resolve([]);"
        "kept.then((all) => done([Module.offline, all.length,"
        "  document.getElementById('offline-note').hidden]));")
    check(state == ["unavailable", 0, True],
          f"no offline copy and nothing said of it on {where}", state)
    c.press(Key("Escape"), until=lambda: c.browser.exit_status() is not None)


@case
def from_a_network_address_over_plain_http_the_game_plays_as_ever_without_a_worker(c):
    # A name of the suite's second loopback address: an address of 127.0.0.0/8 itself
    # is a secure context, a name the browsers know nothing of is not.
    plays_without_a_worker(c, "a network address over plain http", c.url.replace(
        f"127.0.0.1:{PORTS[0]}", f"{LAN_NAME}:{PORTS[1]}"))


# Where the browser has no service worker to give, with what stands for it.
no_worker = [
    ("a browser without service workers", "delete Navigator.prototype.serviceWorker;"),
    ("a private window refusing storage",
     "ServiceWorkerContainer.prototype.register = () =>"
     " Promise.reject(new DOMException('Storage refused', 'SecurityError'));"),
]


@case
def without_service_workers_the_game_plays_as_ever_and_says_nothing_of_offline(c):
    for where, stand_in in no_worker:
        c.before_page_scripts(stand_in)
        plays_without_a_worker(c, where, c.url)
        for cleanup in reversed(c.cleanups):
            cleanup()
        c.cleanups.clear()
