"""The browser suite's cases of the canvas's drawing context: the browser takes the WebGL context
back and gives it back (WEBGL_lose_context stands in for a phone short of memory, a GPU reset or
a driver update); the picture comes back exact, on a still screen and mid-conquest, and the game
plays on; a context not given back is said, in words, with Retry. And a frame that draws
nothing makes no WebGL call at all, so the GPU has nothing to do for it.
"""

from browser import wait_until
from inputs import Key
from suite import (ONE_RIGHT, SHOW_TIMEOUT, START, TWO_RIGHT, case, check,
                   holds_the_single_copy_lock, wait_while_downloading)

# The canvas's stand-in for the browser taking its context back and giving it back; the
# extension is asked for while the context is there (a lost context gives none).
DRAWING_CONTEXT = ("const canvas = document.getElementById('canvas');"
                   "window.contextLoser = window.contextLoser ||"
                   " canvas.getContext('webgl').getExtension('WEBGL_lose_context');")
LOSE_CONTEXT = DRAWING_CONTEXT + "contextLoser.loseContext();"
RESTORE_CONTEXT = DRAWING_CONTEXT + "contextLoser.restoreContext();"
# The game asleep in its pause because its canvas has no drawing context (the page's record).
ASLEEP_WITHOUT_CONTEXT = "return !!(Module.gameAsleep && Module.drawingContextLost)"

# Counts every call of a WebGL context's methods, by the game's frame count when it is made:
# the calls made while framesShown is N are those of the frame after the N-th.
WEBGL_CALLS_BY_FRAME = """
window.webGlCalls = {};
for (const kind of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
  for (const name of kind ? Object.getOwnPropertyNames(kind.prototype) : []) {
    const own = Object.getOwnPropertyDescriptor(kind.prototype, name);
    if (typeof own.value !== 'function' || name === 'constructor') {
      continue;
    }
    kind.prototype[name] = function (...rest) {
      const frame = (window.Module && Module.framesShown) || 0;
      const calls = webGlCalls[frame] = webGlCalls[frame] || {};
      calls[name] = (calls[name] || 0) + 1;
      return own.value.apply(this, rest);
    };
  }
}"""


def loses_its_context(c, screen):
    """Takes the drawing context away and waits until the game sleeps for want of it;
    checks that the picture is gone then, so that its coming back is the game's doing (where
    the browser goes on showing a lost picture, a context given back is black until the game
    draws, which is as much the game's doing)."""
    c.browser.js(LOSE_CONTEXT)
    asleep = wait_until(lambda: c.browser.js(ASLEEP_WITHOUT_CONTEXT), SHOW_TIMEOUT)
    check(asleep, "the game asleep without its drawing context",
          c.browser.js("return [Module.gameAsleep, Module.drawingContextLost]"))
    if c.browser.keeps_showing_a_lost_picture:
        return c.browser.frames_shown()
    path = c.screenshot_path(f"lost-{screen[0]}")
    c.browser.canvas_screenshot(path)
    same, _ = c.checker.check(path, *screen)
    check(not same, "the picture gone with the context", path)
    return c.browser.frames_shown()


# Each row: the steps to the screen, the frame it shows, and a step that shows it plays on.
SCREENS = [
    ("the still title", [], ("title",), (Key("Enter"), "conquest", START)),
    ("mid-conquest", [(Key("Enter"), "conquest", START),
                      (Key("ArrowRight"), "conquest", ONE_RIGHT)],
     ("conquest", ONE_RIGHT), (Key("ArrowRight"), "conquest", TWO_RIGHT)),
]


@case
def picture_comes_back_exact_when_the_drawing_context_is_given_back(c):
    for name, steps, screen, plays_on in SCREENS:
        c.open_game()
        c.shows("title")
        c.plays(steps)
        asleep_at = loses_its_context(c, screen)
        c.browser.js(RESTORE_CONTEXT)
        c.frames_resume(asleep_at)
        try:
            c.shows(*screen)
        except AssertionError as failure:
            raise AssertionError(f"{name}: {failure}") from failure
        # The keys still reach the game: the canvas kept its handlers.
        c.plays([plays_on])
        message = c.browser.message()
        check(not c.shown("#status"), f"nothing said over the picture ({name})", message)


@case
def drawing_context_not_given_back_is_said_and_retry_plays(c):
    c.open_game()
    c.shows("title")
    loses_its_context(c, ("title",))
    said = wait_until(lambda: "gone for now" in (c.browser.message() or ""),
                      SHOW_TIMEOUT)
    check(said and not c.shown("#retry"), "the page saying the picture is gone for now",
          c.browser.message())
    words = ("Quillmoor stopped while playing: the browser took back the graphics of its "
             "picture and did not give them back")
    said = wait_until(lambda: c.shown("#retry") and c.browser.message(), SHOW_TIMEOUT)
    check(said == words, f"the page saying \"{words}\" with Retry", c.browser.message())
    check(not holds_the_single_copy_lock(c), "the lock given back", True)
    c.click_on("#retry")
    check(wait_while_downloading(c.browser, c.browser.frames_shown),
          "the game running after Retry", c.browser.message())
    c.shows("title")
    c.plays([(Key("Enter"), "conquest", START)])


def webgl_calls(c, first, last):
    """The WebGL calls of the frames after the first-th to the last-th, by frame."""
    calls = c.browser.js("return window.webGlCalls")
    return {frame: calls[str(frame)] for frame in range(first, last + 1)
            if str(frame) in calls}


@case
def still_frames_make_no_webgl_call(c):
    c.before_page_scripts(WEBGL_CALLS_BY_FRAME)
    c.open_game()
    c.shows("title")
    drawn = webgl_calls(c, 0, c.browser.frames_shown())
    check(drawn, "WebGL calls counted while the game drew its first frames", drawn)
    for steps, screen in [([], "the still title"),
                          ([(Key("Enter"), "conquest", START),
                            (Key("ArrowRight"), "conquest", ONE_RIGHT)],
                           "the still conquest screen")]:
        c.plays(steps)
        first = c.browser.frames_shown()
        # Half a second of frames, all of them still.
        last = first + 30
        check(wait_until(lambda: c.browser.frames_shown() > last, SHOW_TIMEOUT),
              f"30 frames of {screen}", c.browser.frames_shown() - first)
        calls = webgl_calls(c, first, last)
        check(not calls, f"no WebGL call in 30 frames of {screen}", calls)
