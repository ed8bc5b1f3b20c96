// The file-access layer on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "linefiles/error.h"
#include "linefiles/file_access.h"

namespace tarvimek {
namespace {

// Closes a descriptor on every path out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting whether the system accepted it.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads into `bytes` from its current size until the end of input or until it holds
// `limit` bytes. Returns false when the system reports a read error.
bool ReadInto(int fd, Bytes& bytes, std::size_t limit) {
  while (bytes.size() < limit) {
    const std::size_t have = bytes.size();
    // Doubling steps: a stream of unknown length never gets a buffer far beyond its size.
    const std::size_t want =
        std::min({limit - have, std::max<std::size_t>(have, 64 << 10), std::size_t{1} << 30});
    bytes.resize(have + want);
    const ssize_t got = ::read(fd, bytes.data() + have, want);
    if (got < 0 && errno == EINTR) {
      bytes.resize(have);
      continue;
    }
    if (got <= 0) {
      bytes.resize(have);
      return got == 0;
    }
    bytes.resize(have + static_cast<std::size_t>(got));
  }
  return true;
}

bool WriteAll(int fd, std::span<const std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      const ssize_t put = ::write(fd, piece.data(), piece.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      piece.remove_prefix(static_cast<std::size_t>(put));
    }
  }
  return true;
}

std::string FolderOf(const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

Bytes ReadWholeFile(const std::string& name) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; only regular files
  // are read, so it has no other effect.
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) throw CannotOpenFile(name);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw CannotOpenFile(name);
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  AdviseHugePages(bytes.data(), bytes.capacity());
  if (!ReadInto(file.get(), bytes, static_cast<std::size_t>(info.st_size))) {
    throw StreamReadError();
  }
  return bytes;
}

Bytes ReadStandardInput() {
  Bytes bytes;
  if (!ReadInto(STDIN_FILENO, bytes, bytes.max_size())) throw StreamReadError();
  return bytes;
}

void ReplaceFile(const std::string& name, std::span<const std::string_view> pieces) {
  struct stat target {};
  const bool exists = ::stat(name.c_str(), &target) == 0;
  // Only a regular file is replaced: renaming over a device or a FIFO would destroy it.
  if (exists && (!S_ISREG(target.st_mode) || ::access(name.c_str(), W_OK) != 0)) {
    throw CannotCreateFile(name);
  }

  std::string temporary = FolderOf(name) + "/.tarvimek-XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) throw CannotCreateFile(name);
  // From here on the temporary file is removed on every failure.
  try {
    const mode_t mode = exists ? (target.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(file.get(), mode) != 0) throw CannotCreateFile(name);
    if (!WriteAll(file.get(), pieces) || ::fsync(file.get()) != 0 || !file.Close()) {
      throw StreamWriteError();
    }
    if (::rename(temporary.c_str(), name.c_str()) != 0) throw CannotCreateFile(name);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // The rename reaches the disk with the folder; the file is already complete if it does not.
  FileDescriptor folder(::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

void WriteStandardOutput(std::span<const std::string_view> pieces) {
  if (!WriteAll(STDOUT_FILENO, pieces)) throw StreamWriteError();
}

void AdviseHugePages(void* data, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  // Huge pages are 2 MiB here; a smaller buffer could not use one.
  if (size < (std::size_t{2} << 20)) return;
  // madvise takes whole pages: advise those that lie wholly inside the buffer.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (first + page - 1) / page * page;
  const std::uintptr_t end = (first + size) / page * page;
  if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace tarvimek
