"""web/serve.py, the server scripts/play-web.sh plays the browser game from (with --lan, for
anyone on the network), asked on 127.0.0.1 for paths that name no file at all: each gets 400
and one line in the log, the connection stays whole, and the server goes on serving."""

import contextlib
import io
import os
import socket
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve  # noqa: E402

# (what, the path as the request line carries it, the status answered)
REQUESTS = [
    ("a NUL byte", b"/%00", 400),
    ("a NUL byte after a file's name", b"/index.html%00.png", 400),
    ("a NUL byte in a folder's name", b"/a%00b/index.html", 400),
    ("a byte that starts no UTF-8 character", b"/%ff", 400),
    ("a UTF-8 character cut short", b"/caf%C3", 400),
    ("a raw byte that is no UTF-8", b"/caf\xe9", 400),
    ("an over-long path", b"/" + b"a" * 5000, 400),
    ("an over-long path, percent-encoded", b"/" + b"%61" * 2000, 400),
    # Paths, whatever they name.
    ("a file", b"/index.html", 200),
    ("a file named in UTF-8, percent-encoded", b"/caf%C3%A9.txt", 200),
    ("a file with a query after it", b"/index.html?v=%00%ff", 200),
    ("a missing file", b"/missing.wasm", 404),
]


def answer_to(port, path):
    """The status line's code the server answers a GET of path with, and whether it then
    closed the connection without answering (an empty reply)."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(b"GET " + path + b" HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
        reply = b""
        while chunk := connection.recv(65536):
            reply += chunk
    if not reply:
        return None
    return int(reply.split(b"\r\n", 1)[0].split()[1])


class BadRequestTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        for name in ("index.html", "café.txt"):
            with open(os.path.join(self.folder.name, name), "w", encoding="utf-8") as file:
                file.write("x")
        self.server, _ = serve.start_server(self.folder.name, address="127.0.0.1")
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.port = self.server.server_address[1]

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.folder.cleanup()

    def test_a_path_that_is_no_path_gets_400_and_one_log_line(self):
        for what, path, status in REQUESTS:
            with self.subTest(what):
                log = io.StringIO()
                with contextlib.redirect_stderr(log):
                    got = answer_to(self.port, path)
                self.assertEqual(got, status, f"log: {log.getvalue()}")
                lines = log.getvalue().splitlines()
                if status == 400:
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn("400", lines[0])
                else:
                    self.assertEqual(lines, [])
        self.assertEqual(answer_to(self.port, b"/index.html"), 200, "the server stopped serving")


if __name__ == "__main__":
    unittest.main()
