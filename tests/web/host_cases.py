"""The browser suite's cases of where the page is served from: a page opened from a file, a
portal's page on another site embedding the game, a host given only the plain files,
scripts/play-web.sh on its port and on the network address it chooses; and hosts that keep
the game otherwise than ours: one labelling the .gz copies gzip-encoded, an edge keeping every
file but the page for ever, one lacking a file.
"""

import os
import queue
import re
import signal
import socket
import subprocess
import threading
import time
import urllib.request

import host_behaviours
import offline_cases as offline
import serve
import stamp_build
from browser import wait_until
from inputs import Key
from suite import PAUSED, PORTS, ROOT, SHOW_TIMEOUT, START, case, check, serving_with_fault


@case
def opened_from_a_file_the_page_says_to_serve_it(c):
    c.browser.open("file://" + os.path.join(c.site, "index.html"))
    message = wait_until(lambda: "http" in c.browser.message() and c.browser.message(), 10)
    check(message and "serve" in message, "the page asking to serve the folder over http",
          c.browser.message())


@case
def embedded_in_another_page_the_paused_line_shows_until_clicked(c):
    # The embedding page and the game from different sites, as a game portal shows games.
    c.browser.open(c.url.replace("/site/index.html", "/embed.html") + "?game=" +
                   c.url.replace("127.0.0.1:" + str(PORTS[0]), "127.0.0.2:" + str(PORTS[1])))
    c.browser.driver.switch_to.frame(c.browser.driver.find_element("id", "game"))
    c.cleanups.append(c.browser.driver.switch_to.default_content)
    check(wait_until(lambda: c.shown("#status") and c.browser.message() == PAUSED,
                     SHOW_TIMEOUT), "the paused line before any click", c.browser.message())
    # The game has come to its frame loop and sleeps there: no frame so far is the pause's
    # doing, not a game still starting.
    c.game_asleep()
    check(c.browser.frames_shown() == 0, "no frame drawn before the click",
          c.browser.frames_shown())
    # The frame lies at the page's corner: its boxes are the page's.
    c.click_on("#canvas")
    check(wait_until(lambda: not c.shown("#status"), 5), "the paused line gone once clicked",
          c.browser.message())
    c.shows("title")
    c.plays([(Key("Enter"), "conquest", START)])


def play_web(c, *arguments):
    """scripts/play-web.sh started with the arguments until the case ends; its lines as they
    come, read beside the case, so that a line that never comes fails the case at a timeout;
    and the list of those read so far."""
    script = os.path.join(ROOT, "scripts", "play-web.sh")
    server = subprocess.Popen([script, *arguments], stdout=subprocess.PIPE, text=True,
                              start_new_session=True)
    c.cleanups.append(lambda: stop_process_group(server))
    lines = queue.Queue()

    def read():
        for line in server.stdout:
            lines.put(line.rstrip())
        lines.put(None)  # the script has ended
    threading.Thread(target=read, daemon=True).start()
    return lines, []


def printed_line(lines, printed, pattern):
    """The first group of the first line to come that matches pattern; None if none comes.
    The script builds the game first (already built here: seconds)."""
    deadline = time.monotonic() + 180
    while time.monotonic() < deadline:
        try:
            line = lines.get(timeout=max(0, deadline - time.monotonic()))
        except queue.Empty:
            return None
        if line is None:
            return None
        printed.append(line)
        found = re.fullmatch(pattern, line)
        if found:
            return found.group(1)
    return None


# Addresses given to --lan --address, and the game's address the script must print: a second
# loopback address stands for the machine's network address; ::1 for an IPv6 one.
LAN_ADDRESSES = [("127.0.0.2", r"http://127\.0\.0\.2:\d+/"), ("::1", r"http://\[::1\]:\d+/")]


@case
def play_web_lan_serves_on_the_address_given_and_the_game_plays_there(c):
    for given, expected in LAN_ADDRESSES:
        lines, printed = play_web(c, "--lan", "--address", given)
        address = printed_line(lines, printed, f"On the network: ({expected})")
        check(address, f"the script printing the address it serves on ({given})", printed)
        c.open_game(address)
        c.shows("title")
        c.plays([(Key("Enter"), "conquest", START)])
        # The QR code for a phone follows the address: rows of blocks.
        qr_code = wait_until(lambda: printed.extend(line for line in drain(lines) if line) or
                             any("\u2588" in line or "\u2580" in line for line in printed), 10)
        check(qr_code, "a QR code of the address", printed)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@case
