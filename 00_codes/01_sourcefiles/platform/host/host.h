// The hooks every host implements in its own folder, platform/host/<host>/, one header per
// group, so that a file takes in only the group it serves; only the SDL code all hosts share
// (platform/sdl/) calls them. platform/README.md lists the folders each build links:
// desktop + linux + posix + x11 on Linux, desktop + windows on Windows, browser + posix in
// the browser. The entry point is the game's own main.cpp on the desktop; the browser's is
// main_browser.cpp beside it (it calls the game, so it cannot live under platform/).
#pragma once

#include "platform/host/display_connection.h"
#include "platform/host/drawing_device.h"
#include "platform/host/frame_wait.h"
#include "platform/host/held_keys.h"
#include "platform/host/on_screen_keys.h"
#include "platform/host/pause_wait.h"
#include "platform/host/single_instance.h"
#include "platform/host/standard_error.h"
#include "platform/host/start_steps.h"
