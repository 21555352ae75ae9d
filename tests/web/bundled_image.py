"""Writes out one image as the browser build's data file holds it.

Usage: python3 tests/web/bundled_image.py SITE_DIR NAME OUT
  NAME: the image's file name in 01_Images/, e.g. move_area.png
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import stamp_build  # noqa: E402  (which file of the build is which)


def bundled(site, name):
    """The bytes of 01_Images/NAME in the site's data file, from the index its script keeps."""
    files = stamp_build.files_of(site)
    with open(os.path.join(site, files["quillmoor.js"]), encoding="utf-8") as script:
        package = json.loads(re.search(r"loadPackage\((\{.*?\})\)", script.read()).group(1))
    entry = next(f for f in package["files"] if f["filename"] == f"/01_Images/{name}")
    with open(os.path.join(site, files["quillmoor.data"]), "rb") as data:
        data.seek(entry["start"])
        return data.read(entry["end"] - entry["start"])


if __name__ == "__main__":
    with open(sys.argv[3], "wb") as out:
        out.write(bundled(sys.argv[1], sys.argv[2]))
