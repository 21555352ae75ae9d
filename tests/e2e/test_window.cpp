// The game's window as the window manager sees it: title, size, and that it can't be resized
// or maximised.
#include <algorithm>

#include "game_test.h"

namespace e2e {
namespace {

// Launches the game and reads its window back through the session's XClient, so the checks compare
// what the X server and the window manager report. The size is checked both as it stands and as
// the hints bound it, and the list of allowed actions then shows what the window manager made of
// those hints.
class WindowTest : public GameTest {};

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Used in the failure messages. The separator is skipped while the text is empty, so "A" and "B"
// give "A B".
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : " ") + name;
  }
  return text;
}

TEST_F(WindowTest, IsTitledQuillmoorWithAFixed960x540ClientAreaAndNoMaximise) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  XClient& client = session_->client();
  const Window window = game->window();

  EXPECT_EQ(client.windowTitle(window), "Quillmoor") << "_NET_WM_NAME";
  EXPECT_EQ(client.legacyWindowTitle(window), "Quillmoor") << "WM_NAME";

  const auto size = client.clientSize(window);
  // Stops the test here if the window is gone, since the next lines dereference the size.
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->first, 960) << "client width";
  EXPECT_EQ(size->second, 540) << "client height";

  const SizeHints hints = client.sizeHints(window);
  EXPECT_TRUE(hints.hasMinimum && hints.hasMaximum)
      << "expected both a minimum and a maximum size hint, got min " << hints.hasMinimum << " max "
      << hints.hasMaximum;
  // Equal minimum and maximum hints are how an X11 window declares a fixed size.
  EXPECT_EQ(std::make_pair(hints.minWidth, hints.minHeight), std::make_pair(960, 540));
  EXPECT_EQ(std::make_pair(hints.maxWidth, hints.maxHeight), std::make_pair(960, 540));

  // What openbox offers the user for this window, judged from the game's hints.
  const std::vector<std::string> actions =
      client.atomListProperty(window, "_NET_WM_ALLOWED_ACTIONS");
  for (const char* offered : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE"}) {
    EXPECT_TRUE(contains(actions, offered))
        << "expected " << offered << " among: " << joined(actions);
  }
  for (const char* refused :
       {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
    EXPECT_FALSE(contains(actions, refused))
        << "unexpected " << refused << " among: " << joined(actions);
  }
}

}  // namespace
}  // namespace e2e