def play_web_serves_on_one_port_every_run_and_says_when_it_is_taken(c):
    port = free_port()
    # The same port run after run (the one given, as the fixed default is when not given); a
    # second run while the first serves is told that port is taken, and serves on another.
    lines, printed = play_web(c, "--port", str(port))
    served = printed_line(lines, printed, r"Quillmoor is served at http://127\.0\.0\.1:(\d+)/.*")
    check(served == str(port), f"the first run serving on port {port}", printed)
    lines, printed = play_web(c, "--port", str(port))
    said = printed_line(lines, printed, f"(Port {port} is taken, .*)")
    served = printed_line(lines, printed, r"Quillmoor is served at http://127\.0\.0\.1:(\d+)/.*")
    check(said and served and served != str(port),
          f"the second run saying port {port} is taken and serving on another", printed)
    with urllib.request.urlopen(f"http://127.0.0.1:{served}/index.html", timeout=10) as answer:
        check(answer.status == 200, "the game served at the port the second run printed",
              answer.status)
    check(serve.DEFAULT_PORT == 8960, "the default port the documents name", serve.DEFAULT_PORT)


def drain(lines):
    """The lines a queue holds now."""
    found = []
    while not lines.empty():
        line = lines.get()
        if line is not None:
            found.append(line)
    return found


def stop_process_group(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass  # ended already, with all it started
    process.wait(timeout=10)


@case
def without_the_compressed_copies_the_plain_files_are_fetched(c):
    c.open_game(c.url.replace("/index.html", "/plain-only/index.html"))
    c.shows("title")
    # By the page's own download (fetch), not by the game's own loading (script, XHR).
    fetched = [[stamp_build.plain_name(name), initiator] for name, initiator in c.browser.js(
        "return performance.getEntriesByType('resource')"
        ".map(e => [e.name.split('/').pop(), e.initiatorType])"
        ".filter(([name]) => name.startsWith('quillmoor.'))")]
    expected = [[name, "fetch"] for name in ["quillmoor.data", "quillmoor.js", "quillmoor.wasm"]]
    check(sorted(fetched) == expected, "the plain files, fetched by the page", fetched)
    c.plays([(Key("Enter"), "conquest", START)])


# --- Hosts that keep the game otherwise than ours: the offline cases' builds and steps, on a
# server that does what such a host does (host_behaviours.py) ---------------------------------

def words_of_a_file_not_kept(c):
    return c.browser.js("const line = document.getElementById('not-kept');"
                        "return line && !line.hidden ? line.textContent : null")


# The compressed copies labelled Content-Encoding: gzip come unpacked: the worker checks them as
# the plain files and keeps them as those, and the game plays from them.
@case
def on_a_host_labelling_gz_files_gzip_encoded_the_game_is_kept_and_plays_offline(c):
    site = offline.first_visit(c, host=(host_behaviours.GzipLabelled,))
    kept = offline.kept_as_on_the_host(c, site, "A")
    check({"quillmoor.js", "quillmoor.wasm", "quillmoor.data"} <= kept,
          "the plain script and WebAssembly kept, as the host's unpacked copies", sorted(kept))
    check(words_of_a_file_not_kept(c) is None, "nothing said of a file not kept",
          words_of_a_file_not_kept(c))
    site.stop()
    offline.plays_build(c, site, "A", opened=lambda: c.browser.driver.refresh())


# Behind a cache that keeps every file but the page for ever, whatever the browser asks: the
# update reaches the player at the next start and plays at the one after, with the server gone,
# all of it from what B's worker keeps.
@case
def behind_an_edge_keeping_all_but_the_page_an_update_plays_within_two_starts(c):
    site = offline.build_b_waiting_behind_a(c, host=(host_behaviours.EdgeKeepingAllButPages,))
    site.stop()
    offline.build_b_plays_after(c, site, lambda: c.browser.driver.refresh())


# A file the host does not have (an icon left out of an upload): the game plays from the
# network, and the page says once why it is not kept.
@case
def a_file_that_cannot_be_kept_is_said_once_and_the_game_plays_online(c):
    serving_with_fault(c, "icon-512.png", "missing")
    c.before_page_scripts(offline.WASM_BUILD_RECORDER)
    site = offline.OwnSite(c, [("A", False)])
    c.open_game(site.url)
    offline.wait_for_offline_state(c, "unavailable")
    said = wait_until(lambda: words_of_a_file_not_kept(c), SHOW_TIMEOUT)
    icon = site.files["A"]["icon-512.png"]
    words = (f"Quillmoor could not be kept on this device for offline play ({icon} is not on "
             "the host): it plays here while online.")
    check(said == words, f"the page saying \"{words}\"", said)
    check(c.browser.js("return document.getElementById('offline-note').hidden"),
          "nothing said of offline play", "the note shown")
    offline.plays_build(c, site, "A", opened=lambda: None)
    check(words_of_a_file_not_kept(c) == words, "said once, and said still",
          words_of_a_file_not_kept(c))
