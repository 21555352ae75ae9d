"""Debian's headless Chromium, driven through Selenium and the DevTools protocol, with the
game's page open: keys by their physical code, touches, screenshots of the canvas, the page's
state, the screen it pretends to be."""

import base64
import shutil
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Keys as the DevTools protocol types them: the physical code the game reads, and the key.
KEYS = {
    "Enter": "Enter", "NumpadEnter": "Enter", "Escape": "Escape",
    "ArrowUp": "ArrowUp", "ArrowDown": "ArrowDown", "ArrowLeft": "ArrowLeft",
    "ArrowRight": "ArrowRight",
}

# What the browser takes for a network address of this machine, and the loopback address the
# browser is told that name has: a site under a name other than localhost's, over plain http,
# is no secure context, as a page from a network address is not (an address in 127.0.0.0/8
# itself would be one).
LAN_NAME = "lan.quillmoor.test"
LAN_NAME_ADDRESS = "127.0.0.2"


class Browser:
    """One headless Chromium with a fresh profile; quit() ends it and removes the profile."""

    # Chromium's canvas is blank while its drawing context is lost.
    keeps_showing_a_lost_picture = False

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="quillmoor-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in [
            # As root Chromium runs only without its sandbox.
            "--headless", "--no-sandbox", "--disable-gpu",
            "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync",
            f"--user-data-dir={self.profile}",
            # Page pixels are screen pixels, in sRGB: frames compare exactly.
            "--force-device-scale-factor=1", "--force-color-profile=srgb",
            # Room for the 960 x 540 canvas at its own size, which is then at least 85 % of
            # the largest 16 : 9 box the page allows, so the page shows it at that size.
            "--window-size=1024,768",
            f"--host-resolver-rules=MAP {LAN_NAME} {LAN_NAME_ADDRESS}",
        ]:
            options.add_argument(flag)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                                       options=options)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def cdp(self, command, parameters=None):
        return self.driver.execute_cdp_cmd(command, parameters or {})

    def forget_offline_copies(self, origin):
        """Removes the service workers and the caches the site at origin left."""
        self.cdp("Storage.clearDataForOrigin", {"origin": origin,
                                                "storageTypes": "service_workers,cache_storage"})

    def js(self, script):
        return self.driver.execute_script(script)

    def open(self, url):
        self.driver.get(url)

    def new_tab(self):
        """A new tab in front, with the window's focus, as one a person opens."""
        self.driver.switch_to.new_window("tab")
        self.cdp("Page.bringToFront")

    def new_window(self):
        """A new window in front: unlike a tab behind another, its page is visible."""
        self.driver.switch_to.new_window("window")
        self.cdp("Page.bringToFront")

    def key(self, code, down):
        self.cdp("Input.dispatchKeyEvent",
                 {"type": "keyDown" if down else "keyUp", "code": code, "key": KEYS[code]})

    def repeat_key(self, code):
        """The keyDown a browser sends again and again while a key is held."""
        self.cdp("Input.dispatchKeyEvent",
                 {"type": "keyDown", "code": code, "key": KEYS[code], "autoRepeat": True})

    def frame_after(self, action, timeout=10):
        """Calls action(), then waits until a game frame has run after it: the game reads the
        page's events at the start of each frame (the page's frame count, bumped once a game
        frame), so that frame has read what action() did. False if none came."""
        action()
        seen = self.frames_shown()
        return bool(wait_until(lambda: self.frames_shown() > seen, timeout, poll=0.005))

    def hold_until_read(self, down, up=None, frames=1, until=None, timeout=10):
        """Calls down(), then up() once `frames` frames have run after it (the page's frame
        count), or once until() is true; a frame runs only between the page's events, so the
        first frame counted has read what down() did. Then waits for a frame to read up() too,
        so that the same input pressed next is a new press (not where the game has ended).
        False if either never came."""
        down()
        seen = self.frames_shown()
        read = wait_until(until or (lambda: self.frames_shown() >= seen + frames), timeout,
                          poll=0.005)
        if up is None:
            return bool(read)
        if self.exit_status() is not None:
            up()
            return bool(read)
        return bool(read) and self.frame_after(up, timeout)

    def press(self, code, **hold):
        """A key held until a frame has read it, and let go until a frame has read that."""
        return self.hold_until_read(lambda: self.key(code, True), lambda: self.key(code, False),
                                    **hold)

    def touch(self, kind, fingers):
        """A touch event: kind touchStart, touchMove, touchEnd or touchCancel, with every
        finger still on the glass after it ({id: (x, y)})."""
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": finger} for finger, (x, y) in fingers.items()]})

    def pretend_screen(self, width, height, ratio=1, mobile=False, touch=False):
        """Shows the page as a screen of width x height CSS pixels at the given device pixel
        ratio would; touch gives it a touch screen."""
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})

    def pretend_safe_area(self, left=0, top=0, right=0, bottom=0):
        """Gives the page's env(safe-area-inset-*) these values, as a phone's notch, rounded
        corners and system edges would."""
        insets = {"left": left, "top": top, "right": right, "bottom": bottom}
        self.cdp("Emulation.setSafeAreaInsetsOverride", {"insets": {
            **insets, **{side + "Max": value for side, value in insets.items()}}})

    def real_screen(self):
        self.cdp("Emulation.clearDeviceMetricsOverride")
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.pretend_safe_area()

    def move_mouse(self, x, y):
        self.cdp("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})

    def before_page_scripts(self, source):
        """Runs source in every page opened from now on, before the page's own scripts; the
        returned id stops that."""
        return self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"]

    def no_longer_before_page_scripts(self, identifier):
        self.cdp("Page.removeScriptToEvaluateOnNewDocument", {"identifier": identifier})

    def box(self, selector):
        """An element's box in CSS pixels: [x, y, width, height]."""
        return self.js(f"const r = document.querySelector('{selector}').getBoundingClientRect();"
                       "return [r.x, r.y, r.width, r.height];")

    def frames_shown(self):
        return self.js("return window.Module ? Module.framesShown || 0 : 0")

    def exit_status(self):
        return self.js("return window.Module ? Module.exitStatus : undefined")

    def message(self):
        """The page's status line; None while a new page is loading and has none yet (as
        after Retry or Play again, which start the page again)."""
        return self.js("const line = document.getElementById('message');"
                       "return line ? line.textContent : null")

    def _window(self):
        return self.cdp("Browser.getWindowForTarget")["windowId"]

    def set_minimised(self, minimised):
        self.cdp("Browser.setWindowBounds", {"windowId": self._window(), "bounds": {
            "windowState": "minimized" if minimised else "normal"}})

    def canvas_screenshot(self, path):
        """The canvas as shown, in device pixels."""
        box = self.box("#canvas")
        shot = self.cdp("Page.captureScreenshot", {"format": "png", "clip": {
            "x": box[0], "y": box[1], "width": box[2], "height": box[3], "scale": 1}})
        with open(path, "wb") as file:
            file.write(base64.b64decode(shot["data"]))

    def read_2d_canvas(self, path):
        """The canvas's pixels read by the page itself: only a 2D canvas (the software
        renderer) keeps them readable, but that works even while the page is hidden, when
        the browser takes no screenshot."""
        url = self.js("return document.getElementById('canvas').toDataURL('image/png')")
        with open(path, "wb") as file:
            file.write(base64.b64decode(url.split(",", 1)[1]))

    def page_screenshot(self, path):
        shot = self.cdp("Page.captureScreenshot", {"format": "png"})
        with open(path, "wb") as file:
            file.write(base64.b64decode(shot["data"]))


def wait_until(condition, timeout, poll=0.05):
    """The condition's first true value within timeout seconds, else its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(poll)

