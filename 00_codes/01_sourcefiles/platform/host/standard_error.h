// Every host implements these in its own folder; only platform/sdl/ calls them.
// Quieting the standard error stream: posix/ (descriptors), windows/ (the C runtime's).
#pragma once

namespace platform {

// Sends the standard error stream to the null device and gives what restoreStandardError
// needs to undo it; -1 when it stays as it was.
int silenceStandardError();
// Sends the standard error stream back where it went before silenceStandardError().
void restoreStandardError(int saved);

}  // namespace platform
