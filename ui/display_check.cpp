// The check for a display, made before the toolkit starts (without one, Qt aborts).
#include "ui/display_check.h"

#include <xcb/xcb.h>

namespace tarvimek {
namespace {

constexpr char kNoDisplay[] = "tarvimek: no display to show the window on";
constexpr char kHowToRunWithoutScreen[] =
    "; to run it without a screen, start it in a virtual X server: xvfb-run tarvimek";

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::optional<std::string> NoDisplayMessage(const EnvironmentLookup& environment,
                                            const XServerProbe& answers) {
  if (IsSet(environment("QT_QPA_PLATFORM")) || IsSet(environment("WAYLAND_DISPLAY"))) {
    return std::nullopt;
  }
  const char* display = environment("DISPLAY");
  if (!IsSet(display)) return std::string(kNoDisplay) + kHowToRunWithoutScreen;
  if (answers(display)) return std::nullopt;
  return std::string(kNoDisplay) + " (the X display \"" + display + "\" cannot be opened)" +
         kHowToRunWithoutScreen;
}

XServerConnection::XServerConnection(const std::string& display)
    // xcb_connect never returns null: a failed connection is an object in an error state,
    // and it must be freed all the same.
    : connection_(xcb_connect(display.c_str(), nullptr)),
      open_(xcb_connection_has_error(connection_) == 0) {}

XServerConnection::~XServerConnection() { xcb_disconnect(connection_); }

}  // namespace tarvimek
