// Stamps every SDL_RenderPresent of the program it is preloaded into, so that frame times
// are measured from outside that program:
//   LD_PRELOAD=libpresent_shim.so PRESENT_SHIM_LOG=/path/to/log program
// The log's first line names the renderer ("renderer opengl"); every further line is the
// CLOCK_MONOTONIC time in nanoseconds at which one present returned.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using PresentFunction = void (*)(SDL_Renderer*);

PresentFunction realPresent = nullptr;
bool logOpened = false;
int logFile = -1;  // stays -1 when no log was asked for or it cannot be written

void writeAll(const char* text, int length) {
  while (length > 0) {
    const ssize_t written = write(logFile, text, static_cast<size_t>(length));
    if (written <= 0) {
      return;
    }
    text += written;
    length -= static_cast<int>(written);
  }
}

void openLog(SDL_Renderer* renderer) {
  logOpened = true;
  const char* path = std::getenv("PRESENT_SHIM_LOG");
  if (path == nullptr || *path == '\0') {
    return;
  }
  logFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (logFile < 0) {
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  char line[128];
  const int length =
      std::snprintf(line, sizeof line, "renderer %s\n", info.name != nullptr ? info.name : "?");
  writeAll(line, length);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  if (realPresent == nullptr) {
    realPresent = reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (realPresent == nullptr) {
      std::fprintf(stderr, "present_shim: SDL_RenderPresent not found\n");
      std::abort();
    }
  }
  realPresent(renderer);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (!logOpened) {
    openLog(renderer);
  }
  if (logFile < 0) {
    return;
  }
  // One short write per frame: the log is read while the program runs.
  char line[32];
  const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
  writeAll(line, std::snprintf(line, sizeof line, "%lld\n", nanoseconds));
}
