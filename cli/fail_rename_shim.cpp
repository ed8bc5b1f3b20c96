// A library the command-line tests preload into tarvimek-convert so that every rename fails,
// as it does when the target is busy; nothing else is changed.
#include <cerrno>

extern "C" int rename(const char*, const char*) noexcept {
  errno = EBUSY;
  return -1;
}
