"""The browser suite's cases of what the page does and says around the game: a hidden page or a
canvas without the keyboard runs no frame, the paused line, the download's progress, a failed
download or a failing game said in words with Retry, a broken image, no WebGL, and what the
page's head offers a preview, a home screen and a screen reader.
"""

import os
import re

import stamp_build
from browser import wait_until
from inputs import Key
from suite import (ANOTHER_TAB, GLIDE_RIGHT_X, ONE_RIGHT, PAUSED, PORTS, SHOW_TIMEOUT, START,
                   FAULTS, case, check, fault_serving, holds_the_single_copy_lock,
                   refused_in_a_second_tab, wait_while_downloading)


# A browser that keeps giving a hidden page animation frames (Chromium gives none): then only
# the game's own look at the page's visibility keeps it from running. A case can hold these
# frames back: each one waits while window.framesLeft is 0, and uses one up.
ANIMATION_FRAMES_WHILE_HIDDEN = (
    "window.framesLeft = Infinity;"
    "window.requestAnimationFrame = (callback) => {"
    "  const run = () => {"
    "    if (window.framesLeft <= 0) { setTimeout(run, 16); return; }"
    "    window.framesLeft -= 1;"
    "    callback(performance.now());"
    "  };"
    "  setTimeout(run, 16);"
    "};")


@case
def hidden_mid_glide_no_frame_runs_and_the_glide_resumes(c):
    # The browser here keeps giving the hidden page animation frames, and the page says it
    # keeps the focus (a minimised window loses it here, which alone would stop the game): it
    # is the game's own look at the page's visibility that must stop it.
    c.before_page_scripts(ANIMATION_FRAMES_WHILE_HIDDEN + "document.hasFocus = () => true;")
    # The software renderer: its canvas can be read while the page is hidden.
    c.open_game(c.url + "?renderer=software")
    c.plays([(Key("Enter"), "conquest", START)])
    # A glide lasts a few frames and hiding the page takes a few round trips: the frames are
    # held back after the glide's second, so the page hides mid-glide however busy the machine.
    c.browser.js("window.framesLeft = 0")
    held_at = c.browser.frames_shown()
    c.browser.key("ArrowRight", True)
    c.browser.js("window.framesLeft = 2")
    check(wait_until(lambda: c.browser.frames_shown() == held_at + 2, SHOW_TIMEOUT),
          "two frames of the glide", c.browser.frames_shown() - held_at)
    try:
        c.set_hidden(True)
        # Hiding, like any loss of the keyboard, lets go of every key: the glide goes on alone.
        c.browser.key("ArrowRight", False)
        c.browser.js("window.framesLeft = Infinity")
        c.game_asleep()
        # Hidden timers run at most once a second: two seconds see one at least.
        after = c.frames_stand_still(2.0, "no frame while the page is hidden")
        # What the page holds while hidden is the frame the game stopped at.
        stopped = c.screenshot_path("while-hidden")
        c.browser.read_2d_canvas(stopped)
        check(c.glide_frame(stopped, GLIDE_RIGHT_X) is not None,
              "a frame of the glide while the page is hidden", stopped)
    finally:
        c.set_hidden(False)
    c.shows("conquest", ONE_RIGHT)
    check(c.browser.frames_shown() > after, "frames again once the page is visible",
          c.browser.frames_shown())


@case
def canvas_without_the_keyboard_no_frame_runs_until_clicked(c):
    c.open_game()
    c.plays([(Key("Enter"), "conquest", START)])
    c.browser.js("document.getElementById('canvas').blur()")
    c.frames_stop()
    after = c.frames_stand_still(1.0, "no frame while the canvas has not the keyboard")
    c.click_on("#canvas")
    c.frames_resume(after)
    c.plays([(Key("ArrowRight"), "conquest", ONE_RIGHT)])


@case
def broken_title_image_is_black_and_the_game_runs_on(c):
    c.open_game(c.url.replace("/index.html", "/broken-title/index.html"))
    c.shows("black")
    c.plays([(Key("Enter"), "conquest", START)])


