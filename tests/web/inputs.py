"""The ways a player gives the game a key in the browser suite: a key of the keyboard, a
finger on an on-screen control, a button of the stand-in pad. Each is held down and let go
through the same calls, so one table of steps can mix them."""

import os

STAND_IN_PAD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_in_pad.js")


class Key:
    """A key of the keyboard, by its physical code."""

    def __init__(self, code):
        self.code = code

    def __repr__(self):
        return f"key {self.code}"

    def down(self, browser):
        browser.key(self.code, True)

    def up(self, browser):
        browser.key(self.code, False)


class Finger:
    """A finger on the touch screen, put on an on-screen control by the key it stands for;
    each finger has an id of its own, so several can be down at once."""

    # Every finger on the glass, {id: (x, y)}: each touch event names all of them.
    on_glass = {}
    last_id = 0

    def __init__(self, code):
        self.code = code
        Finger.last_id += 1
        self.id = Finger.last_id

    def __repr__(self):
        return f"finger on {self.code}"

    def down(self, browser):
        x, y, width, height = browser.box(f'.touch-key[data-code="{self.code}"]')
        Finger.on_glass[self.id] = (x + width / 2, y + height / 2)
        browser.touch("touchStart", Finger.on_glass)

    def slide_to(self, browser, point):
        Finger.on_glass[self.id] = point
        browser.touch("touchMove", Finger.on_glass)

    def up(self, browser):
        Finger.on_glass.pop(self.id, None)
        browser.touch("touchEnd", Finger.on_glass)

    @staticmethod
    def cancel_all(browser):
        """What the system does to every touch when a call comes in."""
        Finger.on_glass.clear()
        browser.touch("touchCancel", {})


class PadButton:
    """A button of the stand-in pad (stand_in_pad.js), by its place in a "standard" pad."""

    A, BACK, DPAD_RIGHT = 0, 8, 15

    def __init__(self, index):
        self.index = index

    def __repr__(self):
        return f"pad button {self.index}"

    def down(self, browser):
        browser.js(f"standInPad.hold({self.index}, true)")

    def up(self, browser):
        browser.js(f"standInPad.hold({self.index}, false)")
