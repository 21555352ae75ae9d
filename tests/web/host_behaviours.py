"""What the suite's servers can do as the hosts players meet the game on do: each a small part
of a request handler, put before the game's own server's (web/serve.py, through
suite.FaultyHandler) by a case that needs such a host (offline_cases.OwnSite's `host`)."""

import io


class GzipLabelled:
    """Labels each .gz file as its plain file sent gzip-encoded (Apache's AddEncoding, the CDNs
    of game portals): the browser unpacks such a body on the way, so the page and the worker
    get the plain file's bytes under the compressed copy's name."""

    answer_code = None

    def send_response(self, code, message=None):
        self.answer_code = code
        super().send_response(code, message)

    def guess_type(self, path):
        return super().guess_type(path[:-len(".gz")] if path.endswith(".gz") else path)

    def end_headers(self):
        if self.answer_code == 200 and self.path.split("?")[0].endswith(".gz"):
            self.send_header("Content-Encoding", "gzip")
        super().end_headers()


class EdgeKeepingAllButPages:
    """A cache in front of the host that keeps every file but the pages for ever (a CDN's edge
    under the common "cache everything but HTML" rule): the first whole answer for each
    address, its query included, is given again at every later request for it, whatever the
    browser asks (a reload, no-cache), and whatever the host has now."""

    def do_GET(self):  # pylint: disable=invalid-name
        if self.path.split("?")[0].endswith((".html", "/")):
            super().do_GET()
            return
        kept = self.server.__dict__.setdefault("kept_by_the_edge", {})
        if self.path not in kept:
            to_the_browser, self.wfile = self.wfile, io.BytesIO()
            try:
                super().do_GET()
            finally:
                answer, self.wfile = self.wfile.getvalue(), to_the_browser
            if answer.split(b" ", 2)[1:2] == [b"200"]:
                kept[self.path] = answer
            self.wfile.write(answer)
            return
        self.wfile.write(kept[self.path])
        self.close_connection = True