@case
def failed_download_says_what_failed_and_retry_plays(c):
    for fault, words in [("missing", "quillmoor.wasm: the server answered 404"),
                         ("cut", "download of quillmoor.wasm broke off")]:
        fault_serving(c, "quillmoor.wasm", fault)
        c.browser.open(c.url)
        said = wait_until(lambda: c.shown("#retry") and c.browser.message(), SHOW_TIMEOUT)
        check(said and words in said, f"the page saying \"{words}\" with Retry", said)
        check(c.browser.frames_shown() == 0, "no frame", c.browser.frames_shown())
        FAULTS.clear()
        c.click_on("#retry")
        check(wait_while_downloading(c.browser, c.browser.frames_shown),
              "the game running after Retry",
              c.browser.message())
        c.shows("title")
        c.plays([(Key("Enter"), "conquest", START)])


# The game failing in each state the page can show, and the words it must then say: before
# its first frame (an abort as it starts), while it plays (its frame wait's call into the
# browser fails: an error from the game's own script) and while the page shows "Paused"
# (emscripten's abort, as the runtime calls it on a fatal error).
FAILING_FRAME_WAIT = """
const requestFrame = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (callback) => {
  if (window.framesFail) throw new Error('a stand-in failure of the frame wait');
  return requestFrame(callback);
};"""
GAME_FAILURES = [
    # stand-in before the page's scripts, how the case makes it fail once it shows that state
    ("starting", "window.Module = {preRun: [() => abort('a stand-in abort as it starts')]};",
     None, "Quillmoor stopped while starting: a stand-in abort"),
    ("playing", FAILING_FRAME_WAIT, "window.framesFail = true",
     "Quillmoor stopped while playing: a stand-in failure of the frame wait"),
    ("paused", "", "try { abort('a stand-in abort while paused') } catch (aborted) {}",
     "Quillmoor stopped while playing: a stand-in abort while paused"),
]


@case
def game_failing_in_every_state_says_so_gives_the_lock_back_and_retry_plays(c):
    for state, stand_in, fail, words in GAME_FAILURES:
        stand_in_id = c.browser.before_page_scripts(stand_in)
        try:
            c.browser.open(c.url)
            if state == "playing":
                c.shows("title")
                check(holds_the_single_copy_lock(c), "the lock held while playing", False)
            elif state == "paused":
                c.shows("title")
                c.browser.js("document.getElementById('canvas').blur()")
                check(wait_until(lambda: c.browser.message() == PAUSED, 5),
                      "the paused line", c.browser.message())
            if fail:
                c.browser.js(fail)
            said = wait_until(lambda: c.shown("#retry") and c.browser.message(), SHOW_TIMEOUT)
            check(said and said.startswith(words), f"the page saying \"{words}\" with Retry "
                  f"({state})", c.browser.message())
            check(not holds_the_single_copy_lock(c), f"the lock given back ({state})", True)
        finally:
            c.browser.no_longer_before_page_scripts(stand_in_id)
        c.click_on("#retry")
        check(wait_while_downloading(c.browser, c.browser.frames_shown),
              "the game running after Retry", c.browser.message())
        c.shows("title")
        c.plays([(Key("Enter"), "conquest", START)])


NO_WEBGL = (
    "const getContext = HTMLCanvasElement.prototype.getContext;"
    "HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {"
    "  return kind.includes('webgl') ? null : getContext.call(this, kind, ...rest);"
    "};")


@case
def without_webgl_the_page_says_so_and_the_game_draws_in_software(c):
    c.before_page_scripts(NO_WEBGL)
    c.open_game()
    c.shows("title")
    check(c.drawing_context() == "2d", "the game drawing into a 2D canvas", c.drawing_context())
    help_line = c.browser.js("return document.getElementById('help').textContent")
    check("no WebGL" in help_line, "the page saying there is no WebGL", help_line)
    c.plays([(Key("Enter"), "conquest", START)])


