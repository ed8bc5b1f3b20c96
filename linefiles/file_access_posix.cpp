// The file-access layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  int get() const { return fd_; }
  // Gives up the descriptor without closing it.
  int Release() { return std::exchange(fd_, -1); }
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

// How a DescriptorSink writes.
struct Writing {
  // On a thread of its own, one piece behind, the piece copied: for text still being made,
  // so that the program goes on making the next piece while the system copies the last.
  // Otherwise in turn, each piece as it is: for text that is complete already.
  bool inBackground;
  // On Linux, start the disk on each piece at once, so that the final fsync finds little
  // left to do.
  bool startWriteback;
};

// Writes the pieces it is given to `fd`. A failed write shows as "Stream write error" at
// once, or, in the background, at the next Write or at Finish.
class DescriptorSink final : public ByteSink {
 public:
  DescriptorSink(int fd, Writing writing)
      : fd_(fd), inBackground_(writing.inBackground), startWriteback_(writing.startWriteback) {}
  DescriptorSink(const DescriptorSink&) = delete;
  DescriptorSink& operator=(const DescriptorSink&) = delete;
  ~DescriptorSink() override { Stop(); }

  void Write(std::string_view bytes) override {
    if (!inBackground_) {
      WritePiece(bytes);
      if (failed_) throw StreamWriteError();
      return;
    }
    Queue([bytes](std::string& queue) { queue.assign(bytes); });
  }

  // The pieces given up need no copy: they go to the writer as they are.
  void Take(std::string& bytes) override {
    if (!inBackground_) {
      Write(bytes);
      return;
    }
    Queue([&bytes](std::string& queue) { queue.swap(bytes); });
  }

  // Waits until every piece is written. Throws "Stream write error".
  void Finish() {
    {
      std::unique_lock lock(mutex_);
      if (!writer_.joinable() && queued_) {
        queued_ = false;
        WritePiece(queue_);
      }
      changed_.wait(lock, [this] { return !queued_ && !writing_; });
    }
    Stop();
    if (failed_) throw StreamWriteError();
  }

 private:
  // Puts the next piece in the queue with `put`, once the queue is free.
  template <typename Put>
  void Queue(const Put& put) {
    std::unique_lock lock(mutex_);
    // The first piece waits: a small document is written whole at Finish, with no thread.
    if (!writer_.joinable() && queued_) StartWriter();
    if (writer_.joinable()) changed_.wait(lock, [this] { return !queued_; });
    if (failed_) throw StreamWriteError();
    put(queue_);
    queued_ = true;
    changed_.notify_all();
  }

  void StartWriter() {
    try {
      writer_ = std::thread([this] { WriteQueued(); });
    } catch (const std::system_error&) {
      // No thread to be had: the pieces are written in turn instead.
      queued_ = false;
      WritePiece(queue_);
    }
  }

  void WriteQueued() {
    std::string piece;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return queued_ || stopping_; });
      // Stopped before Finish: the file is being abandoned, what is queued need not go.
      if (stopping_) return;
      piece.swap(queue_);
      queued_ = false;
      writing_ = true;
      changed_.notify_all();
      lock.unlock();
      WritePiece(piece);
      lock.lock();
      writing_ = false;
      changed_.notify_all();
    }
  }

  // Called with the lock held or by the only thread that writes.
  void WritePiece(std::string_view piece) {
    if (failed_) return;
    if (!WriteAll(fd_, {&piece, 1})) {
      failed_ = true;
      return;
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a hint: a failure changes nothing, the fsync still decides.
    if (startWriteback_) {
      ::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(piece.size()),
                        SYNC_FILE_RANGE_WRITE);
    }
#endif
    written_ += piece.size();
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (writer_.joinable()) writer_.join();
  }

  const int fd_;
  const bool inBackground_;
  const bool startWriteback_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread writer_;
  std::string queue_;     // the piece waiting for the writer
  bool queued_ = false;   // queue_ holds a piece
  bool writing_ = false;  // the writer is writing a piece
  bool stopping_ = false;
  std::atomic<bool> failed_ = false;
  std::uint64_t written_ = 0;
};

// Reads the bytes of an open file where asked; closes it when destroyed.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd_, into + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw StreamReadError();
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

 private:
  int fd_;
};

// Reads a stream (standard input) once, from its start on.
class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(int fd) : fd_(fd) {}

  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    // A stream cannot go back: only the next bytes can be read, and the end is final.
    if (offset != position_ || ended_) return 0;
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd_, into + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw StreamReadError();
      if (n == 0) {
        ended_ = true;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    position_ += got;
    return got;
  }

 private:
  int fd_;
  std::uint64_t position_ = 0;
  bool ended_ = false;
};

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

// An unnamed file in `folder` for writing and reading back, or -1 where the system or the
// file system has none.
int OpenUnnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Writes the whole file `fd` into `sink`. Throws "Stream write error".
void CopyFile(int fd, ByteSink& sink) {
  FileSource source(::dup(fd));
  std::string piece(std::size_t{1} << 20, '\0');
  std::uint64_t offset = 0;
  try {
    for (;;) {
      const std::size_t got = source.ReadAt(offset, piece.data(), piece.size());
      if (got == 0) break;
      sink.Write({piece.data(), got});
      offset += got;
    }
  } catch (const Error&) {
    throw StreamWriteError();
  }
}

