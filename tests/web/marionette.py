"""Debian's headless Firefox driven over Marionette, the protocol Firefox itself speaks (there is
no geckodriver in Debian): a TCP connection on loopback, each message its length in digits, a
colon and a JSON array; a command is [0, id, name, parameters] and its answer
[1, id, error, result]. Only the few WebDriver commands the engines table needs, under the
names Selenium gives them, so that the suite's cases call both the same way."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

# The key Marionette names a web element's reference by in what it returns.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class MarionetteError(RuntimeError):
    pass


class Firefox:
    """One headless Firefox with a fresh profile, listening for Marionette on a free loopback
    port, with the profile's preferences `prefs` besides; quit() ends it and removes the
    profile. With `webgl`, it keeps the X display it is given, through which it draws WebGL."""

    def __init__(self, binary="/usr/bin/firefox-esr", timeout=30, prefs=None, webgl=False):
        self.profile = tempfile.mkdtemp(prefix="quillmoor-firefox-")
        port = free_port()
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as file:
            for name, value in {"marionette.port": port, **(prefs or {})}.items():
                file.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.log = open(os.path.join(self.profile, "firefox.log"), "w", encoding="utf-8")
        # Headless without a display: no GL to draw WebGL with (given an X display, Firefox
        # draws WebGL through it even headless), as on a machine with no screen at all.
        hidden = ("WAYLAND_DISPLAY",) if webgl else ("DISPLAY", "WAYLAND_DISPLAY")
        environment = {k: v for k, v in os.environ.items() if k not in hidden}
        self.process = subprocess.Popen(
            # System access: the suite removes a site's offline copies as the browser's own
            # settings do (chrome()).
            [binary, "--headless", "--marionette", "-remote-allow-system-access", "--no-remote",
             "--profile", self.profile, "about:blank"], stdout=self.log, stderr=subprocess.STDOUT, env=environment)
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.socket = socket.create_connection(("127.0.0.1", port), timeout=timeout)
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.reader = self.socket.makefile("rb")
        self.last_id = 0
        hello = self._read()
        if hello.get("applicationType") != "gecko":
            raise MarionetteError(f"not Marionette on port {port}: {hello}")
        self.command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {}}})

    def _read(self):
        length = b""
        while (digit := self.reader.read(1)) != b":":
            if not digit:
                raise MarionetteError("Firefox closed the connection")
            length += digit
        return json.loads(self.reader.read(int(length)))

    def command(self, name, parameters=None):
        self.last_id += 1
        body = json.dumps([0, self.last_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            kind, answer_id, error, result = self._read()
            if kind == 1 and answer_id == self.last_id:
                break
        if error:
            raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
        # Most commands wrap what they return as {"value": ...}.
        return result.get("value", result) if isinstance(result, dict) else result

    def quit(self):
        try:
            self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (MarionetteError, OSError):
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.socket.close()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def clear_site_data(self, origin):
        """Removes what the site at origin keeps (its service workers, caches and other
        storage), as Firefox's own "clear data" does; from the browser's side, so whatever page
        is open (or none)."""
        self.command("Marionette:SetContext", {"value": "chrome"})
        try:
            failed = self.execute_async_script(
                "const [origin, done] = arguments; const flags = Ci.nsIClearDataService;"
                "Services.clearData.deleteDataFromPrincipal("
                "  Services.scriptSecurityManager.createContentPrincipalFromOrigin(origin), true,"
                "  flags.CLEAR_DOM_QUOTA | flags.CLEAR_ALL_CACHES, done);", origin)
        finally:
            self.command("Marionette:SetContext", {"value": "content"})
        if failed:
            raise MarionetteError(f"clearing the data of {origin} failed: flags {failed}")

    # --- What Selenium's driver offers, under its names ------------------------------------

    def get(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def refresh(self, timeout=30):
        """A reload as a player makes one (the reload button, F5), back once the new page has
        loaded. Marionette's own Refresh reloads bypassing the cache, as Shift+Reload does,
        and such a reload passes by the page's service worker too: with the server gone it
        reaches Firefox's connection error page, and with it up the page is not served from
        the kept copy."""
        self.execute_script("window.marionetteReloading = true;"
                            "setTimeout(() => location.reload());")
        deadline = time.monotonic() + timeout
        while True:
            try:
                if self.execute_script("return !window.marionetteReloading &&"
                                       " document.readyState === 'complete'"):
                    return
            except MarionetteError:
                pass  # asked while the old page went and the new one came
            if time.monotonic() > deadline:
                raise MarionetteError(f"the page did not load again within {timeout} s")
            time.sleep(0.05)  # the poll's interval: the wait is for the new page's load

    def back(self):
        """Back in the tab's history, as the browser's Back button; returns once the page
        shown again has loaded (or was shown again as it was kept)."""
        self.command("WebDriver:Back")

    def execute_script(self, script, *args):
        return self.command("WebDriver:ExecuteScript", {"script": script, "args": list(args)})

    def execute_async_script(self, script, *args):
        return self.command("WebDriver:ExecuteAsyncScript",
                            {"script": script, "args": list(args)})

    def perform(self, actions):
        """W3C input actions: [{"type": "key", "id": ..., "actions": [...]}, ...]."""
        self.command("WebDriver:PerformActions", {"actions": actions})

    def set_window_rect(self, width, height):
        self.command("WebDriver:SetWindowRect", {"width": width, "height": height})

    @property
    def current_window_handle(self):
        return self.command("WebDriver:GetWindowHandle")

    def new_tab(self):
        """A new tab, in front and switched to."""
        handle = self.command("WebDriver:NewWindow", {"type": "tab", "focus": True})["handle"]
        self.command("WebDriver:SwitchToWindow", {"handle": handle, "focus": True})

    @property
    def switch_to(self):
        return self

    def window(self, handle):
        self.command("WebDriver:SwitchToWindow", {"handle": handle, "focus": True})

    def close(self):
        self.command("WebDriver:CloseWindow")

    def find_element(self, by, value):
        """The element of the given id ("id") or CSS selector, as a reference to hand back."""
        selector = f"#{value}" if by == "id" else value
        return self.command("WebDriver:FindElement", {"using": "css selector", "value": selector})

    def frame(self, element):
        """Commands go to the document of the frame element (find_element's) from now on."""
        self.command("WebDriver:SwitchToFrame", {"element": element[ELEMENT], "focus": True})

    def default_content(self):
        """Commands go to the top page again."""
        self.command("WebDriver:SwitchToFrame", {"focus": True})

    def screenshot_png(self, selector=None):
        """The viewport, or the element the selector finds, as PNG bytes."""
        parameters = {"full": False, "hash": False}
        if selector:
            found = self.command("WebDriver:FindElement",
                                 {"using": "css selector", "value": selector})
            parameters["id"] = found[ELEMENT]
        return base64.b64decode(self.command("WebDriver:TakeScreenshot", parameters))
