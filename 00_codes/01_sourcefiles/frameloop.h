// The whole run of the game: start-up, the frame loop and shut-down.
#pragma once

// 0 after the player quits; -1 when the window cannot be opened (including when another
// copy of the game is already running).
int runGame();
