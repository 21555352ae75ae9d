// Stamps every SDL_RenderPresent of the program it is preloaded into, so that frame times
// are measured from outside that program:
//   LD_PRELOAD=libpresent_shim.so PRESENT_SHIM_LOG=/path/to/log program
// The log's first line names the renderer ("renderer opengl"); every further line is the
// CLOCK_MONOTONIC time in nanoseconds at which one present returned. A present made while
// the program handles an event (the last event call it made returned one) is a repaint of
// the picture it already showed, not a frame: its line reads "repaint <nanoseconds>". A
// frame is drawn only after the event queue has been found empty. Each time SDL_PollEvent
// finds the queue empty, once the log is open, a line "turn <nanoseconds>" counts a turn of
// the program's loop (a frame's events all taken), for counting frames that draw nothing.
// Each sleep of the program's main thread on a deadline (clock_nanosleep on CLOCK_MONOTONIC
// with TIMER_ABSTIME) or for a length of time (nanosleep) that ran its course writes
// "wake <nanoseconds> <late>": when it returned, and by how many nanoseconds that was after
// the moment it was asked to end.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool logOpened = false;
int logFile = -1;  // stays -1 when no log was asked for or it cannot be written
// Set while the program handles an event it has just taken from SDL's queue.
bool handlingEvent = false;

// The preloaded program's own SDL function of that name.
template <typename Function>
Function realFunction(Function& cached, const char* name) {
  if (cached == nullptr) {
    cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (cached == nullptr) {
      std::fprintf(stderr, "present_shim: %s not found\n", name);
      std::abort();
    }
  }
  return cached;
}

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

int noteEventTaken(int taken) {
  handlingEvent = taken != 0;
  return taken;
}

long long monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// One short write per line: the log is read while the program runs.
void logLine(const char* format, long long nanoseconds) {
  char line[48];
  writeAll(line, std::snprintf(line, sizeof line, format, nanoseconds));
}

long long nanosecondsOf(const timespec& time) {
  return static_cast<long long>(time.tv_sec) * 1'000'000'000LL + time.tv_nsec;
}

// Only the main thread's sleeps are the frames' waits; a driver's threads sleep for their own.
void logWake(long long askedEnd) {
  if (logFile < 0 || gettid() != getpid()) {
    return;
  }
  const long long now = monotonicNanoseconds();
  char line[64];
  writeAll(line, std::snprintf(line, sizeof line, "wake %lld %lld\n", now, now - askedEnd));
}

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
  static int (*real)(SDL_Event*) = nullptr;
  const int taken = noteEventTaken(realFunction(real, "SDL_PollEvent")(event));
  if (taken == 0 && logFile >= 0) {
    logLine("turn %lld\n", monotonicNanoseconds());
  }
  return taken;
}

extern "C" int SDL_WaitEvent(SDL_Event* event) {
  static int (*real)(SDL_Event*) = nullptr;
  return noteEventTaken(realFunction(real, "SDL_WaitEvent")(event));
}

extern "C" int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static int (*real)(SDL_Event*, int) = nullptr;
  return noteEventTaken(realFunction(real, "SDL_WaitEventTimeout")(event, timeout));
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*) = nullptr;
  realFunction(real, "SDL_RenderPresent")(renderer);
  const long long now = monotonicNanoseconds();
  if (!logOpened) {
    openLog(renderer);
  }
  if (logFile >= 0) {
    logLine(handlingEvent ? "repaint %lld\n" : "%lld\n", now);
  }
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request,
                               timespec* remaining) {
  static int (*real)(clockid_t, int, const timespec*, timespec*) = nullptr;
  const long long called = monotonicNanoseconds();
  const int result = realFunction(real, "clock_nanosleep")(clock, flags, request, remaining);
  if (result == 0 && clock == CLOCK_MONOTONIC) {
    logWake((flags & TIMER_ABSTIME) != 0 ? nanosecondsOf(*request)
                                         : called + nanosecondsOf(*request));
  }
  return result;
}

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  static int (*real)(const timespec*, timespec*) = nullptr;
  const long long called = monotonicNanoseconds();
  const int result = realFunction(real, "nanosleep")(request, remaining);
  if (result == 0) {
    logWake(called + nanosecondsOf(*request));
  }
  return result;
}
