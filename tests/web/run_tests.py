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
from inputs import STAND_IN_PAD, Finger, Key, PadButton  # noqa: E402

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



class Down:
    """A step that puts an input down until a frame has read it, and leaves it down."""

    def __init__(self, source):
        self.source = source


class Up:
    """A step that lets an input go and waits until a frame has read that."""

    def __init__(self, source):
        self.source = source


def repeated(code):
    """A step: the keyDown the browser sends again and again while a key is held, until a
    frame has read it."""
    return lambda c: c.browser.hold_until_read(lambda: c.browser.repeat_key(code), lambda: None)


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
        """One step of a table: an input pressed, Down, Up or Held, or a function of the
        case (which waits for what it needs itself)."""
        browser = self.browser
        if isinstance(step, Down):
            read = browser.hold_until_read(lambda: step.source.down(browser), lambda: None)
        elif isinstance(step, Up):
            read = browser.hold_until_read(lambda: step.source.up(browser), lambda: None)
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

    def pretend_screen(self, *screen, **kinds):
        """The page as another screen would show it, until the case ends."""
        self.browser.pretend_screen(*screen, **kinds)
        self.cleanups.append(self.browser.real_screen)

    def before_page_scripts(self, source):
        identifier = self.browser.before_page_scripts(source)
        self.cleanups.append(lambda: self.browser.no_longer_before_page_scripts(identifier))

    def click(self, x, y):
        for kind in ["mousePressed", "mouseReleased"]:
            self.browser.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                          "button": "left", "clickCount": 1})

    def click_on(self, selector):
        x, y, width, height = self.browser.box(selector)
        self.click(x + width / 2, y + height / 2)

    def canvas_has_keyboard(self):
        return self.browser.js("return document.activeElement === document.getElementById('canvas')")

    def frames_resume(self, after):
        resumed = wait_until(lambda: self.browser.frames_shown() > after, 5)
        check(resumed, "frames again", self.browser.frames_shown())

    def frames_stop(self):
        """Waits until no frame runs between two looks a tenth of a second apart; the count."""
        def still():
            before = self.browser.frames_shown()
            time.sleep(0.1)
            return self.browser.frames_shown() == before
        check(wait_until(still, 5, poll=0), "the frames to stop", self.browser.frames_shown())
        return self.browser.frames_shown()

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


@case
def software_renderer_frames_are_exact_too(c):
    c.open_game(c.url + "?renderer=software")
    c.shows("title")
    check(c.drawing_context() == "2d", "the game drawing into a 2D canvas", c.drawing_context())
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
    c.plays([(Key("Enter"), "conquest", START)])


@case
def escape_ends_the_game_with_status_zero_and_lets_a_new_tab_play(c):
    c.open_game()
    c.shows("title")
    c.press(Key("Escape"), until=lambda: c.browser.exit_status() is not None)
    check(c.browser.exit_status() == 0, "exit status 0", c.browser.exit_status())
    message = c.browser.message()
    check("ended" in message and "Reload" in message,
          "the page saying the game has ended and that reloading starts it again", message)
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
# picture is shown at (0: none fits, scaled to the largest 16 : 9 box).
SCREENS = [
    # width, height, ratio, phone, whole multiple
    (640, 360, 1, False, 0),
    (844, 390, 3, True, 2),
    (1280, 720, 1, False, 1),
    (1920, 1080, 1, False, 2),
    (3840, 2160, 1, False, 4),
    # A phone upright: the picture across its width, and a line asking to turn it.
    (390, 844, 3, True, 1),
]


@case
def picture_fits_every_screen_in_whole_multiples_where_one_fits(c):
    c.open_game()
    c.shows("title")
    for width, height, ratio, phone, whole in SCREENS:
        c.pretend_screen(width, height, ratio, mobile=phone, touch=phone)
        screen = f"{width} x {height} at {ratio}"
        def sized_for_this_screen():
            box = c.browser.box("#canvas")
            if whole:
                return [round(box[2] * ratio), round(box[3] * ratio)] == [960 * whole, 540 * whole]
            return round(box[2]) == width or round(box[3]) == height
        # The page fits the picture at the resize event that follows the change.
        wait_until(lambda: c.browser.js("return [innerWidth, innerHeight]") == [width, height]
                   and sized_for_this_screen(), 5)
        fitted = c.browser.box("#canvas")
        x, y, shown_width, shown_height = fitted
        inside = x >= 0 and y >= 0 and x + shown_width <= width and y + shown_height <= height
        check(inside, f"the picture inside the {screen} screen", fitted)
        check(abs(shown_width / shown_height - 16 / 9) < 0.01, f"16 : 9 on {screen}", fitted)
        scroll = c.browser.js("const e = document.scrollingElement;"
                              "return [e.scrollWidth, e.scrollHeight];")
        check(scroll == [width, height], f"nothing to scroll on {screen}", scroll)
        text = c.browser.box("#text")
        check(text[1] + text[3] <= height + 0.5, f"the text on the {screen} screen", text)
        turn = c.browser.js("return getComputedStyle(document.getElementById('turn')).display")
        check((turn != "none") == (height > width and phone),
              f"the line asking to turn the device on {screen} only upright", turn)
        if whole:
            device = [round(shown_width * ratio), round(shown_height * ratio)]
            check(device == [960 * whole, 540 * whole],
                  f"{whole} x 960 x 540 device pixels on {screen}", device)
            # Every game pixel a square of whole screen pixels: scaled back, the very frame
            # (the page's button, text and controls, which may lie over it, put aside).
            c.browser.js("for (const id of ['fullscreen', 'text', 'touch-controls'])"
                         " document.getElementById(id).style.visibility = 'hidden';")
            c.shows("title")
            c.browser.js("for (const id of ['fullscreen', 'text', 'touch-controls'])"
                         " document.getElementById(id).style.visibility = '';")
        else:
            check(round(shown_width) == width or round(shown_height) == height,
                  f"the largest 16 : 9 box on {screen}", fitted)
            check(c.browser.js("return getComputedStyle(document.getElementById('canvas'))"
                               ".imageRendering") == "pixelated", "pixels never smoothed", "")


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
        (lambda c: right.slide_to(c.browser, middle),),
        (shows_pressed([]),),
        (Key("ArrowRight"), "conquest", TWO_RIGHT),
        (Up(right),),
        # A cancelled touch lets go of all it held.
        (Down(left), "conquest", ONE_RIGHT),
        (shows_pressed(["ArrowLeft"]),),
        (lambda c: Finger.cancel_all(c.browser),),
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
    c.plays([(Key("Enter"), "conquest", START)])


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
        server.shutdown()
    print(f"web: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
