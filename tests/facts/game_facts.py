"""The game's facts as the browser suite and its benchmark expect them, read from the one
table (tests/facts/game_facts.txt) that the C++ suites read too, and what follows from them
(where a cell is drawn, the protagonist's place through a glide). Never taken from the
game's own code."""

import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "game_facts.txt")


def _read(path):
    """{name: [values...]} of the table, "map" holding one entry a row."""
    facts = {"map": []}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            name, values = words[0], words[1:]
            if name == "map":
                facts["map"].append(values[0])
            elif name == "screens":
                facts[name] = values
            else:
                try:
                    facts[name] = [int(value) for value in values]
                except ValueError as error:
                    raise ValueError(f"{path}:{number}: {error}") from None
    return facts


_FACTS = _read(TABLE)

SCREEN_WIDTH, SCREEN_HEIGHT = _FACTS["screen"]
TILE = _FACTS["tile"][0]
GRID_LEFT = _FACTS["grid-left"][0]
# The grid, row 0 at the top: "1" a movable cell, "0" a blocked one.
MAP = _FACTS["map"]
GRID_ROWS, GRID_COLUMNS = len(MAP), len(MAP[0])
START_ROW, START_COLUMN = _FACTS["start"]
# Pixels moved in each frame of a glide; the frame after them ends it without moving.
GLIDE_STEPS = _FACTS["glide"]
FRAMES_PER_TILE = len(GLIDE_STEPS) + 1
# The screens in the order Return leads through them from the first.
SCREEN_ORDER = _FACTS["screens"]


def is_blocked(row, column):
    return MAP[row][column] == "0"


def cell_position(row, column):
    """Where the cell at (row, column) is drawn: its top-left corner on the screen."""
    return (GRID_LEFT + TILE * column, TILE * row)


# Where the protagonist stands each time the conquest screen opens.
START = cell_position(START_ROW, START_COLUMN)


def tiles_right(position, tiles=1):
    return (position[0] + tiles * TILE, position[1])


def shown_glide_right(position):
    """The protagonist's places in the pictures a glide to the right from `position` shows,
    one for each frame that moves it, in order; the last stands on the next cell."""
    shown, offset = [], 0
    for step in GLIDE_STEPS:
        offset += step
        place = (position[0] + offset, position[1])
        if place != (shown[-1] if shown else position):
            shown.append(place)
    return shown