// Writes through a named temporary file in `folder`, for systems and file systems that have
// no unnamed files (or cannot link one): one killed in the middle leaves that file behind,
// which a later save removes.
void ReplaceThroughNamedFile(const std::string& name, const std::string& target,
                             const std::string& folder, mode_t mode, const Producer& produce,
                             bool inBackground) {
  std::string temporary = InFolder(folder, ".tarvimek-XXXXXX");
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) throw CannotCreateFile(name);
  // From here on the temporary file is removed on every failure.
  try {
    if (::fchmod(file.get(), mode) != 0) throw CannotCreateFile(name);
    DescriptorSink sink(file.get(), {inBackground, true});
    produce(sink);
    sink.Finish();
    if (::fsync(file.get()) != 0 || !file.Close()) throw StreamWriteError();
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw CannotCreateFile(name);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

// A file name of the form a save gives its file while it is unfinished: ".tarvimek-" and
// six ASCII letters or digits.
bool IsSaveFileName(std::string_view name) {
  constexpr std::string_view kPrefix = ".tarvimek-";
  if (name.size() != kPrefix.size() + 6 || !name.starts_with(kPrefix)) return false;
  for (const char c : name.substr(kPrefix.size())) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// No save takes this long: a save file older than this was left by a killed save.
constexpr time_t kAbandonedAfterSeconds = 60 * 60;

// Whether the folder `folderFd` is met for the first time in this process. Each folder is
// cleared of abandoned files once: a call that saves thousands of documents into one folder
// would otherwise read that folder again for each of them.
bool FirstTimeIn(int folderFd) {
  static std::mutex mutex;
  static std::set<std::pair<dev_t, ino_t>> seen;
  struct stat info {};
  if (::fstat(folderFd, &info) != 0) return false;
  const std::lock_guard lock(mutex);
  return seen.emplace(info.st_dev, info.st_ino).second;
}

// Removes from `folder` the save files that killed saves left there: regular files of this
// user, not links, unchanged for over an hour. Only a courtesy: whatever fails is left.
void RemoveAbandonedSaveFiles(const std::string& folder) {
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return;
  if (!FirstTimeIn(folderFd)) {
    ::close(folderFd);
    return;
  }
  DIR* dir = ::fdopendir(folderFd);
  if (dir == nullptr) {
    ::close(folderFd);
    return;
  }
  const time_t now = ::time(nullptr);
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsSaveFileName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != user) continue;
    if (info.st_mtime > now - kAbandonedAfterSeconds) continue;
    ::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(dir);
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

namespace {

// ReplaceFile, writing in the background or in turn (see Writing).
void Replace(const std::string& name, const Producer& produce, bool inBackground) {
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
  RemoveAbandonedSaveFiles(folder);

  // The unfinished document has no name: not even a killed process leaves it behind.
  FileDescriptor unnamed(OpenUnnamedFile(folder));
  if (unnamed.get() < 0) {
    ReplaceThroughNamedFile(name, target, folder, mode, produce, inBackground);
  } else {
    // The mode given to open passed through the umask; the bits are set outright here.
    if (::fchmod(unnamed.get(), mode) != 0) throw CannotCreateFile(name);
    DescriptorSink sink(unnamed.get(), {inBackground, true});
    produce(sink);
    sink.Finish();
    if (::fsync(unnamed.get()) != 0) throw StreamWriteError();
    // The name exists only from here to the rename.
    if (const std::optional<std::string> linked = LinkIntoFolder(unnamed.get(), folder)) {
      if (!unnamed.Close()) {
        ::unlink(linked->c_str());
        throw StreamWriteError();
      }
      if (::rename(linked->c_str(), target.c_str()) != 0) {
        ::unlink(linked->c_str());
        throw CannotCreateFile(name);
      }
    } else {
      // The system cannot give it a name: the finished text goes through a named file.
      ReplaceThroughNamedFile(
          name, target, folder, mode,
          [&unnamed](ByteSink& named) { CopyFile(unnamed.get(), named); }, false);
    }
  }
  // The rename reaches the disk with the folder; the file is already complete if it does not.
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) ::fsync(folderFd.get());
}

}  // namespace

void ReplaceFile(const std::string& name, std::span<const std::string_view> pieces) {
  Replace(
      name,
      [pieces](ByteSink& sink) {
        for (const std::string_view piece : pieces) sink.Write(piece);
      },
      false);
}

void ReplaceFile(const std::string& name, const Producer& produce) { Replace(name, produce, true); }

void WriteStandardOutput(std::span<const std::string_view> pieces) {
  if (!WriteAll(STDOUT_FILENO, pieces)) throw StreamWriteError();
}

void WriteStandardOutput(const Producer& produce) {
  DescriptorSink sink(STDOUT_FILENO, {true, false});
  produce(sink);
  sink.Finish();
}

std::unique_ptr<ByteSource> OpenFileSource(const std::string& name) {
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) throw CannotOpenFile(name);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw CannotOpenFile(name);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  auto source = std::make_unique<FileSource>(file.get());
  file.Release();
  return source;
}

std::unique_ptr<ByteSource> StandardInputSource() {
  return std::make_unique<StreamSource>(STDIN_FILENO);
}

std::unique_ptr<ByteSource> SpoolStandardInput() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  FileDescriptor spool(OpenUnnamedFile(folder));
  if (spool.get() < 0) {
    std::string named = InFolder(folder, ".tarvimek-XXXXXX");
    spool = FileDescriptor(::mkostemp(named.data(), O_CLOEXEC));
    if (spool.get() >= 0) ::unlink(named.c_str());
  }
  if (spool.get() < 0) return std::make_unique<OwnedBytes>(ReadStandardInput());
  StreamSource input(STDIN_FILENO);
  DescriptorSink sink(spool.get(), {false, false});
  std::string piece(std::size_t{1} << 20, '\0');
  for (std::uint64_t offset = 0;;) {
    const std::size_t got = input.ReadAt(offset, piece.data(), piece.size());
    if (got == 0) break;
    sink.Write({piece.data(), got});
    offset += got;
  }
  sink.Finish();
  auto source = std::make_unique<FileSource>(spool.get());
  spool.Release();
  return source;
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
