// Xlib and XTEST calls behind XClient.
#include "x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// A frame put on the screen in several pieces reaches the server within this of its first.
constexpr Time kOneFrameSpanMs = 4;

// Edges are exclusive, so regions that merely touch don't overlap: x 0 with width 10 against x 10
// fails on 10 < 10.
bool overlaps(const Region& a, const Region& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Windows vanish under the harness (a game quitting): such errors are expected, not fatal.
int ignoreXError(Display*, XErrorEvent*) {
  // Xlib ignores the handler's return value. The failed call still reports failure to its caller,
  // which is what the methods below test for.
  return 0;
}

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) {
      XFree(data);
    }
  }
};

// XDestroyImage is a macro, so it can't be named as a deleter itself.
struct XImageDeleter {
  // XDestroyImage frees the pixel data along with the structure; unique_ptr never calls this with
  // null.
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// One property's raw items; empty when it is missing.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreeDeleter> data;
};

// Reads up to 65536 32-bit units, that is 256 KiB. Xlib hands format 32 items over as an array of
// unsigned long, even where long has 64 bits, so callers must check the format and then cast to
// unsigned long, not to a 32-bit type.
Property readProperty(Display* display, Window window, Atom name) {
  Property property;
  unsigned long bytesAfter = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 1L << 16, False, AnyPropertyType, &property.type,
                         &property.format, &property.count, &bytesAfter, &data) != Success) {
    // With the count at 0 and no data, a failed read, such as from a vanished window, looks the
    // same as a missing property.
    property.count = 0;
    return property;
  }
  property.data.reset(data);
  return property;
}

}  // namespace

XClient::XClient(const std::string& displayName) {
  // The handler applies to the whole process, not just to this connection. Xlib's default one
  // would end the test program on the first error.
  XSetErrorHandler(ignoreXError);
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) {
    throw std::runtime_error("cannot open display " + displayName);
  }
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    throw std::runtime_error("the X server has no XTEST extension");
  }
  root_ = DefaultRootWindow(display_);
  // Ping answers are sent to the root window, and new top-level windows show up there.
  XSelectInput(display_, root_, SubstructureNotifyMask);
  // Makes sure the server has taken the event selection before anything is launched, so no early
  // window creation is missed.
  XSync(display_, False);
}

XClient::~XClient() {
  XCloseDisplay(display_);
}

// With only_if_exists False the atom is created when the server doesn't know it yet, so the result
// can be used without a check for None.
Atom XClient::atom(const char* name) {
  return XInternAtom(display_, name, False);
}

bool XClient::hasWindowManager() {
  const Property check = readProperty(display_, root_, atom("_NET_SUPPORTING_WM_CHECK"));
  return check.type == XA_WINDOW && check.count == 1;
}

// Maps a 1x1 window and polls until it turns up in the window manager's client list. That shows
// the window manager is acting on map requests, which the property read by hasWindowManager can't.
// The probe is destroyed whether or not it was seen.
bool XClient::windowManagerManagesAProbe(std::chrono::milliseconds timeout) {
  const Window probe = XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0);
  XMapWindow(display_, probe);
  XSync(display_, False);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool managed = false;
  while (!managed && std::chrono::steady_clock::now() < deadline) {
    const std::vector<Window> managedWindows = clientWindows();
    managed =
        std::find(managedWindows.begin(), managedWindows.end(), probe) != managedWindows.end();
    if (!managed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  XDestroyWindow(display_, probe);
  XSync(display_, False);
  return managed;
}

std::vector<Window> XClient::clientWindows() {
  const Property list = readProperty(display_, root_, atom("_NET_CLIENT_LIST"));
  std::vector<Window> windows;
  // A missing list has format 0 and gives an empty vector.
  if (list.format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(list.data.get());
    windows.assign(items, items + list.count);
  }
  return windows;
}

std::optional<pid_t> XClient::windowPid(Window window) {
  const Property pid = readProperty(display_, window, atom("_NET_WM_PID"));
  if (pid.format != 32 || pid.count != 1) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(pid.data.get()));
}

