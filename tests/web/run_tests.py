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
import queue
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import traceback
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import lan_address  # noqa: E402  (how scripts/play-web.sh --lan picks its address)
import serve  # noqa: E402  (the same server scripts/play-web.sh uses)

from browser import Browser, wait_until  # noqa: E402
from inputs import STAND_IN_PAD, Finger, Key, PadButton  # noqa: E402
import offline_cases  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The files the server answers for with a fault, {name: "missing" or "cut"}: set by a case.
FAULTS = {}
# The ports of the two servers: on 127.0.0.1, and on 127.0.0.2, another site.
PORTS = []

# Where the protagonist stands: on entry, and one tile to the right; the glide's frames between.
START = (360, 0)
ONE_RIGHT = (420, 0)
TWO_RIGHT = (480, 0)
GLIDE_RIGHT_X = [410, 415, 418, 419]
# Frames appear within seconds on a busy machine.
SHOW_TIMEOUT = 15
# About a second of frames: a key held this long is still one press.
A_SECOND_OF_FRAMES = 60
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
        that a screen caught in passing does not count; fails with the last difference."""
        label = screen if position is None else f"{screen}-{position[0]}-{position[1]}"
        path = self.screenshot_path(label)
        seen = 0
        answer = ""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.browser.canvas_screenshot(path)
            same, answer = self.checker.check(path, screen, position, self.part)
            seen = seen + 1 if same else 0
            if seen == in_a_row:
                return
            time.sleep(0.05)
        raise AssertionError(f"expected the {label} frame; {answer} (see {path})")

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
            if self.checker.check(path, "conquest", (x, 0))[0]:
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
    check(c.drawing_context() == c.renderer, f"the game drawing with {c.renderer}",
          c.drawing_context())
    c.browser.page_screenshot(os.path.join(c.folder, "page.png"))


@case
def return_then_right_then_round_the_cycle(c):
    c.open_game()
    c.shows("title")
    c.plays([
        (Key("Enter"), "conquest", START),
        (Key("ArrowRight"), "conquest", ONE_RIGHT),
        (Key("Enter"), "terminal"),
        # The keypad's Enter is Return too.
        (Key("NumpadEnter"), "title"),
        (Key("Enter"), "conquest", START),
    ])


@case
def held_return_switches_once(c):
    c.open_game()
    c.shows("title")
    # The browser repeats a held key's keyDown: still the one press.
    c.plays([(Down(Key("Enter")), "conquest", START)] + [(repeated("Enter"),)] * 10 +
            [(repeated("Enter"), "conquest", START), (Up(Key("Enter")), "conquest", START)])


@case
def browser_repeats_never_count_as_presses(c):
    # Held before the canvas had the keyboard, a key's first keyDown there is a repeat.
    c.open_game()
    c.plays([(Key("Enter"), "conquest", START)])
    for code in ["ArrowRight", "Enter"]:
        c.browser.js("document.getElementById('canvas').blur()")
        paused = c.frames_stop()
        c.browser.key(code, True)
        c.click_on("#canvas")
        c.frames_resume(paused)
        c.plays([(repeated(code),)] * 5 + [(repeated(code), "conquest", START),
                                           (Up(Key(code)), "conquest", START)])


@case
def key_held_across_a_hidden_page_is_one_press(c):
    for code, *moved in [("ArrowRight", "conquest", ONE_RIGHT), ("Enter", "terminal")]:
        c.open_game()
        c.plays([(Key("Enter"), "conquest", START), (Down(Key(code)), *moved)])
        c.set_hidden(True)
        after = c.frames_stop()
        c.set_hidden(False)
        c.frames_resume(after)
        c.plays([(repeated(code),)] * 5 + [(repeated(code), *moved), (Up(Key(code)), *moved)])


@case
def key_let_go_away_from_the_canvas_acts_when_pressed_again(c):
    # Held on the canvas, let go after a click below it took the keyboard away.
    c.open_game()
    c.plays([(Key("Enter"), "conquest", START), (Down(Key("ArrowRight")), "conquest", ONE_RIGHT)])
    x, y, width, height = c.browser.box("#canvas")
    c.click(x + width / 2, y + height + 10)
    check(not c.canvas_has_keyboard(), "the click below taking the keyboard from the canvas",
          c.browser.js("return document.activeElement.tagName"))
    c.browser.key("ArrowRight", False)
    c.click_on("#canvas")
    c.plays([(Key("ArrowRight"), "conquest", TWO_RIGHT)])


@case
def arrow_keys_do_not_scroll_the_page(c):
    c.open_game()
    c.browser.js("window.arrowDefaults = [];"
                 "window.addEventListener('keydown', e => arrowDefaults.push(e.defaultPrevented));")
    c.plays([(Key(code),) for code in ["ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft"]])
    prevented = c.browser.js("return window.arrowDefaults")
    check(prevented == [True] * 4, "every arrow key's default action (scrolling) prevented",
          prevented)


# What "?renderer=" asks for, the render driver the page hands to SDL for it and the canvas
# the game then draws with: only the software renderer is taken; any other text is no setting
# of the game's, even a driver's name, and SDL never sees it.
RENDERERS = [("software", "software", "2d"), ("opengles2", None, "webgl"),
             ("no such renderer", None, "webgl")]


@case
def software_renderer_frames_are_exact_too_and_no_other_renderer_is_taken(c):
    for asked, driver, context in RENDERERS:
        c.open_game(c.url + "?renderer=" + urllib.parse.quote(asked))
        c.shows("title")
        handed = c.browser.js("return ENV.SDL_RENDER_DRIVER || null")
        check(handed == driver, f"the render driver handed to SDL for ?renderer={asked}",
              handed)
        check(c.drawing_context() == context, f"the game drawing into a {context} canvas "
              f"for ?renderer={asked}", c.drawing_context())
        c.plays([(Key("Enter"), "conquest", START)])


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


# The single-copy check as the browser offers it: Web Locks, or, where a stand-in script has
# removed them (as on a page from a network address over plain http), the broadcast channel
# the game falls back to.
#
# Without Web Locks a starting tab claims the game on the channel and listens for a while (the
# timer it sets right after claiming): the tabs that started with it, or one already playing,
# answer within that time on a phone. On a busy machine a tab may answer later, and the case
# is about what the pages do with the claims and answers, not how soon they come. So each tab
# holds a Web Lock of its own, out of the page's sight, named by its claim, from just before
# its claim goes out until its channel closes or the page goes (the browser lets go of a
# page's locks however it ends); and a tab's time for listening ends only once its page has
# taken a claim from every other tab holding such a lock, or has given way. (It gives up after
# a minute, and the case then fails on what the tabs decided.)
CLAIMS_HEARD = """
(() => {
  const Channel = window.BroadcastChannel;
  const setTimer = window.setTimeout;
  const locks = navigator.locks;
  const prefix = 'quillmoor-test-claim ';
  let asking = null;
  window.BroadcastChannel = class extends Channel {
    constructor(...names) {
      super(...names);
      this.heard = new Set();
    }
    // A claim counts as heard once the page's own handler has taken it.
    set onmessage(handler) {
      super.onmessage = handler && ((event) => {
        handler(event);
        if (event.data && event.data.claim) {
          this.heard.add(event.data.claim);
        }
      });
    }
    get onmessage() {
      return super.onmessage;
    }
    postMessage(message) {
      if (!message || message.kind !== 'claim' || message.answer) {
        return super.postMessage(message);
      }
      const claim = {mine: message.claim, heard: this.heard, sent: false};
      let release = null;
      this.close = () => {
        if (release) {
          release();
        }
        Channel.prototype.close.call(this);
      };
      locks.request(prefix + claim.mine, () => new Promise((resolve) => {
        release = resolve;
        Channel.prototype.postMessage.call(this, message);
        claim.sent = true;
      }));
      asking = claim;
      return undefined;
    }
  };
  window.setTimeout = function (callback, ...rest) {
    const claim = asking;
    asking = null;
    if (!claim) {
      return setTimer(callback, ...rest);
    }
    const giveUpAt = Date.now() + 60000;
    const whenHeard = async () => {
      const claimants = !claim.sent ? null : (await locks.query()).held
          .filter((lock) => lock.name.startsWith(prefix))
          .map((lock) => lock.name.slice(prefix.length));
      const allHeard = claimants !== null &&
          claimants.every((other) => other === claim.mine || claim.heard.has(other));
      return Module.gameLockRefused || allHeard || Date.now() > giveUpAt
          ? callback() : setTimer(whenHeard, 20);
    };
    return setTimer(whenHeard, ...rest);
  };
})();"""
# The stand-in keeps Web Locks for itself before the page loses them.
NO_WEB_LOCKS = CLAIMS_HEARD + "delete Navigator.prototype.locks;"
SINGLE_COPY_CHECKS = [("Web Locks", None), ("a broadcast channel", NO_WEB_LOCKS)]


@case
def second_tab_refused(c):
    for kind, stand_in in SINGLE_COPY_CHECKS:
        if stand_in:
            c.before_page_scripts(stand_in)
        c.open_game()
        check(c.browser.js("return navigator.locks === undefined") == bool(stand_in),
              f"a page with {kind} only", c.browser.js("return !!navigator.locks"))
        c.shows("title")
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
            check("already open in another tab" in message, "the page saying so", message)
        finally:
            c.browser.driver.close()
            c.browser.driver.switch_to.window(first)
        c.plays([(Key("Enter"), "conquest", START)])


# Holds the game's start back until the case names the moment (startGameAt, in the clock all
# tabs share), so that tabs start exactly so far apart; window.gated says it is held.
START_GATE = """
window.Module = {preRun: [() => {
  addRunDependency('start-gate');
  window.gated = true;
}]};
window.startGameAt = (at) => setTimeout(() => removeRunDependency('start-gate'), at - Date.now());
"""
# Whether this tab's game has settled the single-copy check: "held", "refused" or None.
LOCK_OUTCOME = ("return !window.Module ? null : Module.gameLockHeld ? 'held' :"
                " Module.gameLockRefused ? 'refused' : null")


@case
def tabs_started_close_together_without_web_locks_exactly_one_plays(c):
    # Each row: how long after the first tab's game the second tab's starts, in seconds.
    # (Two windows, so that neither is a background tab, whose timers the browser slows.)
    for apart in [0, 0.1, 0.25, 0.4, 3.0]:
        first = c.browser.driver.current_window_handle
        held_back = c.browser.before_page_scripts(NO_WEB_LOCKS + START_GATE)
        c.browser.new_window()
        second = c.browser.driver.current_window_handle
        c.browser.before_page_scripts(NO_WEB_LOCKS + START_GATE)
        handles = [first, second]
        try:
            for handle in handles:
                c.browser.driver.switch_to.window(handle)
                c.browser.open(c.url)
                check(wait_until(lambda: c.browser.js("return window.gated === true"),
                                 SHOW_TIMEOUT), "the game held back before it starts", "")
            # A moment both tabs are told of before it comes.
            at = c.browser.js("return Date.now()") + 500
            for handle, delay in zip(handles, [0, apart]):
                c.browser.driver.switch_to.window(handle)
                c.browser.js(f"startGameAt({at + 1000 * delay})")

            def outcomes():
                seen = []
                for handle in handles:
                    c.browser.driver.switch_to.window(handle)
                    seen.append(c.browser.js(LOCK_OUTCOME))
                return seen if None not in seen else None
            settled = wait_until(outcomes, SHOW_TIMEOUT + apart)
            check(settled and sorted(settled) == ["held", "refused"],
                  f"one tab playing, the other refused, {apart} s apart", settled)
        finally:
            c.browser.driver.switch_to.window(second)
            c.browser.driver.close()
            c.browser.driver.switch_to.window(first)
            c.browser.no_longer_before_page_scripts(held_back)


@case
def escape_ends_the_game_with_status_zero_and_lets_a_new_tab_play(c):
    c.open_game()
    c.shows("title")
    c.press(Key("Escape"), until=lambda: c.browser.exit_status() is not None)
    check(c.browser.exit_status() == 0, "exit status 0", c.browser.exit_status())
    message = c.browser.message()
    check("ended" in message and c.shown("#play-again"),
          "the page saying the game has ended, with Play again", [message, c.shown("#play-again")])
    c.frames_stand_still(0.5, "no frame after the end")
    # The ended game no longer holds the one-copy lock, though its tab is still open.
    first = c.browser.driver.current_window_handle
    c.browser.new_tab()
    try:
        c.open_game()
        c.plays([(Key("Enter"), "conquest", START)])
    finally:
        c.browser.driver.close()
        c.browser.driver.switch_to.window(first)
    # Play again starts the game afresh in the ended tab.
    c.click_on("#play-again")
    check(wait_while_downloading(c.browser, lambda: c.browser.exit_status() is None and
                                 c.browser.frames_shown()),
          "the game running again", c.browser.message())
    c.shows("title")
    c.plays([(Key("Enter"), "conquest", START), (Key("ArrowRight"), "conquest", ONE_RIGHT)])


@case
def broken_title_image_is_black_and_the_game_runs_on(c):
    c.open_game(c.url.replace("/index.html", "/broken-title/index.html"))
    c.shows("black")
    c.plays([(Key("Enter"), "conquest", START)])


@case
def opened_from_a_file_the_page_says_to_serve_it(c):
    c.browser.open("file://" + os.path.join(c.site, "index.html"))
    message = wait_until(lambda: "http" in c.browser.message() and c.browser.message(), 10)
    check(message and "serve" in message, "the page asking to serve the folder over http",
          c.browser.message())


# Screens, in CSS pixels at a device pixel ratio, and the whole multiple of 960 x 540 that the
# picture must be shown at (0: any size, a whole multiple or not, of at least 85 % of the
# largest 16 : 9 box). The real pages are browser windows and phones with their bars shown.
SCREENS = [
    # width, height, ratio, phone, whole multiple
    (640, 360, 1, False, 0),
    (1280, 720, 1, False, 0),
    (1920, 1080, 1, False, 2),
    (3840, 2160, 1, False, 4),
    # A 1920 x 1080 monitor's browser window; laptops at 125 % and 150 %; a 1366 x 768 one.
    # (Before the phones: a page shows its touch controls from the first touch screen on.)
    (1920, 960, 1, False, 0),
    (1536, 730, 1.25, False, 0),
    (1280, 620, 1.5, False, 0),
    (1366, 657, 1, False, 0),
    (844, 390, 3, True, 2),
    # A phone upright: the picture across its width, and a line asking to turn it.
    (390, 844, 3, True, 0),
    # Phones on their side with the browser's bars showing.
    (915, 356, 2.625, True, 0),
    (844, 340, 3, True, 0),
]
# The share of the largest box the picture must have at least.
SMALLEST_SHARE = 0.85


def largest_box_width(width, height):
    return min(width, height * 16 / 9)


def hide_all_but_the_picture(c, hidden):
    c.browser.js("for (const id of ['fullscreen', 'text', 'touch-controls', 'status'])"
                 " document.getElementById(id).style.visibility = '%s';"
                 % ("hidden" if hidden else ""))


@case
def picture_fits_every_screen_large_and_in_whole_multiples_where_they_are_large(c):
    c.open_game()
    c.shows("title")
    shares = []
    for width, height, ratio, phone, whole in SCREENS:
        fitted = c.pretend_screen(width, height, ratio, mobile=phone, touch=phone)["picture"]
        screen = f"{width} x {height} at {ratio}"
        x, y, shown_width, shown_height = fitted
        inside = x >= 0 and y >= 0 and x + shown_width <= width and y + shown_height <= height
        check(inside, f"the picture inside the {screen} screen", fitted)
        check(abs(shown_width / shown_height - 16 / 9) < 0.01, f"16 : 9 on {screen}", fitted)
        # The page as it looks there, kept for the README.
        c.browser.page_screenshot(c.screenshot_path(f"page-{width}x{height}"))
        share = shown_width / largest_box_width(width, height)
        shares.append(f"{screen}: {100 * share:.0f} %")
        check(share >= SMALLEST_SHARE, f"at least 85 % of the largest box on {screen}", share)
        scroll = c.browser.js("const e = document.scrollingElement;"
                              "return [e.scrollWidth, e.scrollHeight];")
        check(scroll == [width, height], f"nothing to scroll on {screen}", scroll)
        text = c.browser.box("#text")
        check(text[1] + text[3] <= height + 0.5, f"the text on the {screen} screen", text)
        turn = c.browser.js("return getComputedStyle(document.getElementById('turn')).display")
        check((turn != "none") == (height > width and phone),
              f"the line asking to turn the device on {screen} only upright", turn)
        check(c.browser.js("return getComputedStyle(document.getElementById('canvas'))"
                           ".imageRendering") == "pixelated", "pixels never smoothed", "")
        if whole:
            device = [round(shown_width * ratio), round(shown_height * ratio)]
            check(device == [960 * whole, 540 * whole],
                  f"{whole} x 960 x 540 device pixels on {screen}", device)
            # Every game pixel a square of whole screen pixels: scaled back, the very frame
            # (the page's button, text and controls, which may lie over it, put aside).
            hide_all_but_the_picture(c, True)
            c.shows("title")
            hide_all_but_the_picture(c, False)
    print("      the picture's share of the largest box: " + "; ".join(shares))


# Phones with notches, rounded corners and system edges (safe-area insets, CSS pixels), upright
# and on their side.
PHONES = [
    # width, height, ratio, insets (left, top, right, bottom)
    (390, 664, 3, (0, 47, 0, 34)),
    (360, 640, 3, (0, 24, 0, 0)),
    (412, 732, 2.625, (0, 24, 0, 24)),
    (844, 390, 3, (47, 0, 47, 21)),
    (915, 356, 2.625, (47, 0, 47, 21)),
]
# The least room between a control or button and the screen's side edges.
EDGE = 16


@case
def touch_controls_and_buttons_wholly_on_screen_inside_the_safe_area(c):
    c.open_game()
    c.shows("title")
    for width, height, ratio, (left, top, right, bottom) in PHONES:
        c.pretend_screen(width, height, ratio, mobile=True, touch=True)
        fit = c.pretend_safe_area(left, top, right, bottom)
        screen = f"{width} x {height} at {ratio} (insets {left}, {top}, {right}, {bottom})"
        free = [max(left, EDGE), top, width - max(right, EDGE), height - bottom]
        boxes = {**fit["controls"], **({"#fullscreen": fit["fullscreen"]} if fit["fullscreen"]
                                       else {})}
        out_of_place = [(what, box) for what, (x, y, w, h) in boxes.items()
                        if not (x >= free[0] and y >= free[1] and x + w <= free[2] and
                                y + h <= free[3] and w >= 48 and h >= 48)
                        for box in [[x, y, w, h]]]
        check(not out_of_place, f"every control and button inside {free} on {screen}",
              out_of_place)
        c.browser.page_screenshot(c.screenshot_path(f"page-{width}x{height}"))
        x, y, w, h = fit["picture"]
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
              f"the picture inside the page on {screen}", [x, y, w, h])
        if height > width:
            pad_top = fit["controls"]["ArrowUp"][1]
            check(pad_top >= y + h, f"the controls under the picture on {screen}",
                  [pad_top, y + h])


def page_screenshot_shows(c, screen, label, timeout=SHOW_TIMEOUT):
    """Waits until screenshots of the whole page are the frame at a whole multiple, three in
    a row; fails with the last difference."""
    path = c.screenshot_path(label)
    seen = 0
    answer = ""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and seen < 3:
        c.browser.page_screenshot(path)
        same, answer = c.checker.check(path, screen)
        seen = seen + 1 if same else 0
        time.sleep(0.05)
    check(seen == 3, f"the whole page the {screen} frame", f"{answer} (see {path})")


@case
def nothing_covers_a_picture_that_fills_the_page_a_few_seconds_after_the_last_input(c):
    c.pretend_screen(1920, 1080)
    c.open_game()
    c.shows("title")
    # The button shown since the page opened fades, and shows again at a pointer move: the
    # move, not the page's opening, is what showed it.
    shown_by = c.overlay_quiet()
    c.browser.move_mouse(1800, 40)
    shown_by = c.overlay_shown(after=shown_by)
    c.overlay_quiet(shown_by)
    page_screenshot_shows(c, "title", "page")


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


def holds_the_single_copy_lock(c):
    return c.browser.driver.execute_async_script(
        "navigator.locks.query().then(s => arguments[0]("
        "s.held.some(l => l.name === 'quillmoor-running')))")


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


PAUSED = "Paused: click or tap to play"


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


# The machine's network address for --lan: the default routes' sources (IPv4, IPv6, None
# without one), what `hostname -I` lists; the address chosen, the others named.
LAN_CHOICES = [
    # A container's bridge and a VPN listed before the address on the default route.
    (("192.168.1.20", None), ["172.17.0.1", "10.8.0.2", "192.168.1.20"],
     "192.168.1.20", ["172.17.0.1", "10.8.0.2"]),
    (("192.168.1.20", "2001:db8:5::20"), ["192.168.1.20", "2001:db8:5::20"],
     "192.168.1.20", ["2001:db8:5::20"]),
    ((None, "2001:db8:5::20"), ["2001:db8:5::20"], "2001:db8:5::20", []),
    # No default route: the first address listed.
    ((None, None), ["192.168.1.20", "10.8.0.2"], "192.168.1.20", ["10.8.0.2"]),
    ((None, None), [], None, []),
]


@case
def lan_address_is_the_default_routes_and_the_others_are_named(c):
    for sources, listed, chosen, others in LAN_CHOICES:
        got = lan_address.choose(sources, listed)
        check(got == (chosen, others), f"{chosen} and then {others} from {sources}, {listed}",
              got)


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
def full_screen_and_back_the_game_plays_on(c):
    c.open_game()
    c.shows("title")
    fullscreen = "return document.fullscreenElement && document.fullscreenElement.id"
    c.click_on("#fullscreen")
    check(wait_until(lambda: c.browser.js(fullscreen), 5) == "stage",
          "the page's stage full screen", c.browser.js(fullscreen))
    check(c.canvas_has_keyboard(), "the canvas keeping the keyboard", "")
    # Full screen may scale the picture by any amount: the keys are played there, each read
    # by a frame, and what they did is looked at once full screen is left.
    c.plays([(Key("Enter"),), (Key("ArrowRight"),)])
    # Left as the browser's own means leave it.
    c.browser.js("document.exitFullscreen()")
    check(wait_until(lambda: not c.browser.js(fullscreen), 5), "full screen left", "")
    c.fitted()
    check(c.canvas_has_keyboard(), "the canvas keeping the keyboard", "")
    c.plays([(lambda c: None, "conquest", ONE_RIGHT), (Key("Enter"), "terminal")])


def pressed_controls(c):
    return c.browser.js("return Array.from(document.querySelectorAll('.touch-key.pressed'))"
                        ".map(k => k.dataset.code)")


def open_on_a_phone(c):
    """The game on a phone held sideways, at its title; frames compared in the play area,
    beside which the touch controls lie."""
    c.pretend_screen(844, 390, 3, mobile=True, touch=True)
    c.part = "play-area"
    c.open_game()
    c.shows("title")


@case
def touch_controls_beside_the_play_area_on_a_phone(c):
    open_on_a_phone(c)
    c.browser.page_screenshot(os.path.join(c.folder, "phone.png"))
    x, y, width, _ = c.browser.box("#canvas")
    play_left, play_right = x + width * 180 / 960, x + width * 660 / 960
    for code in ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Enter"]:
        key = c.browser.box(f'.touch-key[data-code="{code}"]')
        check(key[2] >= 48 and key[3] >= 48, f"the {code} control at least 48 pixels", key)
        check(key[0] >= 0 and key[1] >= 0 and key[0] + key[2] <= 844 and key[1] + key[3] <= 390,
              f"the {code} control on the screen", key)
        check(key[0] + key[2] <= play_left or key[0] >= play_right,
              f"the {code} control beside the play area ({play_left}-{play_right})", key)


@case
def touch_controls_play_as_the_keys_do(c):
    open_on_a_phone(c)
    right, left = Finger("ArrowRight"), Finger("ArrowLeft")
    x, y, width, height = c.browser.box("#canvas")
    middle = (x + width / 2, y + height / 2)

    def shows_pressed(codes):
        return lambda c: check(pressed_controls(c) == codes, f"{codes} shown pressed",
                               pressed_controls(c))

    c.plays([
        (Finger("Enter"), "conquest", START),
        # Held a second: one press, one tile.
        (Held(Finger("ArrowRight"), A_SECOND_OF_FRAMES), "conquest", ONE_RIGHT),
        # Right held and Return tapped with another finger.
        (Down(right), "conquest", TWO_RIGHT),
        (shows_pressed(["ArrowRight"]),),
        (Finger("Enter"), "terminal"),
        (Up(right), "terminal"),
        (Finger("Enter"), "title"),
        (Finger("Enter"), "conquest", START),
        # A finger that slides off Right lets go of it: the next press acts.
        (Down(right), "conquest", ONE_RIGHT),
        (LetGo(lambda browser: right.slide_to(browser, middle)),),
        (shows_pressed([]),),
        (Key("ArrowRight"), "conquest", TWO_RIGHT),
        (Up(right),),
        # A cancelled touch lets go of all it held.
        (Down(left), "conquest", ONE_RIGHT),
        (shows_pressed(["ArrowLeft"]),),
        (LetGo(Finger.cancel_all),),
        (shows_pressed([]),),
        (Key("ArrowLeft"), "conquest", START),
    ])


@case
def no_touch_controls_without_touch(c):
    c.open_game()
    c.shows("title")
    c.click_on("#canvas")
    c.plays([(Key("Enter"), "conquest", START)])
    shown = c.browser.js("return Array.from(document.querySelectorAll('.touch-key'))"
                         ".filter(k => k.getBoundingClientRect().width > 0).length")
    check(shown == 0, "no touch control on a computer without touch", shown)


@case
def a_standard_pad_enters_walks_one_tile_and_quits(c):
    c.before_page_scripts(open(STAND_IN_PAD, encoding="utf-8").read())
    c.open_game()
    c.shows("title")
    # Plugged in while the game runs.
    c.browser.js("standInPad.plugIn()")
    c.plays([
        (PadButton(PadButton.A), "conquest", START),
        (Held(PadButton(PadButton.DPAD_RIGHT), A_SECOND_OF_FRAMES), "conquest", ONE_RIGHT),
    ])
    c.shows("conquest", ONE_RIGHT, in_a_row=10)
    c.press(PadButton(PadButton.BACK), until=lambda: c.browser.exit_status() is not None)
    check(c.browser.exit_status() == 0, "exit status 0 after Back", c.browser.exit_status())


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
    # Laid out before the download: nothing moves when the game arrives.
    check(c.browser.js("return boxWhileLoading") == c.browser.box("#canvas"),
          "the picture where it stays from the first bytes on", c.browser.js(
              "return boxWhileLoading"))


@case
def without_the_compressed_copies_the_plain_files_are_fetched(c):
    c.open_game(c.url.replace("/index.html", "/plain-only/index.html"))
    c.shows("title")
    # By the page's own download (fetch), not by the game's own loading (script, XHR).
    fetched = c.browser.js("return performance.getEntriesByType('resource')"
                           ".map(e => [e.name.split('/').pop(), e.initiatorType])"
                           ".filter(([name]) => name.startsWith('quillmoor.'))")
    expected = [[name, "fetch"] for name in ["quillmoor.data", "quillmoor.js", "quillmoor.wasm"]]
    check(sorted(fetched) == expected, "the plain files, fetched by the page", fetched)
    c.plays([(Key("Enter"), "conquest", START)])


offline_cases.add_to(sys.modules[__name__])


# --- Running them ------------------------------------------------------------------------

def break_title_image(site, folder):
    """A copy of the site whose data file holds a title image that is no PNG at all."""
    shutil.copytree(site, folder)
    blank_title_image(folder)


def blank_title_image(folder):
    """The site in folder, its data file's title image made no PNG at all."""
    with open(os.path.join(folder, "quillmoor.js"), encoding="utf-8") as script:
        package = json.loads(re.search(r"loadPackage\((\{.*?\})\)", script.read()).group(1))
    entry = next(f for f in package["files"] if f["filename"].endswith("/title_back.png"))
    with open(os.path.join(folder, "quillmoor.data"), "r+b") as data:
        data.seek(entry["start"])
        data.write(b"\0" * (entry["end"] - entry["start"]))


