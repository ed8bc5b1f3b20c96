// A library the command-line tests preload into tarvimek-convert to fail, or to kill the
// program at, one chosen call of a save: TARVIMEK_FAULT=CALL:N:ACTION acts on the Nth call of
// CALL (open, pread, write, fchmod, fsync, fsyncdir, linkat, rename, close), where ACTION is
// an errno name (EIO, ENOSPC) that the call returns without being made, "kill" (SIGKILL
// instead of the call) or "killafter" (SIGKILL once the call is made). Calls on standard
// input, output and error are neither counted nor touched. TARVIMEK_FAULT_COUNTS=FILE writes
// how many calls of each kind were made, one "CALL N" line each, when the program exits.
// Each call is passed on to the next library that defines it, so that other shims preloaded
// after this one still play their part.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Call { kOpen, kPread, kWrite, kFchmod, kFsync, kFsyncDir, kLinkat, kRename, kClose, kCalls };
constexpr const char* kNames[kCalls] = {"open",     "pread",  "write",  "fchmod", "fsync",
                                        "fsyncdir", "linkat", "rename", "close"};

std::atomic<long> counts[kCalls];

struct Fault {
  int call = -1;
  long nth = 0;
  int error = 0;  // an errno to return, or 0 to kill
  bool killAfter = false;
};

Fault ParseFault() {
  Fault fault;
  const char* setting = std::getenv("TARVIMEK_FAULT");
  if (setting == nullptr) return fault;
  char name[32] = {};
  char action[32] = {};
  long nth = 0;
  if (std::sscanf(setting, "%31[^:]:%ld:%31s", name, &nth, action) != 3) return fault;
  for (int c = 0; c < kCalls; ++c) {
    if (std::strcmp(name, kNames[c]) == 0) fault.call = c;
  }
  fault.nth = nth;
  if (std::strcmp(action, "EIO") == 0) fault.error = EIO;
  if (std::strcmp(action, "ENOSPC") == 0) fault.error = ENOSPC;
  fault.killAfter = std::strcmp(action, "killafter") == 0;
  return fault;
}

const Fault& TheFault() {
  static const Fault fault = ParseFault();
  return fault;
}

// What to do about this call: 0 to make it, or the errno to fail it with. Kills the program
// where the fault says so.
int Before(Call call) {
  const long n = ++counts[call];
  const Fault& fault = TheFault();
  if (fault.call != call || fault.nth != n) return 0;
  if (fault.error != 0) return fault.error;
  if (!fault.killAfter) ::kill(::getpid(), SIGKILL);
  return 0;
}

template <typename Result>
Result After(Call call, Result result) {
  const Fault& fault = TheFault();
  if (fault.call == call && fault.killAfter && counts[call].load() == fault.nth) {
    ::kill(::getpid(), SIGKILL);
  }
  return result;
}

template <typename Result>
Result Failed(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

__attribute__((destructor)) void WriteCounts() {
  const char* file = std::getenv("TARVIMEK_FAULT_COUNTS");
  if (file == nullptr) return;
  const int fd = static_cast<int>(
      ::syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd < 0) return;
  for (int c = 0; c < kCalls; ++c) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %ld\n", kNames[c], counts[c].load());
    ::syscall(SYS_write, fd, line, n);
  }
  ::syscall(SYS_close, fd);
}

// The definition of `name` that this library hides.
template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list rest) {
  const bool takesMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return takesMode ? va_arg(rest, mode_t) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  if (const int error = Before(kOpen)) return Failed<int>(error);
  static auto* const next = Next<int(const char*, int, ...)>("open");
  return After(kOpen, next(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  if (const int error = Before(kOpen)) return Failed<int>(error);
  static auto* const next = Next<int(const char*, int, ...)>("open64");
  return After(kOpen, next(path, flags, mode));
}

int openat(int folder, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  if (const int error = Before(kOpen)) return Failed<int>(error);
  static auto* const next = Next<int(int, const char*, int, ...)>("openat");
  return After(kOpen, next(folder, path, flags, mode));
}

ssize_t pread64(int fd, void* data, size_t size, off_t offset) {
  static auto* const next = Next<ssize_t(int, void*, size_t, off_t)>("pread64");
  if (fd <= STDERR_FILENO) return next(fd, data, size, offset);
  if (const int error = Before(kPread)) return Failed<ssize_t>(error);
  return After(kPread, next(fd, data, size, offset));
}

ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  return pread64(fd, data, size, offset);
}

ssize_t write(int fd, const void* data, size_t size) {
  static auto* const next = Next<ssize_t(int, const void*, size_t)>("write");
  if (fd <= STDERR_FILENO) return next(fd, data, size);
  if (const int error = Before(kWrite)) return Failed<ssize_t>(error);
  return After(kWrite, next(fd, data, size));
}

int fchmod(int fd, mode_t mode) {
  static auto* const next = Next<int(int, mode_t)>("fchmod");
  if (const int error = Before(kFchmod)) return Failed<int>(error);
  return After(kFchmod, next(fd, mode));
}

int fsync(int fd) {
  static auto* const next = Next<int(int)>("fsync");
  struct stat info {};
  const Call call = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? kFsyncDir : kFsync;
  if (const int error = Before(call)) return Failed<int>(error);
  return After(call, next(fd));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  static auto* const next = Next<int(int, const char*, int, const char*, int)>("linkat");
  if (const int error = Before(kLinkat)) return Failed<int>(error);
  return After(kLinkat, next(fromFolder, from, toFolder, to, flags));
}

int rename(const char* from, const char* to) {
  static auto* const next = Next<int(const char*, const char*)>("rename");
  if (const int error = Before(kRename)) return Failed<int>(error);
  return After(kRename, next(from, to));
}

int close(int fd) {
  static auto* const next = Next<int(int)>("close");
  if (fd <= STDERR_FILENO) return next(fd);
  if (const int error = Before(kClose)) {
    next(fd);  // as Linux does: the descriptor is gone even when close fails
    return Failed<int>(error);
  }
  return After(kClose, next(fd));
}

}  // extern "C"
