"""The browser suite's cases of the picture: the page's own title picture at the first paint,
the same pixels as the game's first frame that takes its place; drawn pixel-exact at 960 x 540
by each renderer the page may choose, fitted to every screen (whole multiples where the screen is large, inside a
phone's safe area), nothing over it once the player is idle, full screen and back, and the touch
controls beside the play area.
"""

import os
import subprocess
import time
import urllib.parse

from browser import wait_until
from inputs import Key
from suite import (FAULTS, ONE_RIGHT, SHOW_TIMEOUT, START, case, check, fault_serving,
                   open_on_a_phone, wait_while_downloading)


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


def same_pixels(first, second):
    """Whether two screenshots hold the same pixels (ImageMagick's count of those that differ)."""
    counted = subprocess.run(["compare", "-metric", "AE", first, second, "null:"],
                             capture_output=True, text=True, check=False)
    return counted.returncode == 0


@case
def first_paint_is_the_title_picture_and_the_games_first_frame_takes_its_place(c):
    # The page's own picture before any of the game has come (its WebAssembly held back), then
    # the game's first frame in its place, the same pixels: at 1:1, in a whole multiple, and on
    # a phone on its side (device pixels 3 to a CSS pixel), also a whole multiple. (Where the
    # picture is scaled by a fraction, the browser's image and its canvas each take the
    # nearest pixel, and a pixel half-way between two is taken from either: docs/web.md.)
    for screen in [None, (1920, 1080, 1, False, False), (844, 390, 3, True, True)]:
        if screen:
            c.pretend_screen(*screen)
        label = "x".join(str(n) for n in screen[:2]) if screen else "real"
        fault_serving(c, "quillmoor.wasm", "missing")
        c.browser.open(c.url)
        c.page_open = True
        check(wait_until(lambda: c.shown("#retry"), SHOW_TIMEOUT), "the download failing",
              c.browser.message())
        check(c.browser.frames_shown() == 0, "no frame of the game", c.browser.frames_shown())
        c.fitted()
        hide_all_but_the_picture(c, True)
        check(c.browser.js("return !!document.getElementById('first-picture')"),
              "the page's own picture there, the game never having run", "none")
        picture = c.screenshot_path(f"first-picture-{label}")
        c.browser.canvas_screenshot(picture)
        # Scaled back, the very title frame.
        same, answer = c.checker.check(picture, "title", part=c.part)
        check(same, f"the title frame as the first picture on {label}", answer)
        FAULTS.clear()
        hide_all_but_the_picture(c, False)
        c.click_on("#retry")
        check(wait_while_downloading(c.browser, c.browser.frames_shown), "the game running",
              c.browser.message())
        check(c.browser.js("return document.getElementById('first-picture') === null"),
              "the page's picture gone once the game shows its first frame", "still there")
        c.fitted()
        hide_all_but_the_picture(c, True)
        frame = c.screenshot_path(f"first-frame-{label}")
        check(wait_until(lambda: c.browser.canvas_screenshot(frame) or
                         same_pixels(picture, frame), SHOW_TIMEOUT),
              f"the game's title frame the first picture's pixels on {label}", frame)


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