def drop_compressed_copies(site, folder):
    """A copy of the site as a host would have it that was given only the plain files."""
    shutil.copytree(site, folder, ignore=shutil.ignore_patterns("*.gz"))


class FaultyHandler(serve._GameFolderHandler):  # pylint: disable=protected-access
    """The game's server, except for the files FAULTS names."""

    def parse_request(self):
        # A browser given this server as its proxy (WebKit, for the network address's name)
        # asks for whole addresses: "GET http://name:port/path".
        parsed = super().parse_request()
        if parsed and self.path.startswith("http://"):
            self.path = urllib.parse.urlsplit(self.path)._replace(scheme="", netloc="").geturl()
        return parsed

    def do_GET(self):  # pylint: disable=invalid-name
        fault = FAULTS.get(self.path.rsplit("/", 1)[-1])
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


def parse_arguments():
    """What scripts/test-web.sh hands the suite, and the engines' table beside it (engines.py);
    the folder of the files served, emptied."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--frame-check", required=True)
    parser.add_argument("--images", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("cases", nargs="*", help="run only these cases (the suite's names)")
    arguments = parser.parse_args()
    shutil.rmtree(arguments.artifacts, ignore_errors=True)
    return arguments, os.path.join(arguments.artifacts, "served")


def main():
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
            if arguments.cases and name not in arguments.cases:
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


if __name__ == "__main__":
    sys.exit(main())
