"""Serves the browser game's folder on this machine (127.0.0.1, a port the system picks) and,
given --also ADDRESS, on that address too at the same port (the machine's network address,
for a phone on the same network).

scripts/play-web.sh runs it to play; the browser tests import it. Every answer carries the
server's own token in a header, so that a caller can tell this server from another one that
was left on the same port.
"""

import argparse
import functools
import http.server
import secrets
import threading

TOKEN_HEADER = "X-Quillmoor-Server"


class _GameFolderHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly while it downloads only when it comes with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}
    token = ""

    def end_headers(self):
        self.send_header(TOKEN_HEADER, self.token)
        # A rebuilt game is seen at the next reload.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):  # pylint: disable=redefined-builtin
        pass


def start_server(folder, token=None, address="127.0.0.1", port=0, handler=_GameFolderHandler):
    """A server for folder on address and port (0: a free one), not yet serving; and its
    token. handler: the request handler's class, this module's own or one made from it."""
    token = token or secrets.token_hex(16)
    handler = type("Handler", (handler,), {"token": token})
    server = http.server.ThreadingHTTPServer(
        (address, port), functools.partial(handler, directory=folder))
    return server, token


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--also", metavar="ADDRESS",
                        help="serve on this address too, at the same port")
    arguments = parser.parse_args()
    server, token = start_server(arguments.folder)
    port = server.server_address[1]
    servers = [server]
    print(f"Quillmoor is served at http://127.0.0.1:{port}/ (Ctrl+C stops it)", flush=True)
    if arguments.also:
        servers.append(start_server(arguments.folder, token, arguments.also, port)[0])
        print(f"On the network: http://{arguments.also}:{port}/", flush=True)
    for each in servers[1:]:
        threading.Thread(target=each.serve_forever, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