@case
def paused_line_shows_while_the_game_stands_still_and_goes_when_it_runs(c):
    c.open_game()
    c.plays([(Key("Enter"), "conquest", START)])
    check(not c.shown("#status"), "nothing over the picture while the game runs",
          c.browser.message())
    x, y, width, height = c.browser.box("#canvas")
    c.click(x + width / 2, y + height + 10)
    check(wait_until(lambda: c.shown("#status") and c.browser.message() == PAUSED, 5),
          "the paused line after a click outside the picture", c.browser.message())
    c.frames_stop()
    c.click_on("#canvas")
    check(wait_until(lambda: not c.shown("#status"), 5), "the paused line gone once clicked",
          c.browser.message())
    c.plays([(Key("ArrowRight"), "conquest", ONE_RIGHT)])
    c.set_hidden(True)
    check(wait_until(lambda: c.browser.message() == PAUSED, 5),
          "the paused line while the page is hidden", c.browser.message())
    c.set_hidden(False)
    check(wait_until(lambda: not c.shown("#status"), 5), "the paused line gone once shown",
          c.browser.message())
    c.plays([(Key("ArrowLeft"), "conquest", START)])


@case
def page_has_a_preview_icons_a_manifest_and_names_for_every_control(c):
    c.open_game()
    c.shows("title")
    head = c.browser.js("""
        const meta = (key) => { const m = document.querySelector(
            `meta[property="${key}"], meta[name="${key}"]`); return m && m.content; };
        return {title: meta('og:title'), description: !!meta('og:description'),
                image: meta('og:image'), theme: meta('theme-color'),
                capable: meta('apple-mobile-web-app-capable'),
                manifest: document.querySelector('link[rel=manifest]').href,
                icon: document.querySelector('link[rel=icon]').href,
                touchIcon: document.querySelector('link[rel=apple-touch-icon]').href,
                noscript: document.querySelector('noscript').textContent.trim().length > 0,
                live: document.getElementById('message').getAttribute('aria-live')};""")
    check(head["title"] == "Quillmoor" and head["description"] and head["theme"] and
          head["capable"] == "yes" and head["noscript"] and head["live"] == "polite",
          "a title and description for previews, a theme colour, home-screen full screen, a "
          "<noscript> line, a status line read out", head)
    manifest = c.browser.js("return fetch(arguments[0]).then(r => r.json())".replace(
        "arguments[0]", repr(head["manifest"])))
    check(manifest["display"] == "fullscreen" and manifest["orientation"] == "landscape" and
          manifest["name"] == "Quillmoor", "a manifest for full screen on its side", manifest)
    images = [(head["image"], 960, 540), (head["icon"], 64, 64), (head["touchIcon"], 180, 180)]
    base = head["manifest"].rsplit("/", 1)[0] + "/"
    images += [(base + icon["src"], *map(int, icon["sizes"].split("x")))
               for icon in manifest["icons"]]
    for url, width, height in images:
        size = c.browser.driver.execute_async_script(
            "const done = arguments[1]; const image = new Image();"
            "image.onload = () => done([image.naturalWidth, image.naturalHeight]);"
            "image.onerror = () => done(null); image.src = arguments[0];", url)
        check(size == [width, height], f"{url} a {width} x {height} picture", size)
    unnamed = c.browser.js(
        "return Array.from(document.querySelectorAll('button, [role=button], canvas'))"
        ".filter(e => !(e.getAttribute('aria-label') || e.textContent.trim()))"
        ".map(e => e.outerHTML)")
    check(unnamed == [], "an accessible name on every control and button", unnamed)


