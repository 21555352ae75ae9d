"""Names a built game folder's files by their content, names the build's version and writes its
service worker.

Every file the page fetches, but the page itself and its worker (which a player's browser asks
for by fixed names), is renamed after a digest of its content, `quillmoor.js` to
`quillmoor.<digest>.js`, and its compressed copy beside it to the same name with `.gz` (the
digest is that of the content it unpacks to). A new build is then new addresses, which no
cache on the way (a CDN's edge, the browser's own) can have kept for an old build; the page
and the manifest are written to name those files, the page in its build-files list
(web/download.js reads it). Every file the game needs, with its SHA-256 digest, then goes into
the folder's service-worker.js (from web/service-worker.js), and the version, a digest of them
all, into it and into the page (index.html's data-build). Given --hosted-at URL, the link
preview's image is given as an absolute address there (a chat or a feed does not resolve a
relative one).

A folder stamped before may be stamped again once its files were changed (the browser tests
alter builds so): the page's list says which file is which.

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
# The files named by their content, each after the files it names (the manifest names two
# icons; the page names them all, and goes last).
NAMED_BY_CONTENT = ["quillmoor.js", "quillmoor.wasm", "quillmoor.data", "icon-64.png",
                    "icon-180.png", "icon-192.png", "icon-512.png", "preview.png",
                    "manifest.webmanifest"]
# What the game needs from its folder (not preview.png: only link previews show it). The
# plain script and WebAssembly are kept too: a host may serve only those.
GAME_FILES = ["index.html", "quillmoor.js", "quillmoor.js.gz", "quillmoor.wasm",
              "quillmoor.wasm.gz", "quillmoor.data", "manifest.webmanifest", "icon-64.png",
              "icon-180.png", "icon-192.png", "icon-512.png"]
DIGEST_IN_NAME = 16  # hex digits: far more builds than there will ever be
BUILD_ATTRIBUTE = re.compile(r'(<html[^>]* data-build=")[^"]*(")')
BUILD_FILES = re.compile(r'(<script type="application/json" id="build-files">)(.*?)(</script>)',
                         re.S)
PREVIEW_IMAGE = re.compile(r'(<meta property="og:image" content=")[^"]*(")')
NAME_WITH_DIGEST = re.compile(r"\.[0-9a-f]{%d}(?=\.[^.]+(\.gz)?$)" % DIGEST_IN_NAME)


def digest(content):
    return hashlib.sha256(content).hexdigest()


def plain_name(name):
    """The name a file of the build has before it is named by its content:
    quillmoor.<digest>.wasm.gz is quillmoor.wasm.gz."""
    return NAME_WITH_DIGEST.sub("", name)


def content_name(name, content):
    stem, extension = os.path.splitext(name)
    return f"{stem}.{digest(content)[:DIGEST_IN_NAME]}{extension}"


def files_of(folder):
    """{name the build gives a file: its name in folder} for every file named by content, as
    the folder's page lists them (its own names in a folder not stamped yet)."""
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as file:
        listed = BUILD_FILES.search(file.read())
    named = json.loads(listed.group(2)) if listed else {}
    return {name: named.get(name, name) for name in NAMED_BY_CONTENT}


def name_by_content(folder):
    """Renames every file (and its .gz copy) after its content; returns {its name in the
    build: its new name}."""
    before = files_of(folder)
    named = {}
    for name in NAMED_BY_CONTENT:
        path = os.path.join(folder, before[name])
        if not os.path.exists(path):
            continue
        with open(path, "rb") as file:
            content = file.read()
        if name == "manifest.webmanifest":
            manifest = json.loads(content)
            for icon in manifest["icons"]:
                icon["src"] = named[plain_name(icon["src"])]
            content = (json.dumps(manifest, indent=2, ensure_ascii=False) + "\n").encode()
            with open(path, "wb") as file:
                file.write(content)
        named[name] = content_name(name, content)
        for suffix in ["", ".gz"]:
            if os.path.exists(path + suffix):
                os.replace(path + suffix, os.path.join(folder, named[name] + suffix))
    return before, named


def page_naming(page, before, named, hosted_at):
    """The page naming the files by their new names: in its links and in its build-files
    list."""
    for name, new in named.items():
        page = re.sub(r'((?:href|src|content)="(?:[^"]*/)?)' + re.escape(before[name]) + '"',
                      lambda m, new=new: m.group(1) + new + '"', page)
    if hosted_at:
        page = PREVIEW_IMAGE.sub(lambda m: m.group(1) + hosted_at.rstrip("/") + "/" +
                                 named["preview.png"] + m.group(2), page)
    return BUILD_FILES.sub(lambda m: m.group(1) + json.dumps(named, sort_keys=True) + m.group(3),
                           page)


def stamp(folder, hosted_at=None):
    """Stamps folder; returns its version."""
    before, named = name_by_content(folder)
    page_path = os.path.join(folder, "index.html")
    with open(page_path, encoding="utf-8") as file:
        page = page_naming(file.read(), before, named, hosted_at)
    # The version: every file's digest, the page's without a version in it.
    page = BUILD_ATTRIBUTE.sub(r"\1\2", page)
    digests = {"index.html": digest(page.encode())}
    for name in GAME_FILES[1:]:
        stem = name[:-3] if name.endswith(".gz") else name
        served_as = named.get(stem, stem) + name[len(stem):]
        path = os.path.join(folder, served_as)
        if os.path.exists(path):
            with open(path, "rb") as file:
                digests[served_as] = digest(file.read())
    version = digest(json.dumps(digests, sort_keys=True).encode())[:16]
    page = BUILD_ATTRIBUTE.sub(lambda m: m.group(1) + version + m.group(2), page)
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
