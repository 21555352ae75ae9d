"""Serves the browser game's folder on this machine (127.0.0.1, at port 8960 unless told
otherwise) and, given --also ADDRESS, on that address too at the same port (the machine's
network address, for a phone on the same network; an IPv6 address as well).

The port stays the same from run to run: a browser tells copies of the game apart by their
address, port included, so a tab left open from the last run and one of this run are the same
game, and only one of them plays. Only when the port is taken does it serve on a free one,
and says so.

scripts/play-web.sh runs it to play; the browser tests import it. Every answer carries the
server's own token in a header, so that a caller can tell this server from another one that
was left on the same port.
"""

import argparse
import errno
import functools
import http
import http.server
import secrets
import socket
import sys
import threading
import urllib.parse

TOKEN_HEADER = "X-Quillmoor-Server"
DEFAULT_PORT = 8960


# Far longer than the path of any file of the game's, percent-decoded: a longer one is none.
LONGEST_PATH = 1024


def path_fault(request_path):
    """Why the path of a request, as its request line gives it (read as Latin-1, as
    http.server reads it), can name no file: a NUL byte, bytes that are not UTF-8 once
    percent-decoded, or a length past LONGEST_PATH. None for a path; the query and fragment
    after it are not looked at."""
    path = request_path.split("?", 1)[0].split("#", 1)[0]
    decoded = urllib.parse.unquote_to_bytes(path.encode("latin-1"))
    if b"\0" in decoded:
        return "a NUL byte in the path"
    if len(decoded) > LONGEST_PATH:
        return f"a path of {len(decoded)} bytes, past {LONGEST_PATH}"
    try:
        decoded.decode("utf-8")
    except UnicodeDecodeError:
        return "bytes in the path that are not UTF-8"
    return None


class _Ipv6Server(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6


def url(address, port):
    """The game's address in a browser: an IPv6 address goes in brackets."""
    host = f"[{address}]" if ":" in address else address
    return f"http://{host}:{port}/"


class _GameFolderHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly while it downloads only when it comes with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}
    token = ""

    def send_response(self, code, message=None):
        super().send_response(code, message)
        # The browser may keep a file it fetched, as from any static host (the service
        # worker's install takes the files the page has just downloaded from there), but uses
        # none without asking; and with no date to ask by (below), it fetches each afresh: a
        # rebuilt game is seen at the next reload. An answer that is no file is not kept at all.
        self.send_header("Cache-Control", "no-cache" if code == 200 else "no-store")

    def end_headers(self):
        self.send_header(TOKEN_HEADER, self.token)
        super().end_headers()

    def send_header(self, keyword, value):
        # A file's time to the second does not tell two builds apart that were made in the
        # same second (the browser tests make them so).
        if keyword != "Last-Modified":
            super().send_header(keyword, value)

    def log_message(self, format, *args):  # pylint: disable=redefined-builtin
        pass

    def send_head(self):
        # Such a path would reach the file system as no file name at all (a NUL byte raises
        # instead of failing to open, and drops the connection): anyone the server answers, on
        # the network too, gets 400 and one line in the log instead.
        fault = path_fault(self.path)
        if fault is None:
            return super().send_head()
        print(f"{self.address_string()}: 400 for {self.requestline[:100]!r}: {fault}",
              file=sys.stderr, flush=True)
        self.send_error(http.HTTPStatus.BAD_REQUEST, f"No file can have this path: {fault}")
        return None


def start_server(folder, token=None, address="127.0.0.1", port=0, handler=_GameFolderHandler):
    """A server for folder on address and port (0: a free one), not yet serving; and its
    token. handler: the request handler's class, this module's own or one made from it."""
    token = token or secrets.token_hex(16)
    handler = type("Handler", (handler,), {"token": token})
    server_class = _Ipv6Server if ":" in address else http.server.ThreadingHTTPServer
    server = server_class((address, port), functools.partial(handler, directory=folder))
    return server, token


def start_servers(folder, addresses, port=0, tries=20):
    """Servers for folder on every address at one port, all bound and listening, with one
    token: at `port` where every address has it free; otherwise (or given 0) at a port the
    system picks on the first address, and where another address has that one taken, all are
    closed and another is tried."""
    token = secrets.token_hex(16)
    for _ in range(tries):
        servers = []
        try:
            for address in addresses:
                at = servers[0].server_address[1] if servers else port
                servers.append(start_server(folder, token, address, at)[0])
            return servers
        except OSError as error:
            for server in servers:
                server.server_close()
            if error.errno != errno.EADDRINUSE:
                raise
            port = 0
    raise OSError(errno.EADDRINUSE, f"no port free on all of {', '.join(addresses)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--also", metavar="ADDRESS",
                        help="serve on this address too, at the same port")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT,
                        help=f"the port to serve on (default {DEFAULT_PORT})")
    arguments = parser.parse_args()
    try:
        servers = start_servers(arguments.folder,
                                ["127.0.0.1"] + ([arguments.also] if arguments.also else []),
                                arguments.port)
    except OSError as error:
        sys.exit(f"Quillmoor cannot be served: {error}")
    port = servers[0].server_address[1]
    if arguments.port and port != arguments.port:
        print(f"Port {arguments.port} is taken, so this run serves on port {port}: to the "
              "browser that is another copy of the game, which may play beside one open at "
              "the usual address.", flush=True)
    # Printed once every address listens: a caller may open the addresses at once.
    print(f"Quillmoor is served at {url('127.0.0.1', port)} (Ctrl+C stops it)", flush=True)
    if arguments.also:
        print(f"On the network: {url(arguments.also, port)}", flush=True)
    for each in servers[1:]:
        threading.Thread(target=each.serve_forever, daemon=True).start()
    try:
        servers[0].serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
