// A private X display for one test: Xvfb on a free display number, openbox managing it, and
// the harness's connection to it. Everything is stopped by process id when it goes.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"
#include "temporary_directory.h"
#include "x_client.h"

namespace e2e {

class XSession {
 public:
  XSession();  // throws std::runtime_error when the server or window manager fails to start
  ~XSession();

  // Stops the X server at once, as a session that ends does, under whatever still runs on it
  // (the harness's own connection goes first, or Xlib would end the harness); the window
  // manager goes with it.
  void stopServer();
  // A new X server and window manager for this session, on another display: the runtime
  // directory, and so the games' single-copy lock, stay the same. Throws as the constructor.
  void startServer();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& displayName() const { return displayName_; }
  XClient& client() { return *client_; }
  // A runtime directory for the games of this session alone, so that their single-copy lock
  // meets only the copies this test starts.
  std::string runtimeDirectory() const { return scratch_.path() + "/runtime"; }
  const std::string& scratchDirectory() const { return scratch_.path(); }

 private:
  TemporaryDirectory scratch_;
  std::string displayName_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<XClient> client_;
};

}  // namespace e2e
