// A library the command-line tests preload into tarvimek-convert so that it is killed in the
// middle of writing its document: the first write to a file writes half of its bytes, then
// the process gets SIGKILL. Writes to standard input, output and error pass untouched.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  if (fd > STDERR_FILENO) {
    ::syscall(SYS_write, fd, data, size / 2);
    ::kill(::getpid(), SIGKILL);
  }
  return ::syscall(SYS_write, fd, data, size);
}