// Falls back to WM_NAME when _NET_WM_NAME is missing, empty or not made of 8-bit items.
std::string XClient::windowTitle(Window window) {
  const Property name = readProperty(display_, window, atom("_NET_WM_NAME"));
  if (name.format == 8 && name.count > 0) {
    return std::string(reinterpret_cast<const char*>(name.data.get()), name.count);
  }
  return legacyWindowTitle(window);
}

std::string XClient::legacyWindowTitle(Window window) {
  const Property name = readProperty(display_, window, XA_WM_NAME);
  if (name.format == 8 && name.count > 0) {
    return std::string(reinterpret_cast<const char*>(name.data.get()), name.count);
  }
  return "";
}

bool XClient::exists(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0;
}

// IsViewable needs every ancestor mapped too, so a mapped window inside an unmapped window manager
// frame doesn't count.
bool XClient::isViewable(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// The window manager sets WM_STATE, whose first item is the state, so a window it has not taken on
// yet counts as not iconic.
bool XClient::isIconic(Window window) {
  const Atom wmState = atom("WM_STATE");
  const Property state = readProperty(display_, window, wmState);
  return state.format == 32 && state.count >= 1 &&
         *reinterpret_cast<const unsigned long*>(state.data.get()) == IconicState;
}

std::optional<std::pair<int, int>> XClient::clientSize(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  return std::make_pair(attributes.width, attributes.height);
}

// The numbers mean something only where the matching flag is set, so check hasMinimum and
// hasMaximum first.
SizeHints XClient::sizeHints(Window window) {
  SizeHints result;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) != 0) {
    result.hasMinimum = (hints.flags & PMinSize) != 0;
    result.hasMaximum = (hints.flags & PMaxSize) != 0;
    result.minWidth = hints.min_width;
    result.minHeight = hints.min_height;
    result.maxWidth = hints.max_width;
    result.maxHeight = hints.max_height;
  }
  return result;
}

std::vector<std::string> XClient::atomListProperty(Window window, const char* property) {
  const Property list = readProperty(display_, window, atom(property));
  std::vector<std::string> names;
  if (list.format != 32) {
    return names;
  }
  const auto* atoms = reinterpret_cast<const unsigned long*>(list.data.get());
  for (unsigned long index = 0; index < list.count; ++index) {
    // XGetAtomName returns memory the caller must free with XFree. A name that can't be fetched
    // becomes an empty string, which keeps the positions in line with the property.
    std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display_, atoms[index]));
    names.push_back(name ? name.get() : "");
  }
  return names;
}

Window XClient::focusedWindow() {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

// Without a part it takes the whole client area. The region is relative to the given window, and
// nullopt comes back when the window is gone or the server refuses the read, for example because
// it isn't viewable or the region reaches outside it.
std::optional<Frame> XClient::screenshot(Window window, std::optional<Region> part) {
  if (!part) {
    const auto size = clientSize(window);
    if (!size) {
      return std::nullopt;
    }
    part = Region{0, 0, size->first, size->second};
  }
  std::unique_ptr<XImage, XImageDeleter> image(
      XGetImage(display_, window, part->x, part->y, part->width, part->height, AllPlanes, ZPixmap));
  if (!image) {
    return std::nullopt;
  }
  Frame frame(image->width, image->height);
  // In this layout a pixel can be read straight from its row as a 32-bit word. Other layouts go
  // through XGetPixel, which copes with any of them but costs a call per pixel.
  const bool packedRgb = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                         image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                         image->byte_order == LSBFirst;
  for (int y = 0; y < image->height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
      // The mask drops the unused top byte, whose content is not defined, so frames can be
      // compared by value.
      frame.at(x, y) = (packedRgb ? row[x] : XGetPixel(image.get(), x, y)) & 0xFFFFFFu;
    }
  }
  return frame;
}

// XTEST input reaches whichever window has the focus, as from a real keyboard. The key stays down
// until keyUp is called with the same name.
void XClient::keyDown(const char* keyName) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(keyName)), True,
                    CurrentTime);
  XSync(display_, False);
}

