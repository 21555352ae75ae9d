"""Names the version of a built game folder and writes its service worker: every file the game
needs, with its SHA-256 digest, goes into the folder's service-worker.js (from
web/service-worker.js), and the version, a digest of them all, into it and into the page
(index.html's data-build). Given --hosted-at URL, the link preview's image is given as an
absolute address there first (a chat or a feed does not resolve a relative one).

scripts/build-web.sh runs it on the stage; the browser tests run it on builds they alter.

Usage: python3 web/stamp_build.py FOLDER [--hosted-at URL]
"""

import argparse
import hashlib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# What the game needs from its folder (not preview.png: only link previews show it). The
# plain script and WebAssembly are kept too: a host may serve only those.
GAME_FILES = ["index.html", "quillmoor.js", "quillmoor.js.gz", "quillmoor.wasm",
              "quillmoor.wasm.gz", "quillmoor.data", "manifest.webmanifest", "icon-64.png",
              "icon-180.png", "icon-192.png", "icon-512.png"]
BUILD_ATTRIBUTE = re.compile(r'data-build="[^"]*"')
PREVIEW_IMAGE = re.compile(r'(<meta property="og:image" content=")[^"]*(")')


def digest(content):
    return hashlib.sha256(content).hexdigest()


def stamp(folder, hosted_at=None):
    """Stamps folder; returns its version."""
    page_path = os.path.join(folder, "index.html")
    with open(page_path, encoding="utf-8") as file:
        page = file.read()
    if hosted_at:
        page = PREVIEW_IMAGE.sub(lambda m: m.group(1) + hosted_at.rstrip("/") + "/preview.png" +
                                 m.group(2), page)
    # The version: every file's digest, the page's without a version in it.
    page = BUILD_ATTRIBUTE.sub('data-build=""', page)
    digests = {"index.html": digest(page.encode())}
    for name in GAME_FILES[1:]:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as file:
                digests[name] = digest(file.read())
    version = digest(json.dumps(digests, sort_keys=True).encode())[:16]
    page = BUILD_ATTRIBUTE.sub(f'data-build="{version}"', page)
    with open(page_path, "w", encoding="utf-8") as file:
        file.write(page)
    digests["index.html"] = digest(page.encode())

    with open(os.path.join(HERE, "service-worker.js"), encoding="utf-8") as file:
        worker = file.read()
    worker = worker.replace("const VERSION = '';", f"const VERSION = '{version}';")
    worker = worker.replace("const FILES = {/* the build's files and their digests */};",
                            "const FILES = " + json.dumps(digests, indent=2) + ";")
    with open(os.path.join(folder, "service-worker.js"), "w", encoding="utf-8") as file:
        file.write(worker)
    return version


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--hosted-at", metavar="URL",
                        help="where the game will be hosted: the preview's image there")
    arguments = parser.parse_args()
    print(stamp(arguments.folder, arguments.hosted_at))
    return 0


if __name__ == "__main__":
    sys.exit(main())
