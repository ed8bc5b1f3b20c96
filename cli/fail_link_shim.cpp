// A library the command-line tests preload into tarvimek-convert so that every linkat fails
// with ENOENT, as it does without /proc and without the privilege to link a descriptor.
#include <cerrno>

extern "C" int linkat(int, const char*, int, const char*, int) noexcept {
  errno = ENOENT;
  return -1;
}
