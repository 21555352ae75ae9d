"""What the suite's servers can do as the hosts players meet the game on do: each a small part
of a request handler, put before the game's own server's (web/serve.py, through
suite.FaultyHandler) by a case that needs such a host (offline_cases.OwnSite's `host`)."""

import gzip
import io
import os

import brotli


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


class CompressesOnTheFly:
    """Compresses every file as it goes out, where the browser takes its encoding, as a server
    told to compress does: `Content-Encoding`, the body in chunks, no `Content-Length`. What
    is compressed already (the .gz copies, the PNG images) goes as it is. The encodings it
    sent are in the server's `encoded`."""

    protocol_version = "HTTP/1.1"
    encoding = ""

    def do_GET(self):  # pylint: disable=invalid-name
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        accepted = {part.split(";")[0].strip()
                    for part in self.headers.get("Accept-Encoding", "").split(",")}
        if not os.path.isfile(path) or path.endswith((".gz", ".png")) or \
                self.encoding not in accepted:
            super().do_GET()
            return
        with open(path, "rb") as file:
            body = file.read()
        body = brotli.compress(body) if self.encoding == "br" else gzip.compress(body)
        self.server.__dict__.setdefault("encoded", set()).add(self.encoding)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", self.encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for start in range(0, len(body), 65536):
            chunk = body[start:start + 65536]
            self.wfile.write(f"{len(chunk):x}\r\n".encode() + chunk + b"\r\n")
        self.wfile.write(b"0\r\n\r\n")

    def send_response(self, code, message=None):
        super().send_response(code, message)
        # One answer a connection: a connection kept open would let the browser reach the
        # host after the case has stopped it.
        self.close_connection = True
        self.send_header("Connection", "close")


def compressing_on_the_fly(encoding):
    """CompressesOnTheFly in the encoding ("br" or "gzip")."""
    return type(f"CompressesOnTheFlyAs_{encoding}", (CompressesOnTheFly,), {"encoding": encoding})


class NoStore:
    """`Cache-Control: no-store` on every answer: the browser keeps nothing of it."""

    def send_header(self, keyword, value):
        super().send_header(keyword, "no-store" if keyword == "Cache-Control" else value)
