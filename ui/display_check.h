// Tells, before the toolkit starts, whether there is a display to show the window on.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace tarvimek {

// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;
// Whether the X server named by a DISPLAY value accepts a connection.
using XServerProbe = std::function<bool(const std::string& display)>;

// The one line (without its line end) that says the window has nowhere to show, or
// nothing when the toolkit should go ahead. An empty variable counts as unset.
// - QT_QPA_PLATFORM set (offscreen, xcb, wayland, ...): the toolkit's choice; go ahead.
// - WAYLAND_DISPLAY set: a Wayland session; go ahead.
// - DISPLAY set: go ahead only when `answers` says its X server takes a connection.
// - none of them: there is no display.
std::optional<std::string> NoDisplayMessage(const EnvironmentLookup& environment,
                                            const XServerProbe& answers);

// A connection to the X server named by a DISPLAY value, made to learn whether the
// server answers. Keep it until the toolkit has made its own connection: an X server
// started for one program (xvfb-run) resets when its last client leaves, and a toolkit
// connecting during that reset fails.
class XServerConnection {
 public:
  explicit XServerConnection(const std::string& display);
  XServerConnection(const XServerConnection&) = delete;
  XServerConnection& operator=(const XServerConnection&) = delete;
  ~XServerConnection();

  // Whether the server took the connection.
  bool IsOpen() const { return open_; }

 private:
  xcb_connection_t* connection_;
  bool open_;
};

}  // namespace tarvimek
