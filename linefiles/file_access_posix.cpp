// The file-access layer on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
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

// `name` in `folder`, without doubling the slash of the root.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The text of the symbolic link `link`, or nothing when it cannot be read.
std::optional<std::string> LinkText(const std::string& link) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink(link.c_str(), text.data(), text.size());
    if (got < 0) return std::nullopt;
    // A text that fills the buffer may have been cut: read it again with more room.
    if (static_cast<std::size_t>(got) < text.size()) {
      text.resize(static_cast<std::size_t>(got));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// As many links in a row as Linux itself follows before it gives up with ELOOP.
constexpr int kMaxLinksFollowed = 40;

// The name of the file that `name` stands for once symbolic links are followed: `name`
// itself when it is no link, or is missing, or cannot be examined (the save then fails or
// creates it as usual). A dangling link gives the name its last link points to. Nothing
// for a loop or a chain too long.
std::optional<std::string> FollowLinks(const std::string& name) {
  std::string path = name;
  for (int followed = 0;; ++followed) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (followed == kMaxLinksFollowed) return std::nullopt;
    const std::optional<std::string> text = LinkText(path);
    if (!text || text->empty()) return std::nullopt;
    // A relative link points from the folder that holds it. Joining the two as text is
    // right even when that folder is reached through links: the system resolves ".."
    // against the folder itself, as it does for the link.
    path = text->front() == '/' ? *text : InFolder(FolderOf(path), *text);
  }
}

// A name for a file of our own in a folder: ".tarvimek-" and six letters or digits that
// differ from call to call and from process to process.
std::string TemporaryName() {
  static std::atomic<std::uint64_t> calls{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // splitmix64 over the time, the process and a count of calls.
  std::uint64_t x =
      static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
      (static_cast<std::uint64_t>(::getpid()) << 42) ^ (calls.fetch_add(1) * 0x9E3779B97F4A7C15u);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".tarvimek-";
  for (int i = 0; i < 6; ++i, x /= 62) name += kDigits[x % 62];
  return name;
}

// Gives the open unnamed file `fd` a fresh name in `folder` and returns it; nothing when the
// system cannot link it there.
std::optional<std::string> LinkIntoFolder(int fd, const std::string& folder) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string linked = InFolder(folder, TemporaryName());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return linked;
    }
    if (errno == EEXIST) continue;
    // Without /proc the descriptor itself can be linked, by a process with the privilege.
    if (::linkat(fd, "", AT_FDCWD, linked.c_str(), AT_EMPTY_PATH) == 0) return linked;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Writes `pieces` into an unnamed file in `folder` and moves it over `target` once it is
// complete, so that no unfinished document ever has a name. Returns false, having changed
// nothing, where the system or the file system cannot make or link such a file. Throws
// like ReplaceFile, with `name` as the name the caller passed.
bool ReplaceThroughUnnamedFile(const std::string& name, const std::string& target,
                               const std::string& folder, mode_t mode,
                               std::span<const std::string_view> pieces) {
#ifdef O_TMPFILE
  FileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (file.get() < 0) return false;
  // The mode given to open passed through the umask; the bits are set outright here.
  if (::fchmod(file.get(), mode) != 0) throw CannotCreateFile(name);
  if (!WriteAll(file.get(), pieces) || ::fsync(file.get()) != 0) throw StreamWriteError();
  // The name exists only from here to the rename.
  const std::optional<std::string> linked = LinkIntoFolder(file.get(), folder);
  if (!linked) return false;
  if (!file.Close()) {
    ::unlink(linked->c_str());
    throw StreamWriteError();
  }
  if (::rename(linked->c_str(), target.c_str()) != 0) {
    ::unlink(linked->c_str());
    throw CannotCreateFile(name);
  }
  return true;
#else
  (void)name;
  (void)target;
  (void)folder;
  (void)mode;
  (void)pieces;
  return false;
#endif
}

// The same through a named temporary file in `folder`, for systems and file systems that
// have no unnamed files: one killed in the middle leaves that file behind.
void ReplaceThroughNamedFile(const std::string& name, const std::string& target,
                             const std::string& folder, mode_t mode,
                             std::span<const std::string_view> pieces) {
  std::string temporary = InFolder(folder, ".tarvimek-XXXXXX");
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) throw CannotCreateFile(name);
  // From here on the temporary file is removed on every failure.
  try {
    if (::fchmod(file.get(), mode) != 0) throw CannotCreateFile(name);
    if (!WriteAll(file.get(), pieces) || ::fsync(file.get()) != 0 || !file.Close()) {
      throw StreamWriteError();
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw CannotCreateFile(name);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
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
  if (name.empty()) throw CannotCreateFile(name);
  // A link stays a link: the file it leads to is the one replaced.
  const std::optional<std::string> resolved = FollowLinks(name);
  if (!resolved) throw CannotCreateFile(name);
  const std::string& target = *resolved;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // Only a regular file is replaced: renaming over a device or a FIFO would destroy it.
  if (exists && (!S_ISREG(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
    throw CannotCreateFile(name);
  }
  const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~CurrentUmask());
  const std::string folder = FolderOf(target);
  if (!ReplaceThroughUnnamedFile(name, target, folder, mode, pieces)) {
    ReplaceThroughNamedFile(name, target, folder, mode, pieces);
  }
  // The rename reaches the disk with the folder; the file is already complete if it does not.
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) ::fsync(folderFd.get());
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
