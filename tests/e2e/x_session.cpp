// Starts Xvfb (it picks a free display itself with -displayfd) and openbox, and waits until
// both are ready.
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);
// Time enough for openbox to manage a window once it runs; a slower answer only costs
// another probe.
constexpr auto kProbeTimeout = std::chrono::milliseconds(250);

constexpr const char* kOpenboxSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><animateIconify>no</animateIconify></theme>
</openbox_config>
)";

// Reads the display number Xvfb writes once it accepts connections.
std::string readDisplayNumber(int descriptor, ChildProcess& server) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (text.find('\n') == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline || !server.isRunning()) {
      throw std::runtime_error("Xvfb did not report a display number");
    }
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, 100) > 0) {
      char buffer[32];
      const ssize_t count = read(descriptor, buffer, sizeof buffer);
      if (count <= 0) {
        throw std::runtime_error("Xvfb closed its display-number pipe");
      }
      text.append(buffer, count);
    }
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

XSession::XSession() {
  std::filesystem::create_directory(runtimeDirectory());
  std::filesystem::permissions(runtimeDirectory(), std::filesystem::perms::owner_all);
  startServer();
}

void XSession::startServer() {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  LaunchOptions serverOptions;
  serverOptions.arguments = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen", "0",
                             "1280x800x24",   "-nolisten",  "tcp", "-noreset"};
  serverOptions.extraDescriptor = pipeEnds[1];
  serverOptions.outputFile = scratch_.path() + "/xvfb.log";
  server_ = std::make_unique<ChildProcess>(serverOptions);
  close(pipeEnds[1]);
  try {
    displayName_ = ":" + readDisplayNumber(pipeEnds[0], *server_);
  } catch (...) {
    close(pipeEnds[0]);
    throw;
  }
  close(pipeEnds[0]);
  client_ = std::make_unique<XClient>(displayName_);

  // openbox reads its settings from a fresh directory, never the user's own: the defaults,
  // less the minimise and restore animation, during which the window can't be read and the
  // game is told nothing.
  const std::string configDirectory = scratch_.path() + "/config";
  std::filesystem::create_directories(configDirectory + "/openbox");
  std::ofstream(configDirectory + "/openbox/rc.xml") << kOpenboxSettings;
  LaunchOptions managerOptions;
  managerOptions.arguments = {"/usr/bin/openbox", "--sm-disable"};
  managerOptions.outputFile = scratch_.path() + "/openbox.log";
  managerOptions.environment = {{"DISPLAY", displayName_},
                                {"XDG_CONFIG_HOME", configDirectory},
                                {"XDG_CACHE_HOME", scratch_.path() + "/cache"}};
  windowManager_ = std::make_unique<ChildProcess>(managerOptions);
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!client_->hasWindowManager()) {
    if (std::chrono::steady_clock::now() > deadline || !windowManager_->isRunning()) {
      throw std::runtime_error("openbox did not start managing " + displayName_);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // openbox announces itself a moment before it handles windows, and a window mapped in
  // between is never managed: SDL, which waits for its window to be mapped, would then wait
  // for ever (seen on a busy machine). A probe window that gets managed shows that openbox
  // is past that moment; one that does not is dropped and another one tried.
  while (!client_->windowManagerManagesAProbe(kProbeTimeout)) {
    if (std::chrono::steady_clock::now() > deadline || !windowManager_->isRunning()) {
      throw std::runtime_error("openbox did not manage a window on " + displayName_);
    }
  }
}

XSession::~XSession() {
  // The connection goes before the server, the window manager before the server too.
  client_.reset();
  if (windowManager_) {
    windowManager_->stop();
  }
  if (server_) {
    server_->stop();
  }
}

void XSession::stopServer() {
  client_.reset();
  if (server_) {
    server_->stop();
    server_.reset();
  }
  if (windowManager_) {
    windowManager_->stop();
    windowManager_.reset();
  }
}

}  // namespace e2e
