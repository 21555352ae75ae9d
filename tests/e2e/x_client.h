// The harness's own X connection: finds the game's window, reads what the window manager and
// the game put on it, takes screenshots and acts as the user (keys, close, minimise).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame.h"

namespace e2e {

struct SizeHints {
  bool hasMinimum = false, hasMaximum = false;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// Sizes of drawing that count: at least a share of a picture's area, and no wider or higher.
struct DrawingSizes {
  long minimumArea = 0;
  int maximumWidth = 0, maximumHeight = 0;
  bool admit(const Region& area) const {
    return static_cast<long>(area.width) * area.height >= minimumArea &&
           area.width <= maximumWidth && area.height <= maximumHeight;
  }
};

// Drawings, and windows taken into a window manager's frame, seen so far.
struct DrawingMark {
  std::size_t drawings = 0;
  std::size_t reparents = 0;
};

class XClient {
 public:
  // Connects to the display; throws std::runtime_error when it cannot.
  explicit XClient(const std::string& displayName);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool hasWindowManager();
  // Maps a tiny window of the harness's own, waits until the window manager lists it among
  // the windows it manages, then destroys it. False when it was not managed within the
  // timeout.
  bool windowManagerManagesAProbe(std::chrono::milliseconds timeout);
  // The managed top-level windows (the window manager's _NET_CLIENT_LIST).
  std::vector<Window> clientWindows();
  std::optional<pid_t> windowPid(Window window);
  std::string windowTitle(Window window);        // _NET_WM_NAME, else WM_NAME
  std::string legacyWindowTitle(Window window);  // WM_NAME alone
  bool isViewable(Window window);
  bool isIconic(Window window);  // WM_STATE says minimised
  bool exists(Window window);
  std::optional<std::pair<int, int>> clientSize(Window window);
  SizeHints sizeHints(Window window);
  std::vector<std::string> atomListProperty(Window window, const char* property);
  Window focusedWindow();

  // The window's client area, or the given part of it; nothing when it cannot be read
  // (unmapped, gone). A small part reads many times faster than the whole.
  std::optional<Frame> screenshot(Window window, std::optional<Region> part = std::nullopt);

  // What the screen shows where the window's client area lies, whichever window is on top
  // (reading the window itself gives nothing useful for a part another window hides).
  std::optional<Frame> screenOver(Window window);

  // Keys go to the focused window through the XTEST extension, as a keyboard's would.
  void keyDown(const char* keyName);  // X keysym names: "Return", "Right", "Escape"
  void keyUp(const char* keyName);
  // The server's auto-repeat for held keys: on (starting a tenth of a second into a hold, so
  // a test need not wait long for it) or off.
  void setAutoRepeat(bool on);

  // A small window of the harness's own in the screen's top-left corner, clear of a centred
  // game window: activating it takes the focus from the game as another program would.
  Window decoyWindow();
  // A plain window of one colour laid over the given window's client area, outside the
  // window manager's control, as a menu or tooltip of another program would be.
  Window coverWith(Window window, std::uint32_t colour);
  void removeWindow(Window window);
  // Asks the window manager to activate (raise, focus, restore) the window.
  void activate(Window window);
  void minimise(Window window);
  // What the close button sends: a WM_DELETE_WINDOW request.
  void requestClose(Window window);
  // Sends _NET_WM_PING and waits for the answer, which comes only from a client that is
  // handling its events.
  bool ping(Window window, std::chrono::milliseconds timeout);

  // Top-level windows created since the last call (watched through the root window).
  std::vector<Window> takeCreatedWindows();

  // Frames seen from outside, for a game whose presents no shim can count: from the first call
  // on, every drawing the X server reports anywhere on the screen (DAMAGE, raw rectangles) is
  // kept. False when the server has no DAMAGE extension.
  bool watchDrawing();
  // Where the drawings kept stand now: a mark for drawnFramesSince.
  DrawingMark drawingsSoFar();
  // Frames drawn since the mark that touched `within` (anywhere when nothing) and, when given,
  // were of one of those sizes and no new window's background: drawings the server reported
  // within a few milliseconds of each other are taken as one frame, whose picture may have
  // been put on the screen in several pieces. A busy server may report one frame's pieces
  // further apart, so the figure says whether anything was drawn, not how many frames: no
  // wait counts frames by it (RunningGame::waitForTurns counts turns of the game's loop).
  std::size_t drawnFramesSince(const DrawingMark& mark, std::optional<Region> within,
                               std::optional<DrawingSizes> sizes = std::nullopt);

  // Where the window's client area lies on the screen; nothing when the window is gone.
  std::optional<Region> placeOnScreen(Window window);

 private:
  struct Drawing {
    Time time;
    Region area;
    std::size_t reparentsBefore;  // windows the window manager had taken into frames by then
  };

  Atom atom(const char* name);
  // A WM_PROTOCOLS client message, as a window manager sends it to a window.
  void sendProtocolMessage(Window window, const char* protocol, long stamp);
  void drainEvents();
  void sendToRoot(Window window, Atom messageType, long data0, long data1, long data2);

  Display* display_ = nullptr;
  Window root_ = 0;
  Window decoy_ = 0;
  long nextPingStamp_ = 1;
  std::set<long> pingAnswers_;
  std::vector<Window> createdWindows_;
  int damageEventBase_ = -1;  // -1 until watchDrawing
  std::vector<Drawing> drawings_;
  std::size_t reparents_ = 0;
};

}  // namespace e2e
