"""Writes the title screen's picture into a built page: the page's first picture
(<img id="first-picture" ... data-file="01_Images/NAME">) gets the image file, as the game's
bundle would have held it, as a data: address in its src, so that the first paint shows it
without a download and the game takes its file from the page (web/first_picture.js).

scripts/build-web.sh runs it on the stage, before the version is stamped.

Usage: python3 web/first_picture.py PAGE PACKED_IMAGES_DIR
  PACKED_IMAGES_DIR: the images as packed for the download (the build's web-images/)
"""

import base64
import os
import re
import sys

FIRST_PICTURE = re.compile(r'(<img id="?first-picture"?[^>]*? src=")([^"]*)("[^>]*?'
                           r' data-file="01_Images/([^"]+)")')


def carry_picture(page, images):
    """The page with its first picture's image written in."""
    match = FIRST_PICTURE.search(page)
    if not match:
        raise ValueError("the page has no first picture")
    with open(os.path.join(images, match.group(4)), "rb") as file:
        packed = base64.b64encode(file.read()).decode("ascii")
    return page[:match.start(2)] + "data:image/png;base64," + packed + page[match.end(2):]


def main():
    page_path, images = sys.argv[1:3]
    with open(page_path, encoding="utf-8") as file:
        page = file.read()
    with open(page_path, "w", encoding="utf-8") as file:
        file.write(carry_picture(page, images))
    return 0


if __name__ == "__main__":
    sys.exit(main())
