// The file-access layer on Windows: CreateFileA with the sharing rules of loading and saving.
#include "linefiles/windows_api.h"
// winbase.h maps ReplaceFile to ReplaceFileA; the name here is the layer's own function.
#undef ReplaceFile

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "linefiles/error.h"
#include "linefiles/file_access.h"
#include "linefiles/file_names_windows.h"

namespace tarvimek {
namespace {

std::atomic<FileNameEncoding> nameEncoding{FileNameEncoding::AnsiCodePage};

// ReadFile and WriteFile take a 32-bit count; larger transfers go in steps of this size.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// Closes a handle on every path out of a scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Gives up the handle without closing it.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes now, reporting whether the system accepted it.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// A file name as the system calls take it: the 8-bit form for the ...A calls where it has
// one, and always the UTF-16 form, which the ...W calls take and which splits into folder
// and name safely in every code page.
struct SystemName {
  std::wstring wide;
  std::optional<std::string> ansi;
};

std::optional<std::wstring> ToWide(UINT codePage, DWORD flags, const std::string& text) {
  if (text.empty()) return std::wstring();
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length) != length) {
    return std::nullopt;
  }
  return wide;
}

// The exact ANSI code page form of `wide`, or nothing when some character has none (a
// best-fit look-alike or the default character would name another file).
std::optional<std::string> ToAnsi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  // A UTF-8 ANSI code page carries every character; it takes no "default used" flag.
  const bool utf8 = ::GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultFlag = utf8 ? nullptr : &usedDefault;
  const int length =
      ::WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, usedDefaultFlag);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(CP_ACP, flags, wide.data(), size, ansi.data(), length, nullptr,
                            usedDefaultFlag) != length ||
      usedDefault) {
    return std::nullopt;
  }
  return ansi;
}

SystemName FromWide(std::wstring wide) {
  std::optional<std::string> ansi = ToAnsi(wide);
  return {std::move(wide), std::move(ansi)};
}

// The system's form of a name the caller passed, or nothing when it names no file.
std::optional<SystemName> SystemNameOf(const std::string& name) {
  // A zero byte would cut the name short and reach another file.
  if (name.find('\0') != std::string::npos) return std::nullopt;
  if (nameEncoding.load() == FileNameEncoding::AnsiCodePage) {
    std::optional<std::wstring> wide = ToWide(CP_ACP, 0, name);
    if (!wide) return std::nullopt;
    return SystemName{std::move(*wide), name};
  }
  std::optional<std::wstring> wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, name);
  if (!wide) return std::nullopt;
  return FromWide(std::move(*wide));
}

HANDLE CreateFileFor(const SystemName& name, DWORD access, DWORD share, DWORD creation) {
  if (name.ansi) {
    return ::CreateFileA(name.ansi->c_str(), access, share, nullptr, creation,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return ::CreateFileW(name.wide.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool DeleteFileFor(const SystemName& name) {
  return name.ansi ? ::DeleteFileA(name.ansi->c_str()) != 0 : ::DeleteFileW(name.wide.c_str()) != 0;
}

bool MoveOver(const SystemName& from, const SystemName& to) {
  constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (from.ansi && to.ansi) return ::MoveFileExA(from.ansi->c_str(), to.ansi->c_str(), kFlags) != 0;
  return ::MoveFileExW(from.wide.c_str(), to.wide.c_str(), kFlags) != 0;
}

// The folder part of `name`, its separator or drive colon included; empty for a bare name.
std::wstring FolderPrefix(const std::wstring& name) {
  const std::size_t end = name.find_last_of(L"\\/:");
  return end == std::wstring::npos ? std::wstring() : name.substr(0, end + 1);
}

// Reads into `bytes` from its current size until the end of input or until it holds
// `limit` bytes. Returns false when the system reports a read error.
bool ReadInto(HANDLE handle, Bytes& bytes, std::size_t limit) {
  while (bytes.size() < limit) {
    const std::size_t have = bytes.size();
    // Doubling steps: a stream of unknown length never gets a buffer far beyond its size.
    const std::size_t want =
        std::min({limit - have, std::max<std::size_t>(have, 64 << 10), kMaxTransfer});
    bytes.resize(have + want);
    DWORD got = 0;
    const BOOL ok =
        ::ReadFile(handle, bytes.data() + have, static_cast<DWORD>(want), &got, nullptr);
    bytes.resize(have + got);
    if (!ok) return ::GetLastError() == ERROR_BROKEN_PIPE;  // a pipe's writer has finished
    if (got == 0) return true;
  }
  return true;
}

bool WriteAll(HANDLE handle, std::span<const std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      const DWORD want = static_cast<DWORD>(std::min(piece.size(), kMaxTransfer));
      DWORD put = 0;
      if (!::WriteFile(handle, piece.data(), want, &put, nullptr) || put == 0) return false;
      piece.remove_prefix(put);
    }
  }
  return true;
}

// Writes each piece to a handle at once.
class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}
  void Write(std::string_view bytes) override {
    if (!WriteAll(handle_, {&bytes, 1})) throw StreamWriteError();
  }

 private:
  HANDLE handle_;
};