@case
def download_shows_the_bytes_so_far_of_the_total(c):
    # Slow enough that the page's download takes a few seconds.
    c.browser.cdp("Network.enable")
    c.browser.cdp("Network.emulateNetworkConditions", {
        "offline": False, "latency": 50, "downloadThroughput": 200_000,
        "uploadThroughput": 200_000})
    # Every text the message line takes, kept by the page from its first moment, and where
    # the picture stood while the first bytes came.
    recorder = c.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.messageLines = [];
        new MutationObserver(() => {
          const message = document.getElementById('message');
          if (message && message.textContent !== messageLines[messageLines.length - 1]) {
            messageLines.push(message.textContent);
            if (message.textContent.startsWith('Downloading') && !window.boxWhileLoading) {
              const box = document.getElementById('canvas').getBoundingClientRect();
              window.boxWhileLoading = [box.x, box.y, box.width, box.height];
            }
          }
        }).observe(document, {subtree: true, childList: true, characterData: true});"""})
    try:
        c.open_game()
    finally:
        c.browser.cdp("Page.removeScriptToEvaluateOnNewDocument", recorder)
        c.browser.cdp("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    lines = c.browser.js("return messageLines")
    files = stamp_build.files_of(c.site)
    fetched = [files["quillmoor.js"] + ".gz", files["quillmoor.wasm"] + ".gz",
               files["quillmoor.data"]]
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
    # Laid out before the download: nothing moves when the game arrives.
    check(c.browser.js("return boxWhileLoading") == c.browser.box("#canvas"),
          "the picture where it stays from the first bytes on", c.browser.js(
              "return boxWhileLoading"))


# A page of no game, where a player goes from the game's page before coming back with Back:
# beside the game on its own host, and on another site.
ELSEWHERE = "<!doctype html><title>Elsewhere</title><p>Another page."
# Set on the game's page as the player leaves it; still there on Back only if the browser kept
# the page whole (its back/forward cache), gone if it loaded the page afresh.
MARK_LEFT = "window.leftAt = Module.framesShown; return true"
RESTORED = "return window.leftAt !== undefined"


def elsewhere_pages(c):
    """The addresses of the page of no game: on the game's own host, and on another site."""
    with open(os.path.join(os.path.dirname(c.site), "elsewhere.html"), "w",
              encoding="utf-8") as page:
        page.write(ELSEWHERE)
    return [("a page of the same host", f"http://127.0.0.1:{PORTS[0]}/elsewhere.html"),
            ("another site", f"http://127.0.0.2:{PORTS[1]}/elsewhere.html")]


def back_to_the_game(c, where):
    """Back from the page of no game; says, and returns, whether the browser restored the
    game's page from its back/forward cache or loaded it afresh."""
    c.browser.driver.back()
    check(wait_until(lambda: c.browser.js("return !!document.getElementById('canvas')"),
                     SHOW_TIMEOUT), "the game's page again after Back", c.browser.js(
                         "return location.href"))
    restored = c.browser.js(RESTORED)
    print(f"      Back from {where}: the page "
          f"{'restored from the back/forward cache' if restored else 'loaded afresh'}")
    return restored


def runs_or_says_paused_then_runs_after_a_click(c):
    """The game running, or the page saying it is paused and the game running once the
    canvas is clicked; returns the frame count it then runs on from."""
    settled = ("const running = document.getElementById('status').hidden;"
               f"return running ? 'running' : document.getElementById('message').textContent"
               f" === '{PAUSED}' ? 'paused' : null")
    seen = wait_until(lambda: c.browser.js(settled), SHOW_TIMEOUT)
    check(seen, "the game running, or the page saying it is paused", c.browser.message())
    if seen == "paused":
        c.click_on("#canvas")
        check(wait_until(lambda: c.browser.js(settled) == "running", 5),
              "the paused line gone once clicked", c.browser.message())
    at = c.browser.frames_shown()
    c.frames_resume(at)
    return at


def holds_the_lock(c, web_locks):
    """This page's game holds the single-copy lock (its own record), and the browser says so
    where it has Web Locks."""
    held = wait_until(lambda: c.browser.js("return Module.gameLockHeld === true") and (
        not web_locks or holds_the_single_copy_lock(c)), SHOW_TIMEOUT)
    check(held, "the single-copy lock held by the game's page", c.browser.js(
        "return Module.gameLockHeld"))


