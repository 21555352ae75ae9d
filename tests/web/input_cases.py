"""The browser suite's cases of input: keys pressed, held, repeated by the browser and let go
where the game cannot see them, touch controls and a standard pad, each press read by a frame
and its frame compared.
"""

from inputs import STAND_IN_PAD, Finger, Key, PadButton
from suite import (A_SECOND_OF_FRAMES, ONE_RIGHT, START, TWO_RIGHT, Down, Held, LetGo, Up,
                   case, check, open_on_a_phone, repeated)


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


def pressed_controls(c):
    return c.browser.js("return Array.from(document.querySelectorAll('.touch-key.pressed'))"
                        ".map(k => k.dataset.code)")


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


def tap_in_one_task(c, code, times):
    """`times` taps of a key, each a keydown and its keyup, dispatched from one script: one
    task of the page, so no animation frame, and no frame of the game, can run between them
    (as synthetic input, a remote desktop or a macro key may send them). Waits until a frame
    of the game has run after them."""
    script = ("const target = document.activeElement;"
              f"for (let tap = 0; tap < {times}; tap++) {{"
              "  for (const type of ['keydown', 'keyup']) {"
              f"    target.dispatchEvent(new KeyboardEvent(type, {{code: '{code}', key: '{code}',"
              "                                                bubbles: true, cancelable: true}));"
              "  }"
              "}")
    check(c.browser.frame_after(lambda: c.browser.js(script)), "a frame after the taps",
          c.browser.frames_shown())


@case
def taps_inside_one_frame_are_one_press(c):
    # The canvas has the keyboard, so the taps go where the player's keys go.
    c.open_game()
    c.plays([(Key("Enter"), "conquest", START)])
    check(c.canvas_has_keyboard(), "the canvas holding the keyboard",
          c.browser.js("return document.activeElement.tagName"))
    for times, position in [(1, ONE_RIGHT), (2, TWO_RIGHT)]:
        tap_in_one_task(c, "ArrowRight", times)
        # One tile on, and staying there: two taps of one frame are not two presses.
        c.shows("conquest", position, in_a_row=10)
