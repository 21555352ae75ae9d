"""Serves the browser game's folder on this machine only (127.0.0.1, a port the system picks).

scripts/play-web.sh runs it to play; the browser tests import it. Every answer carries the
server's own token in a header, so that a caller can tell this server from another one that
was left on the same port.
"""

import functools
import http.server
import secrets
import sys

TOKEN_HEADER = "X-Quillmoor-Server"


class _GameFolderHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly while it downloads only when it comes with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream"}
    token = ""

    def end_headers(self):
        self.send_header(TOKEN_HEADER, self.token)
        # A rebuilt game is seen at the next reload.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):  # pylint: disable=redefined-builtin
        pass


def start_server(folder, token=None):
    """A server for folder on 127.0.0.1 and a free port, not yet serving; and its token."""
    token = token or secrets.token_hex(16)
    handler = type("Handler", (_GameFolderHandler,), {"token": token})
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(handler, directory=folder))
    return server, token


def main():
    server, _ = start_server(sys.argv[1])
    print(f"Quillmoor is served at http://127.0.0.1:{server.server_address[1]}/ "
          "(Ctrl+C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