void XClient::keyUp(const char* keyName) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(keyName)), False,
                    CurrentTime);
  XSync(display_, False);
}

// Both substructure masks are needed for the message to reach the window manager, which selects
// these events on the root window. The window field names the window the request is about.
void XClient::sendToRoot(Window window, Atom messageType, long data0, long data1, long data2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = messageType;
  event.xclient.format = 32;
  event.xclient.data.l[0] = data0;
  event.xclient.data.l[1] = data1;
  event.xclient.data.l[2] = data2;
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
}

void XClient::activate(Window window) {
  // Source 2: a pager acting for the user, which window managers always obey.
  sendToRoot(window, atom("_NET_ACTIVE_WINDOW"), 2, CurrentTime, None);
}

void XClient::setAutoRepeat(bool on) {
  XKeyboardControl control{};
  control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
  XChangeKeyboardControl(display_, KBAutoRepeatMode, &control);
  // With these settings a held key first repeats after 100 ms and then every 30 ms: at 100, 130,
  // 160 and so on. Turning repeat off leaves the rate alone.
  if (on) {
    constexpr unsigned kRepeatDelayMs = 100;
    constexpr unsigned kRepeatIntervalMs = 30;
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, kRepeatDelayMs, kRepeatIntervalMs);
  }
  XSync(display_, False);
}