def a_step_across(c, at):
    """A key that moves the protagonist between the two tiles the case uses, read by a frame
    and seen; where the protagonist stands then."""
    key, to = ("ArrowLeft", START) if at == ONE_RIGHT else ("ArrowRight", ONE_RIGHT)
    c.plays([(Key(key), "conquest", to)])
    return to


def back_to_the_game_it_plays_on_holding_the_lock(c, stand_in):
    """Played to the conquest screen, left for another page and come back to with Back: the
    game plays on from where it was (or, loaded afresh, from its start), holding the
    single-copy lock. A tab of the game opened while the player was away plays, and the
    game's page, come back to, does not play beside it."""
    web_locks = stand_in is None
    if stand_in:
        c.before_page_scripts(stand_in)
    c.open_game()
    c.plays([(Key("Enter"), "conquest", START), (Key("ArrowRight"), "conquest", ONE_RIGHT)])
    at = ONE_RIGHT
    pages = elsewhere_pages(c)
    for where, address in pages:
        c.browser.js(MARK_LEFT)
        c.browser.open(address)
        if back_to_the_game(c, where):
            runs_or_says_paused_then_runs_after_a_click(c)
            c.shows("conquest", at)
        else:
            check(wait_while_downloading(c.browser, c.browser.frames_shown),
                  "the game running in the page loaded afresh", c.browser.message())
            c.shows("title")
            c.plays([(Key("Enter"), "conquest", START)])
            at = START
        at = a_step_across(c, at)
        holds_the_lock(c, web_locks)
        refused_in_a_second_tab(c, stand_in, "Web Locks" if web_locks else "a broadcast channel")
        runs_or_says_paused_then_runs_after_a_click(c)
        at = a_step_across(c, at)

    # Away, and the game started in another tab meanwhile: that tab plays; the game's page,
    # come back to, stands still and says the game is open in the other tab.
    where, address = pages[0]
    c.browser.js(MARK_LEFT)
    c.browser.open(address)
    first = c.browser.driver.current_window_handle
    c.browser.new_tab()
    second = c.browser.driver.current_window_handle
    if stand_in:
        c.browser.before_page_scripts(stand_in)
    c.open_game()
    c.shows("title")
    c.browser.driver.switch_to.window(first)
    restored = back_to_the_game(c, where)
    said = wait_until(lambda: c.shown("#retry") and c.browser.message(), SHOW_TIMEOUT)
    check(said and ANOTHER_TAB in said, "the game's page, come back to, saying the game is "
          f"open in another tab, with Retry ({'restored' if restored else 'afresh'})",
          c.browser.message())
    check(c.browser.js("return Module.gameLockHeld !== true"), "no lock in the page come back "
          "to", True)
    c.frames_stand_still(0.5, "no frame in the page come back to")
    c.browser.driver.switch_to.window(second)
    holds_the_lock(c, web_locks)
    c.browser.driver.close()
    c.browser.driver.switch_to.window(first)
    # The other tab closed, Retry plays here.
    c.click_on("#retry")
    check(wait_while_downloading(c.browser, c.browser.frames_shown),
          "the game running after Retry", c.browser.message())
    c.shows("title")
    c.plays([(Key("Enter"), "conquest", START)])
    holds_the_lock(c, web_locks)


@case
def back_from_another_page_the_game_plays_on_holding_the_single_copy_lock(c):
    back_to_the_game_it_plays_on_holding_the_lock(c, None)


@case
def back_from_another_page_without_web_locks_the_game_plays_on_holding_the_channel(c):
    # (Imported here: imported with this file, the tabs' cases would be listed before its own.)
    from tab_cases import NO_WEB_LOCKS  # pylint: disable=import-outside-toplevel
    back_to_the_game_it_plays_on_holding_the_lock(c, NO_WEB_LOCKS)
