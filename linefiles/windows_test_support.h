// Helpers for tests on Windows: a private temporary folder and whole-file access by
// UTF-16 name through the system's own calls, independent of the code under test.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "linefiles/windows_api.h"

namespace tarvimek::windows_test_support {

// A new empty folder in the system's temporary folder, removed with everything in it at
// the end of the scope.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    char base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::string(base) + "tarvimek-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
              std::to_string(counter++);
      if (::CreateDirectoryA(path_.c_str(), nullptr)) return;
    }
    throw std::runtime_error("cannot make a temporary folder");
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() { RemoveTree(Wide()); }

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }
  std::wstring Wide() const { return std::wstring(path_.begin(), path_.end()); }

  // The names in the folder, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((path_ + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = entry.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The names in the folder, sorted, as UTF-16: also those beyond the ANSI code page.
  std::vector<std::wstring> WideListing() const { return WideListingOf(Wide()); }

 private:
  static std::vector<std::wstring> WideListingOf(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Read-only files too: a test may leave one behind on purpose.
  static void RemoveTree(const std::wstring& folder) {
    for (const std::wstring& name : WideListingOf(folder)) {
      const std::wstring full = folder + L"\\" + name;
      const DWORD attributes = ::GetFileAttributesW(full.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        RemoveTree(full);
      } else {
        ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(full.c_str());
      }
    }
    ::RemoveDirectoryW(folder.c_str());
  }

  std::string path_;  // ASCII in every test environment: the system's temporary folder
};

inline void WriteBytes(const std::wstring& name, std::string_view bytes) {
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a test file");
  DWORD put = 0;
  const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  ::CloseHandle(file);
  if (!ok || put != bytes.size()) throw std::runtime_error("cannot write a test file");
}

// "(missing)" when the file cannot be opened. Shares writing: Wine may close the handles
// of a program that has ended a moment late.
inline std::string ReadBytes(const std::wstring& name) {
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  ::CloseHandle(file);
  return bytes;
}

inline void WriteBytes(const std::string& asciiName, std::string_view bytes) {
  WriteBytes(std::wstring(asciiName.begin(), asciiName.end()), bytes);
}
inline std::string ReadBytes(const std::string& asciiName) {
  return ReadBytes(std::wstring(asciiName.begin(), asciiName.end()));
}

}  // namespace tarvimek::windows_test_support