// Reads an open file where asked; closes it when destroyed.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(HANDLE handle) : handle_(handle) {}
  ~FileSource() override { ::CloseHandle(handle_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    std::size_t got = 0;
    while (got < size) {
      // A synchronous handle reads at the position the OVERLAPPED names.
      OVERLAPPED at{};
      const std::uint64_t position = offset + got;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      const DWORD want = static_cast<DWORD>(std::min(size - got, kMaxTransfer));
      DWORD n = 0;
      if (!::ReadFile(handle_, into + got, want, &n, &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        throw StreamReadError();
      }
      if (n == 0) break;
      got += n;
    }
    return got;
  }

 private:
  HANDLE handle_;
};

// Reads a stream (standard input) once, from its start on.
class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(HANDLE handle) : handle_(handle) {}

  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    if (offset != position_ || ended_) return 0;
    std::size_t got = 0;
    while (got < size) {
      const DWORD want = static_cast<DWORD>(std::min(size - got, kMaxTransfer));
      DWORD n = 0;
      if (!::ReadFile(handle_, into + got, want, &n, nullptr)) {
        if (::GetLastError() != ERROR_BROKEN_PIPE) throw StreamReadError();
        n = 0;  // a pipe's writer has finished
      }
      if (n == 0) {
        ended_ = true;
        break;
      }
      got += n;
    }
    position_ += got;
    return got;
  }

 private:
  HANDLE handle_;
  std::uint64_t position_ = 0;
  bool ended_ = false;
};

HANDLE StandardInputHandle() {
  // The system handle, not the C runtime's stream: it has no text mode that would turn
  // CR LF into LF or stop at a 0x1A byte.
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) throw StreamReadError();
  return input;
}

// A name for a new temporary file beside the target; unique within this process, and
// CREATE_NEW settles the rare clash with another process.
std::wstring TemporaryName(const std::wstring& folderPrefix) {
  static std::atomic<unsigned> counter{0};
  wchar_t suffix[64];
  std::swprintf(suffix, 64, L".tarvimek-%lx-%x-%llx.tmp", ::GetCurrentProcessId(), counter++,
                static_cast<unsigned long long>(::GetTickCount64()));
  return folderPrefix + suffix;
}

// Opens the log `name` for reading and gives its size. Throws "Cannot open file NAME".
FileHandle OpenLog(const std::string& name, unsigned long long& fileSize) {
  const std::optional<SystemName> systemName = SystemNameOf(name);
  if (!systemName) throw CannotOpenFile(name);
  // Others may read the log while it is read, none may write it.
  FileHandle file(CreateFileFor(*systemName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  if (!file.valid()) throw CannotOpenFile(name);
  // Only files on a disk are logs: not a device such as NUL or CON, and not a pipe.
  LARGE_INTEGER size{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size) ||
      size.QuadPart < 0) {
    throw CannotOpenFile(name);
  }
  fileSize = static_cast<unsigned long long>(size.QuadPart);
  return file;
}

}  // namespace