// Translates the window's own origin to the root. The position in its attributes would not do, as
// it is relative to the parent, which is the window manager's frame once the window has been
// reparented.
std::optional<Region> XClient::placeOnScreen(Window window) {
  const auto size = clientSize(window);
  int x = 0;
  int y = 0;
  Window child = 0;
  if (!size || !XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return Region{x, y, size->first, size->second};
}

std::optional<Frame> XClient::screenOver(Window window) {
  const std::optional<Region> place = placeOnScreen(window);
  if (!place) {
    return std::nullopt;
  }
  // Read from the root window, so the result shows whatever is on the screen at that place,
  // including other windows lying over this one.
  return screenshot(root_, place);
}

// Returns 0 if the window is gone; otherwise the caller gets rid of the cover with removeWindow.
Window XClient::coverWith(Window window, std::uint32_t colour) {
  const std::optional<Region> place = placeOnScreen(window);
  if (!place) {
    return 0;
  }
  XSetWindowAttributes attributes{};
  // Keeps the window manager from framing, moving or listing the cover, so it lands exactly where
  // it is asked to.
  attributes.override_redirect = True;
  attributes.background_pixel = colour;
  const Window cover =
      XCreateWindow(display_, root_, place->x, place->y, static_cast<unsigned>(place->width),
                    static_cast<unsigned>(place->height), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, cover);
  XSync(display_, False);
  return cover;
}

void XClient::removeWindow(Window window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

// Created on the first call and reused after that. It has no override_redirect, so the window
// manager treats it as an ordinary window that can take the focus.
Window XClient::decoyWindow() {
  if (decoy_ == 0) {
    constexpr int kSide = 64;
    decoy_ = XCreateSimpleWindow(display_, root_, 0, 0, kSide, kSide, 0, 0, 0);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = hints.height = kSide;
    XSetWMNormalHints(display_, decoy_, &hints);
    XStoreName(display_, decoy_, "focus decoy");
    XMapWindow(display_, decoy_);
    XSync(display_, False);
  }
  return decoy_;
}

// Only asks the window manager, and may return before the window is iconic; isIconic tells when it
// is.
void XClient::minimise(Window window) {
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XSync(display_, False);
}

void XClient::sendProtocolMessage(Window window, const char* protocol, long stamp) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atom(protocol));
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events that client has selected.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XClient::requestClose(Window window) {
  sendProtocolMessage(window, "WM_DELETE_WINDOW", CurrentTime);
}

// The answer comes back as the same message sent to the root window, where drainEvents files its
// stamp. Each call uses a new stamp, so a late answer to a ping that timed out can't pass for the
// answer to a later one.
bool XClient::ping(Window window, std::chrono::milliseconds timeout) {
  const long stamp = nextPingStamp_++;
  sendProtocolMessage(window, "_NET_WM_PING", stamp);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    drainEvents();
    if (pingAnswers_.erase(stamp) > 0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Hands over the windows recorded since the last call and starts a new list. Any direct child of
// the root counts, including the probe, cover and decoy made here.
std::vector<Window> XClient::takeCreatedWindows() {
  drainEvents();
  std::vector<Window> created;
  created.swap(createdWindows_);
  return created;
}

bool XClient::watchDrawing() {
  // A base of 0 or more means drawing is already being watched; a second damage object would
  // report each drawing twice.
  if (damageEventBase_ >= 0) {
    return true;
  }
  int errorBase = 0;
  if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase)) {
    damageEventBase_ = -1;
    return false;
  }
  int major = 1;
  int minor = 1;
  // Raw rectangles report every drawing operation, without waiting for earlier damage to be
  // cleared.
  XDamageQueryVersion(display_, &major, &minor);
  // On the root window, drawing into any window on it is reported, in screen coordinates.
  XDamageCreate(display_, root_, XDamageReportRawRectangles);
  XSync(display_, False);
  return true;
}

// Drains first, so drawing already reported falls before the mark. The mark holds positions, not
// times: drawnFramesSince reads on from that index.
DrawingMark XClient::drawingsSoFar() {
  drainEvents();
  return DrawingMark{drawings_.size(), reparents_};
}

// Counts frames by grouping the drawings that pass both filters. A filter that is not given lets
// everything through.
std::size_t XClient::drawnFramesSince(const DrawingMark& mark, std::optional<Region> within,
                                      std::optional<DrawingSizes> sizes) {
  drainEvents();
  std::size_t frames = 0;
  std::optional<Time> frameStart;
  std::size_t reparentsSeen = mark.reparents;
  for (std::size_t index = mark.drawings; index < drawings_.size(); ++index) {
    const Drawing& drawing = drawings_[index];
    if ((within && !overlaps(drawing.area, *within)) || (sizes && !sizes->admit(drawing.area))) {
      continue;
    }
    // The window manager maps a window it has just taken into its frame, and the server fills
    // it with its background: the first drawing of a picture's size after that is no frame.
    if (sizes && drawing.reparentsBefore > reparentsSeen) {
      reparentsSeen = drawing.reparentsBefore;
      continue;
    }
    // The span runs from the first piece of a frame, not from the previous piece. Drawings at 100,
    // 103 and 105 ms make two frames: 103 is within 4 ms of 100, but 105 is 5 ms away and starts a
    // new one.
    if (!frameStart || drawing.time - *frameStart > kOneFrameSpanMs) {
      frameStart = drawing.time;
      ++frames;
    }
  }
  return frames;
}

// The only place that reads the event queue; it sorts each event into the list, set or counter the
// other methods use. Events of other kinds are dropped.
void XClient::drainEvents() {
  // The round trip brings in the events that the server produced for earlier requests, so XPending
  // sees them.
  XSync(display_, False);
  const Atom protocols = atom("WM_PROTOCOLS");
  const Atom pingAtom = atom("_NET_WM_PING");
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (damageEventBase_ >= 0 && event.type == damageEventBase_ + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      // Stores the number of reparents seen so far, which lets drawnFramesSince tell whether a
      // window was taken into a frame between the mark and this drawing.
      drawings_.push_back(Drawing{
          damage.timestamp,
          Region{damage.area.x, damage.area.y, damage.area.width, damage.area.height}, reparents_});
    } else if (event.type == ReparentNotify) {
      ++reparents_;
    } else if (event.type == CreateNotify) {
      createdWindows_.push_back(event.xcreatewindow.window);
    } else if (event.type == ClientMessage && event.xclient.message_type == protocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == pingAtom) {
      pingAnswers_.insert(event.xclient.data.l[1]);
    }
  }
}

}  // namespace e2e