void SetFileNameEncoding(FileNameEncoding encoding) { nameEncoding.store(encoding); }

Bytes ReadWholeFile(const std::string& name) {
  unsigned long long fileSize = 0;
  FileHandle file = OpenLog(name, fileSize);
  Bytes bytes;
  if (fileSize > bytes.max_size()) throw std::bad_alloc();
  bytes.reserve(static_cast<std::size_t>(fileSize));
  if (!ReadInto(file.get(), bytes, static_cast<std::size_t>(fileSize))) throw StreamReadError();
  return bytes;
}

Bytes ReadStandardInput() {
  Bytes bytes;
  if (!ReadInto(StandardInputHandle(), bytes, bytes.max_size())) throw StreamReadError();
  return bytes;
}

std::unique_ptr<ByteSource> OpenFileSource(const std::string& name) {
  unsigned long long fileSize = 0;
  FileHandle file = OpenLog(name, fileSize);
  auto source = std::make_unique<FileSource>(file.get());
  file.Release();
  return source;
}

std::unique_ptr<ByteSource> StandardInputSource() {
  return std::make_unique<StreamSource>(StandardInputHandle());
}

// Kept in memory here: a log read from standard input is a small one in practice.
std::unique_ptr<ByteSource> SpoolStandardInput() {
  return std::make_unique<OwnedBytes>(ReadStandardInput());
}

void ReplaceFile(const std::string& name, std::span<const std::string_view> pieces) {
  ReplaceFile(name, [pieces](ByteSink& sink) {
    for (const std::string_view piece : pieces) sink.Write(piece);
  });
}

void ReplaceFile(const std::string& name, const Producer& produce) {
  const std::optional<SystemName> target = SystemNameOf(name);
  if (!target) throw CannotCreateFile(name);

  // An existing target is replaced only where creating it for reading and writing without
  // sharing would succeed: not a folder, not a file that another program holds open, not
  // a device, and not a read-only file (asked outright, since an administrator's open
  // may pass where Windows would refuse the creation).
  {
    FileHandle existing(CreateFileFor(*target, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!existing.valid()) {
      if (::GetLastError() != ERROR_FILE_NOT_FOUND) throw CannotCreateFile(name);
    } else if (::GetFileType(existing.get()) != FILE_TYPE_DISK ||
               !::GetFileInformationByHandle(existing.get(), &information) ||
               (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      throw CannotCreateFile(name);
    }
  }

  const std::wstring folder = FolderPrefix(target->wide);
  std::optional<SystemName> temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = FromWide(TemporaryName(folder));
    created = CreateFileFor(*temporary, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  FileHandle file(created);
  if (!file.valid()) throw CannotCreateFile(name);
  // From here on the temporary file is removed on every failure.
  try {
    HandleSink sink(file.get());
    produce(sink);
    if (!::FlushFileBuffers(file.get()) || !file.Close()) throw StreamWriteError();
    if (!MoveOver(*temporary, *target)) throw CannotCreateFile(name);
  } catch (...) {
    if (file.valid()) file.Close();
    DeleteFileFor(*temporary);
    throw;
  }
}

void WriteStandardOutput(std::span<const std::string_view> pieces) {
  // Whatever the C runtime holds for standard output goes first, then the bytes through
  // the system handle, untouched by any text mode.
  std::fflush(stdout);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == INVALID_HANDLE_VALUE || output == nullptr || !WriteAll(output, pieces)) {
    throw StreamWriteError();
  }
}

void WriteStandardOutput(const Producer& produce) {
  std::fflush(stdout);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == INVALID_HANDLE_VALUE || output == nullptr) throw StreamWriteError();
  HandleSink sink(output);
  produce(sink);
}

// Large pages need a privilege on Windows; the hint is not worth asking for it.
void AdviseHugePages(void*, std::size_t) noexcept {}

}  // namespace tarvimek
